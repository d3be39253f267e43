/*
 * Holds the range's ammunition, scoring and target logic, linked through a few shared values.
 * RangeRounds sets and AmmoCrate raises the static bulletCount that the input controller checks
 * before a "Fire1" shot. A struck RangeTarget passes its points to its RangeScore, then runs a
 * fall, wait and rise cycle in Update. RegisterInputTypes makes these types and the controller
 * known to the engine.
 */
#include "game/input/shooting_range.h"

#include "engine/input/input.h"
#include "game/input/fps_input_controller_mobile.h"
#include "game/services/quillfern_ads.h"
#include "packages/bullet_targets/as_bullet_hiter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

// Replaces the shared count instead of adding to it, so rounds left from earlier play are dropped.
// A negative startRounds counts as 0.
void RangeRounds::Awake() { FPSInputControllerMobile::bulletCount = std::max(0, startRounds); }

void RangeRounds::Register() {
    ic::Registry::Get().Component<RangeRounds>("RangeRounds").Field("startRounds", &RangeRounds::startRounds);
}

void AmmoCrate::OnTriggerEnter(ic::Collider& other) {
    if (taken_ || other.gameObject().tag != "Player") return;
    // Set before anything is handed out, so a further trigger call cannot give the rounds twice.
    // The controller is searched for upwards from the collider, which may sit on a child of the
    // body.
    taken_ = true;
    FPSInputControllerMobile::bulletCount += std::max(0, rounds);
    if (auto* input = other.gameObject().GetComponentInParent<FPSInputControllerMobile>())
        if (input->showBullet) input->showBullet->text = std::to_string(FPSInputControllerMobile::bulletCount);
    gameObject().SetActive(false);
}

void AmmoCrate::Register() {
    ic::Registry::Get().Component<AmmoCrate>("AmmoCrate").Field("rounds", &AmmoCrate::rounds);
}

// Adding zero writes the first readout through the usual path without changing the score.
void RangeScore::Start() { AddPoints(0); }

void RangeScore::AddPoints(int points) {
    score += points;
    if (scoreText) scoreText->text = "SCORE " + std::to_string(score);
}

void RangeScore::Register() {
    ic::Registry::Get()
        .Component<RangeScore>("RangeScore")
        .Field("score", &RangeScore::score, ic::StateOnly())
        .Field("scoreText", &RangeScore::scoreText)
        .Handler("AddPoints", &RangeScore::AddPoints);
}

// A board that is falling or lying flat ignores hits, so each fall scores once. `down` clears as
// soon as the board starts to rise, so a hit during the rise counts and sends it back down from
// its current angle.
void RangeTarget::OnProjectileHit(const kit::ProjectileHit&) {
    if (down) return;
    down = true;
    ++hits;
    downLeft_ = downSeconds;
    if (RangeScore* s = score.get()) s->AddPoints(points);
}

void RangeTarget::Update() {
    const float dt = ic::Time::deltaTime();
    // With fallSeconds at 0.25 this is 360 degrees per second. The floor of 0.01 keeps a zero
    // setting from dividing by zero and caps the speed at 9000.
    const float rate = 90.0f / std::max(0.01f, fallSeconds); // degrees per second
    if (down) {
        // The wait starts counting only once the board is flat, so downSeconds excludes the fall.
        // With the defaults a full cycle takes about 0.25 + 3 + 0.25 = 3.5 seconds.
        if (angle_ < 90) {
            angle_ = std::min(90.0f, angle_ + rate * dt);
        } else if ((downLeft_ -= dt) <= 0) {
            down = false;
            // The shot-target gate reopens with a standing board, so the next hit counts again.
            bullets::AS_BulletHiter::chek = true;
        }
    } else if (angle_ > 0) {
        angle_ = std::max(0.0f, angle_ - rate * dt);
    }
    // Writes all three angles, so any local y or z rotation given to the board is replaced by
    // zero.
    if (board) board->setLocalEulerAngles(ic::Vec3{angle_, 0, 0});
}

void RangeTarget::Register() {
    ic::Registry::Get()
        .Component<RangeTarget>("RangeTarget")
        .Field("board", &RangeTarget::board)
        .Field("score", &RangeTarget::score)
        .Field("points", &RangeTarget::points)
        .Field("fallSeconds", &RangeTarget::fallSeconds)
        .Field("downSeconds", &RangeTarget::downSeconds)
        .Field("down", &RangeTarget::down, ic::StateOnly())
        .Field("hits", &RangeTarget::hits, ic::StateOnly());
}

void RangeWheelZoom::Update() {
    ic::ui::Slider* sl = slider.get();
    if (!sl) return;
    // One whole step per frame in which the wheel turns (the mouse's, or anything bound to the axis).
    const float turn = ic::Input::Get().GetAxisRaw("Mouse ScrollWheel");
    if (turn == 0) return;
    sl->setValue(sl->value() + (turn > 0 ? 1.0f : -1.0f));
}

void RangeWheelZoom::Register() {
    ic::Registry::Get().Component<RangeWheelZoom>("RangeWheelZoom").Field("slider", &RangeWheelZoom::slider);
}

void ShootingRangeMenu::Start() {
    // The class serves both the mode screen and the range. An unset pausePanel means there is no
    // range scene to prepare, so the banner is left alone.
    if (!pausePanel) return;
    if (QuillfernAds* ads = QuillfernAds::Instance()) ads->HideBanner();
}

void ShootingRangeMenu::OnBtnShootingRange() { Enter("ShootingRange"); }

void ShootingRangeMenu::Register() {
    RegisterMenu(ic::Registry::Get().Component<ShootingRangeMenu>("ShootingRangeMenu"))
        .Handler("OnBtnShootingRange", &ShootingRangeMenu::OnBtnShootingRange);
}

void RegisterInputTypes() {
    fps::RegisterFirstPersonTypes();
    FPSInputControllerMobile::Register();
    RangeRounds::Register();
    AmmoCrate::Register();
    RangeScore::Register();
    RangeTarget::Register();
    RangeWheelZoom::Register();
    ShootingRangeMenu::Register();
}

} // namespace game
