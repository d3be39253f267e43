/*
 * Decides at the opening scene whether the player must still be asked for consent, records the
 * answer and moves on to the main menu. Start looks at two stored values, the choice itself and
 * the mark that a choice was made; either one being set skips the question. Accepting, declining
 * and the skip all end in MainMenuWait, which requests a banner and schedules LoadMainMenu. The
 * pictures come from a folder named by stored text, which is checked before it becomes part of a
 * path.
 */
#include "game/services/ads_consent_first_controller.h"

#include "engine/core/log.h"
#include "game/core/stored_keys.h"
#include "engine/prefs/player_prefs.h"
#include "game/frontend/button_sound.h"
#include "game/frontend/game_settings.h"
#include "game/services/quillfern_ads.h"

namespace game {

// At most one trailing '/' is dropped before the test: "consent/" is tested as "consent" and
// passes, "a//" leaves "a/" and fails, "/" leaves nothing and fails. Since '.' is not in the
// allowed set, ".." cannot pass.
bool AdsConsentFirstController::IsPlainFolderName(std::string_view id) {
    if (!id.empty() && id.back() == '/') id.remove_suffix(1);
    if (id.empty()) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string AdsConsentFirstController::ConsentImagePath(const std::string& gameId, const char* file) {
    if (!IsPlainFolderName(gameId)) {
        // Printable in the log even when the stored text is not.
        std::string shown;
        for (unsigned char c : gameId.substr(0, 64)) shown += (c >= 32 && c < 127) ? char(c) : '?';
        ic::Log::Warning("AdsConsentFirstController: stored GameId \"" + shown +
                         "\" is not a plain folder name; consent image " + file + " not read");
        // LoadImage takes the empty path as "refused" and stays silent, as the reason is logged
        // here.
        return {};
    }
    return gameId + file;
}

// The file is looked for before `target` is tested, so a missing picture is logged even when no
// image is assigned. On each early return the target keeps the texture it had.
void AdsConsentFirstController::LoadImage(const ic::Ref<ic::ui::Image>& target, const std::string& gameId,
                                          const char* file) {
    std::string rel = ConsentImagePath(gameId, file);
    if (rel.empty()) return;
    if (!ic::Assets::Exists(rel)) {
        ic::Log::Warning("AdsConsentFirstController: consent image " + ic::Assets::Root() + "/" + rel + " is missing");
        return;
    }
    if (!target) return;
    target->texture = ic::AssetRef<ic::Texture>(rel);
    ic::Log::Info("AdsConsentFirstController: image " + rel);
}

void AdsConsentFirstController::Start() {
    const std::string gameId = keys::ReadText(keys::kGameId);
    // After a decline the first value is 0 and the second 1, so the question is not repeated.
    // Testing the choice alone would ask a player who declined at every start.
    if (keys::ReadInt(keys::kConsentAd) != 0 || ic::PlayerPrefs::GetInt(settings_keys::kConsentAnswered) != 0) {
        SetShown(untickpanel, false);
        SetShown(splash, true);
        LoadImage(splashImage, gameId, "UserSplash.jpg");
        MainMenuWait();
        return;
    }
    // First run: no wait is started here, so the scene stays until On_consentokbutton or
    // On_consentdeclinebutton is called. The two consent panels are left as the scene has them.
    SetShown(splash, true);
    LoadImage(splashImage, gameId, "UserSplash.jpg");
    LoadImage(consentImage1, gameId, "ConsentS1.jpg");
    LoadImage(consentImage2, gameId, "ConsentS2.jpg");
}

// Ticking and unticking only swap the two panels; nothing is stored until the OK or decline
// handler runs.
void AdsConsentFirstController::On_tickbutton() {
    SetShown(tickpanel, true);
    SetShown(untickpanel, false);
}

void AdsConsentFirstController::On_Untickbutton() {
    SetShown(tickpanel, false);
    SetShown(untickpanel, true);
}

void AdsConsentFirstController::On_consentokbutton() {
    SetShown(splash, true);
    SetShown(tickpanel, false);
    SetShown(untickpanel, false);
    // Both values are written before the wait begins, so they are in place when the next scene
    // loads. QuillfernAds::initializeAds accepts exactly 1 as consent.
    keys::WriteInt(keys::kConsentAd, 1);
    ic::PlayerPrefs::SetInt(settings_keys::kConsentAnswered, 1);
    MainMenuWait();
}

void AdsConsentFirstController::On_consentdeclinebutton() {
    SetShown(splash, true);
    SetShown(tickpanel, false);
    SetShown(untickpanel, false);
    keys::WriteInt(keys::kConsentAd, 0);
    ic::PlayerPrefs::SetInt(settings_keys::kConsentAnswered, 1);
    ic::Log::Info("AdsConsentFirstController: consent declined");
    MainMenuWait();
}

// Unlike the opening screen's handlers, these two change the choice alone: they neither mark the
// question as answered nor start the wait for the menu.
void AdsConsentFirstController::On_consentokMainbutton() { keys::WriteInt(keys::kConsentAd, 1); }
void AdsConsentFirstController::On_withdraw() { keys::WriteInt(keys::kConsentAd, 0); }

void AdsConsentFirstController::MainMenuWait() {
    if (auto* ads = QuillfernAds::Instance()) ads->ShowBigBannerTopLeft();
    // The guard keeps one pending load: with OK pressed at 0 s and again at 2 s, the menu still
    // loads at 6 s and only once. IsInvoking and Invoke must use the same text name.
    if (!IsInvoking("LoadMainMenu")) Invoke("LoadMainMenu", 6);
}

void AdsConsentFirstController::LoadMainMenu() { ic::SceneManager::LoadScene(1); }

void AdsConsentFirstController::Register() {
    ic::Registry::Get()
        .Component<AdsConsentFirstController>("AdsConsentFirstController")
        .Field("splash", &AdsConsentFirstController::splash)
        .Field("untickpanel", &AdsConsentFirstController::untickpanel)
        .Field("tickpanel", &AdsConsentFirstController::tickpanel)
        .Field("splashImage", &AdsConsentFirstController::splashImage)
        .Field("consentImage1", &AdsConsentFirstController::consentImage1)
        .Field("consentImage2", &AdsConsentFirstController::consentImage2)
        .Handler("On_tickbutton", &AdsConsentFirstController::On_tickbutton)
        .Handler("On_Untickbutton", &AdsConsentFirstController::On_Untickbutton)
        .Handler("On_consentokbutton", &AdsConsentFirstController::On_consentokbutton)
        .Handler("On_consentokMainbutton", &AdsConsentFirstController::On_consentokMainbutton)
        .Handler("On_withdraw", &AdsConsentFirstController::On_withdraw)
        .Handler("On_consentdeclinebutton", &AdsConsentFirstController::On_consentdeclinebutton)
        .Handler("LoadMainMenu", &AdsConsentFirstController::LoadMainMenu);
}

} // namespace game
