// GameUI: the gameplay heads-up display, on the gameplay camera object. In
// each GUI pass (mode 0, playing) it writes the kill counter ("killed/total"),
// the player's health (DamageManager::PlayerHP), the current weapon's
// ammunition or its reload progress ("Reloading 45%") and the weapon icon into
// scene UI elements, switches the current body's player input on, and pauses
// through the match controller when the key P goes down. Mode 1 (player dead,
// set by the score keeper's game over) draws nothing and opens the failed
// dialog 2 s later (`death`). Mode 2 draws an immediate-mode pause panel with
// "Resume" and "Main menu" and holds the game at time scale 0.
//
// The HUD follows the body the player is in: Changeintorobot / Changeintobike
// switch it to that body's input and weapon controllers. The weapon icon
// waits for the controller's current index to reach `i`, the next index in
// the cycle 0, 1, 2, 3, 0..., so it assumes four weapons switched in order.
//
// The kill counter counts the objective step the player is in: the first
// step's total from the start (the intro included), and from the moment a
// later step's objects come on (the transition's full cover) that step's total
// with the kills reported to the tracker in it. Without a tracker it shows
// the score keeper's kills over `totalenemies`.
//
// Health: the text reads the shared player hit points, never below 0, and the
// optional `healthbar` image's fill shows the same hit points of the player's
// 4000. Both are written while playing and once more when the player has died
// (the last hit leaves the text at 0), so the text and the bar agree whichever
// body the player is in.
//
// The dialog controller disables this behaviour while a result or pause
// dialog is shown; then no GUI pass runs here.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/gui.h"
#include "engine/render/render_assets.h"
#include "engine/ui/graphic.h"
#include "game/hud/gui_skin_asset.h"
#include "game/combat/game_manager.h"
#include "packages/weapons/player_input_controller.h"
#include "packages/weapons/weapon_controller.h"

#include <string>
#include <vector>

namespace game {

// The health readout of the shared player hit points: never below 0.
int HealthShown(int playerHP);
// The health bar's fill for them: 0..1 of the player's starting hit points.
float HealthFill(int playerHP);

// The reload percentage for a launcher's reload progress (1 at the start of a
// reload, falling to 0): floor((1 - progress) * 100). The label "Reloading P%"
// is hidden from 97 on.
int ReloadPercent(float reloadProgress);
std::string ReloadLabel(float reloadProgress);
constexpr int kReloadHiddenFrom = 97;

class GameUI : public ic::Behaviour {
  public:
    ic::Ref<ic::ui::Text> killedtext;
    ic::Ref<ic::ui::Text> healthtext;
    ic::Ref<ic::ui::Text> Reloadingtext;
    ic::Ref<ic::ui::Text> ammotext;
    int totalenemies = 0;
    ic::AssetRef<ic::Texture> weaponicon;     // not read
    ic::Ref<ic::GameObject> weaponiconpos;    // not read
    ic::AssetRef<ic::GuiSkin> skin;           // optional; the default skin when unset
    ic::AssetRef<ic::Texture> Logo;           // shown on the pause panel
    int Mode = 0;                             // 0 playing, 1 player dead, 2 pause panel
    ic::Ref<GameManager> game;
    ic::Ref<kit::PlayerInputController> play;
    ic::Ref<kit::WeaponController> weapon;
    std::vector<ic::Ref<ic::GameObject>> weaponicons; // indices 0..3
    ic::AudioClipRef buttonsound;
    ic::Ref<kit::PlayerInputController> Robot, Bike;
    ic::Ref<kit::WeaponController> Robotweapon, bikeweapon;
    int i = 1; // the weapon index the icon cycle expects next
    ic::Ref<ic::ui::Image> healthbar; // optional: the fill shows the player's hit points

    void Start() override;
    void OnGUI() override;
    void OnDestroy() override;

    void death();
    void Changeintorobot();
    void Changeintobike();

    static void Register();

  private:
    void PausePanel();
    void Playing();
    void FindPlayer();
    void KillCounter();
    void WeaponIcon();
    void Ammunition();
    void Health();
    static void SetTextShown(const ic::Ref<ic::ui::Text>& t, bool shown);
};

} // namespace game
