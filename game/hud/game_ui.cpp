/*
 * Runs the gameplay HUD from the GUI pass, where `Mode` picks between the live readouts, the wait
 * after death and the pause panel. Start binds the player's input and weapon controllers, and the
 * body-change handlers later swap that pair, so the readouts follow `play` and `weapon` rather
 * than a fixed object. While playing, a pass handles the pause key first, then makes sure there is
 * a player, and only then writes the kill, health and weapon elements. The GUI skin and the time
 * scale are shared outside this class, so what one mode changes another has to put back.
 */
#include "game/hud/game_ui.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/combat/damage_manager.h"
#include "game/match/game_dialogs.h"
#include "game/match/game_manager1.h"
#include "game/match/objective_handler.h"

#include <algorithm>
#include <cmath>

namespace game {

// Progress runs down from 1, so 0.25 left reads as 75.
int ReloadPercent(float reloadProgress) { return int(std::floor((1.0f - reloadProgress) * 100.0f)); }

std::string ReloadLabel(float reloadProgress) {
    return "Reloading " + std::to_string(ReloadPercent(reloadProgress)) + "%";
}

int HealthShown(int playerHP) { return std::max(0, playerHP); }

// Clamped so that hit points below 0 or above the starting value still give a valid fill; 1000 of
// 4000 gives 0.25.
float HealthFill(int playerHP) {
    return std::clamp(float(playerHP) / float(DamageManager::kPlayerStartHP), 0.0f, 1.0f);
}

void GameUI::Health() {
    if (healthtext) healthtext->text = std::to_string(HealthShown(DamageManager::PlayerHP));
    if (healthbar) healthbar->setFillAmount(HealthFill(DamageManager::PlayerHP));
}

// Switches the whole game object, not just the text; an unset reference is skipped, so the
// elements are optional.
void GameUI::SetTextShown(const ic::Ref<ic::ui::Text>& t, bool shown) {
    if (t) t->gameObject().SetActive(shown);
}

void GameUI::Start() {
    game = ic::FindObjectOfType<GameManager>();
    play = ic::FindObjectOfType<kit::PlayerInputController>();
    weapon = play ? play->GetComponent<kit::WeaponController>() : nullptr;
    // Without a tracker `totalenemies` keeps the value it already has.
    if (ObjectiveHandler* tracker = ObjectiveHandler::instance.get()) totalenemies = tracker->Enemies;
    ic::Log::Info("GameUI: enemies " + std::to_string(totalenemies));
    ic::Log::Info("GameUI: weapon " + std::to_string(weapon ? weapon->currentWeapon : -1));
}

void GameUI::OnGUI() {
    // Set again in each pass because the current skin is shared, and other GUI code may have
    // changed it in between.
    if (auto loaded = skin.get()) ic::GUI::SetSkin(loaded.get());
    switch (Mode) {
    case 0: Playing(); break;
    case 1:
        Health(); // the readout of the hit that killed
        Invoke("death", 2);
        break;
    case 2: PausePanel(); break;
    default: break;
    }
}

// The GUI keeps the current skin past this behaviour's life: hand back the default one.
void GameUI::OnDestroy() {
    // Only when the current skin is still this one; a skin set by someone else since then is left
    // in place.
    if (auto loaded = skin.get(); loaded && &ic::GUI::Skin() == loaded.get()) ic::GUI::SetSkin(nullptr);
}

// Stops the input and the clock in each pass while the panel is up. Resume restores the time scale
// itself but leaves the input off: the next Playing pass turns it on again.
void GameUI::PausePanel() {
    if (play) play->active = false;
    ic::Time::setTimeScale(0);
    ic::GuiSkin& s = ic::GUI::Skin();
    // This edits the shared skin, so the centring outlasts the panel until Playing sets the label
    // back to the upper left.
    s.label.alignment = ic::TextAnchor::MiddleCenter;
    const int W = ic::GUI::screenWidth(), H = ic::GUI::screenHeight();
    ic::GUI::Label({0, float(H / 2 + 10), float(W), 30}, "Pause");
    if (auto logo = Logo.get()) {
        const int w = logo->width(), h = logo->height();
        ic::GUI::DrawTexture({float(W / 2 - w / 2), float(H / 2 - 150), float(w), float(h)}, logo);
    }
    if (ic::GUI::Button({float(W / 2 - 150), float(H / 2 + 50), 300, 40}, "Resume")) {
        Mode = 0;
        ic::Time::setTimeScale(1);
    }
    if (ic::GUI::Button({float(W / 2 - 150), float(H / 2 + 100), 300, 40}, "Main menu")) {
        // The time scale goes back to 1 before the scene loads, undoing the 0 this panel set.
        ic::Time::setTimeScale(1);
        Mode = 0;
        ic::SceneManager::LoadScene("Mainmenu_GC02");
    }
}

// When no player is found, `weapon` keeps its old value; Playing does not reach it while `play` is
// null.
void GameUI::FindPlayer() {
    play = ic::FindObjectOfType<kit::PlayerInputController>();
    if (play) weapon = play->GetComponent<kit::WeaponController>();
}

void GameUI::Playing() {
    if (ic::Input::Get().GetKeyDown("p")) {
        if (GameManager1* gm = GameManager1::instance.get()) gm->OnTapPause();
        if (!isActiveAndEnabled()) return; // the pause dialog switched the HUD off
    }
    // The search ends this pass, so the readouts start with the next one.
    if (!play) {
        FindPlayer();
        return;
    }
    play->active = true;

    KillCounter();
    Health();

    if (weapon) {
        WeaponIcon();
        Ammunition();
    }
    ic::GuiSkin& s = ic::GUI::Skin();
    s.label.alignment = ic::TextAnchor::UpperLeft;
    s.label.fontSize = 16;
}

void GameUI::KillCounter() {
    int killed = game ? game->Killed : 0;
    if (const ObjectiveHandler* tracker = ObjectiveHandler::instance.get()) {
        // Until the objectives start (the intro) the first step is the one ahead. A finished step
        // stays on the counter while the transition covers the screen, until the next one's objects
        // are on, and the last one stays once all are done.
        int shown = tracker->Started ? tracker->Progress : 0;
        // Steps back to the finished step: with Progress 2 during the fade-in, step 1 is shown.
        // Past the last step StepAt gives null, and stepping back lands on the last one.
        if (tracker->Started && ((tracker->fading && tracker->fadeIn) || !tracker->StepAt(shown))) shown -= 1;
        const Objective* step = tracker->StepAt(shown);
        if (step && step->type == ObjectiveTypes::Kill) {
            totalenemies = int(step->AsociatedObjects.size());
            // The tracker counts down, so kills are the difference: 5 objects with 2 left show
            // "3/5".
            if (tracker->Started) killed = totalenemies - tracker->Enemies;
        } else if (tracker->Started) {
            return; // a step without kills (or none at all): the counter keeps its last reading
        }
    }
    // A count above the total is not written, so the text keeps its last reading.
    if (killedtext && killed <= totalenemies)
        killedtext->text = std::to_string(killed) + "/" + std::to_string(totalenemies);
}

// Acts once per switch, when the current weapon reaches `i`. With i = 3 it turns icon 2 off and
// icon 3 on, then waits for weapon 0, whose previous icon is 3. The size tests let the icon list
// be shorter than four.
void GameUI::WeaponIcon() {
    if (weapon->currentWeapon != i) return;
    const int previous = i == 0 ? 3 : i - 1;
    if (size_t(previous) < weaponicons.size() && weaponicons[size_t(previous)])
        weaponicons[size_t(previous)]->SetActive(false);
    // Clears the label left by the former weapon; Ammunition runs next and shows it again if the
    // new one is reloading.
    SetTextShown(Reloadingtext, false);
    if (size_t(i) < weaponicons.size() && weaponicons[size_t(i)]) weaponicons[size_t(i)]->SetActive(true);
    if (auto* source = GetComponent<ic::AudioSource>(); source && buttonsound) source->PlayOneShot(buttonsound);
    i = i + 1 >= 4 ? 0 : i + 1;
}

// Shows the reload label only while the launcher is empty and reloading, otherwise the count.
// Unlimited launchers show neither, and the count comes back on with the next limited one.
void GameUI::Ammunition() {
    const kit::WeaponLauncher* launcher = weapon->current();
    if (!launcher) return;
    if (launcher->ammo < 1 && launcher->reloadProgress > 0) {
        if (launcher->unlimitedAmmo) {
            SetTextShown(Reloadingtext, false);
            return;
        }
        // The shot that empties the launcher starts its reload at once, so no pass sees the
        // count at 0 outside a reload: the readout takes it here and keeps it while the reload runs.
        if (ammotext) ammotext->text = std::to_string(launcher->ammo);
        SetTextShown(Reloadingtext, true);
        if (Reloadingtext) Reloadingtext->text = ReloadLabel(launcher->reloadProgress);
        // Comes after the label was switched on above, so in the last few percent the hiding wins
        // within the same pass.
        if (ReloadPercent(launcher->reloadProgress) >= kReloadHiddenFrom) SetTextShown(Reloadingtext, false);
        return;
    }
    if (launcher->unlimitedAmmo) {
        SetTextShown(ammotext, false);
        return;
    }
    SetTextShown(ammotext, true);
    SetTextShown(Reloadingtext, false);
    if (ammotext) ammotext->text = std::to_string(launcher->ammo);
}

void GameUI::death() {
    if (GameDialogs_GC02* d = GameDialogs_GC02::instance.get()) d->Dia_Failed();
}

// Only the references change here; the next Playing pass switches the new body's input on. If
// `Robot` is unset, `play` becomes null and that pass searches the scene instead.
void GameUI::Changeintorobot() {
    play = Robot;
    weapon = Robotweapon;
}

void GameUI::Changeintobike() {
    play = Bike;
    weapon = bikeweapon;
}

// The handler name "death" matches the string OnGUI passes to Invoke, so the two have to change
// together.
void GameUI::Register() {
    ic::Registry::Get()
        .Component<GameUI>("GameUI")
        .Field("killedtext", &GameUI::killedtext)
        .Field("healthtext", &GameUI::healthtext)
        .Field("Reloadingtext", &GameUI::Reloadingtext)
        .Field("ammotext", &GameUI::ammotext)
        .Field("totalenemies", &GameUI::totalenemies, ic::StateOnly())
        .Field("weaponicon", &GameUI::weaponicon)
        .Field("weaponiconpos", &GameUI::weaponiconpos)
        .Field("skin", &GameUI::skin)
        .Field("Logo", &GameUI::Logo)
        .Field("Mode", &GameUI::Mode)
        .Field("game", &GameUI::game, ic::StateOnly())
        .Field("play", &GameUI::play, ic::StateOnly())
        .Field("weapon", &GameUI::weapon, ic::StateOnly())
        .Field("weaponicons", &GameUI::weaponicons)
        .Field("buttonsound", &GameUI::buttonsound)
        .Field("Robot", &GameUI::Robot)
        .Field("Bike", &GameUI::Bike)
        .Field("Robotweapon", &GameUI::Robotweapon)
        .Field("bikeweapon", &GameUI::bikeweapon)
        .Field("i", &GameUI::i, ic::StateOnly())
        .Field("healthbar", &GameUI::healthbar)
        .Handler("death", &GameUI::death)
        .Handler("Changeintorobot", &GameUI::Changeintorobot)
        .Handler("Changeintobike", &GameUI::Changeintobike);
}

} // namespace game
