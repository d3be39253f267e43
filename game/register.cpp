#include "game/register.h"

#include "engine/core/engine.h"
#include "engine/platform/platform.h"
#include "game/core/global_scripts.h"
#include "game/frontend/game_settings.h"
#include "game/frontend/horse_selection.h"
#include "game/frontend/loading_widgets.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/mission_level_selection.h"
#include "game/frontend/mission_selection.h"
#include "game/frontend/scene_entry.h"
#include "game/frontend/selected_robot_looks.h"
#include "game/frontend/slider_menu.h"
#include "game/services/ad_placements.h"
#include "game/services/ads_consent_first_controller.h"
#include "game/services/push_messaging_setup.h"
#include "game/services/quillfern_ads.h"
#include "game/services/rate_buttons.h"
#include "packages/ads/ads_subsystem.h"
#include "packages/ads/ads_view.h"
#include "packages/analytics/analytics_client.h"
#include "packages/push/messaging.h"

namespace game {

void RegisterPlayerTypes(); // game/player/register_player.cpp
void RegisterHealthTypes(); // game/combat/health_manager.cpp
void RegisterTransformationTypes(); // game/player/register_transformation.cpp

void RegisterCombatTypes();  // game/combat/register_combat.cpp
void RegisterEnemiesTypes(); // game/enemies/register_enemies.cpp
void RegisterChaseTypes();   // game/enemies/register_chase.cpp

void RegisterMatchTypes(); // game/match/register_match.cpp
void RegisterHudTypes();   // game/hud/register_hud.cpp
void RegisterAircraftTypes(); // game/aircraft/register_aircraft.cpp
void RegisterInputTypes();    // game/input/shooting_range.cpp
void RegisterCullingTypes();  // game/culling/register_culling.cpp
void RegisterSceneryTypes();  // game/scenery/register_scenery.cpp

void RegisterGameTypes() {
    // Enums before the types whose fields use them.
    ic::Registry::Get().Enum<BannerPostion>("BannerPostion",
                                            {{"TopLeft", BannerPostion::TopLeft}, {"TopRight", BannerPostion::TopRight}});

    // Services: ad wrapper, placements, consent splash, push hook.
    QuillfernAds::Register();
    RateUS::Register();
    MoreGames::Register();
    QuillfernIconAd::Register();
    QuillfernNativeAd::Register();
    LoadingAd::Register();
    PanelAds::Register();
    PrivacyPolicyAd::Register();
    SelectionSceneAds::Register();
    ShowSmartBanner::Register();
    BackToMainMenuAd::Register();
    MoreAppsAdIcon::Register();
    MiniGamesAds::Register();
    AdsConsentFirstController::Register();
    GameId::Register();
    MiniGameIndex::Register();
    PushMessagingSetup::Register();

    // Front end.
    MainMenu_GC02::Register();
    HorseSelection::Register();
    MissionSelection::Register();
    MissionOneSelection::Register();
    MissionOneSelectionFM01::Register();
    MissionTwoSelection::Register();
    MissionThreeSelection::Register();
    MissionFourSelection::Register();
    SetLoadingOn::Register();
    loadingscreen1::Register();
    spinloader::Register();
    SliderMenu::Register();
    SceneEntry::Register();
    RegisterSettingsTypes();
    SelectedRobotLooks::Register();

    // Combat (with the weapon kit and shot targets) and enemies.
    RegisterCombatTypes();
    RegisterEnemiesTypes();
    RegisterChaseTypes();

    // Player robot and contact-hit health.
    RegisterPlayerTypes();
    RegisterHealthTypes();

    // Robot-bike transformation with the bike and minimap packages.
    RegisterTransformationTypes();

    // Match flow and the HUD.
    RegisterMatchTypes();
    RegisterHudTypes();

    // The fighter plane and the free-flight scene.
    RegisterAircraftTypes();

    // Touch zones, the first-person controls and the shooting range.
    RegisterInputTypes();

    // Culling volumes, the fade manager and the registration behaviours.
    RegisterCullingTypes();

    // Scenery: rotators, emissive colours, particle sounds, spawners, doors and their tween.
    RegisterSceneryTypes();
}

void AddGameServices(ic::Engine& engine) {
    GlobalScripts::RegisterDump(engine);
    analytics::Client::SetOutputFolder(ic::DataDirPath());
    if (!engine.GetSubsystem<analytics::AnalyticsSubsystem>())
        engine.AddSubsystem(std::make_unique<analytics::AnalyticsSubsystem>());
    if (!engine.GetSubsystem<ads::AdsSubsystem>()) engine.AddSubsystem(std::make_unique<ads::AdsSubsystem>());
    if (!engine.GetSubsystem<push::PushSubsystem>()) engine.AddSubsystem(std::make_unique<push::PushSubsystem>());
    AddSettingsSubsystem(engine);
}

} // namespace game
