// The shooting range's own pieces around the first-person body:
//   RangeRounds         hands the player `startRounds` of the shared bullet
//                       count when the scene starts
//   AmmoCrate           a trigger: the player walking into it gets `rounds`
//                       more, and the crate is gone
//   RangeTarget         a target board that falls when a shot strikes it (a
//                       point for the score) and stands up again after
//                       `downSeconds`
//   RangeScore          the score and its readout
//   RangeWheelZoom      the mouse wheel moves the zoom slider a whole step per notch
//   ShootingRangeMenu   the SHOOTING RANGE button of the mode screen, and in the
//                       scene the pause panel (II button, P key) and the way
//                       back to the mode screen
#pragma once

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/frontend/side_scene_menu.h"
#include "packages/weapons/projectile.h"

namespace game {

class RangeRounds : public ic::Behaviour {
  public:
    int startRounds = 30;
    void Awake() override;
    static void Register();
};

class AmmoCrate : public ic::Behaviour {
  public:
    int rounds = 30;
    void OnTriggerEnter(ic::Collider& other) override;
    static void Register();

  private:
    bool taken_ = false;
};

class RangeScore : public ic::Behaviour {
  public:
    int score = 0;
    ic::Ref<ic::ui::Text> scoreText; // "SCORE 0"
    void Start() override;
    void AddPoints(int points);
    static void Register();
};

class RangeTarget : public ic::Behaviour, public kit::ProjectileHitListener {
  public:
    ic::Ref<ic::Transform> board;  // the part that falls back (about its local x axis)
    ic::Ref<RangeScore> score;
    int points = 10;
    float fallSeconds = 0.25f;     // seconds to fall flat or stand up
    float downSeconds = 3;         // seconds lying flat
    bool down = false;             // readout: fallen (or still standing up)
    int hits = 0;                  // readout: shots that felled it

    void Update() override;
    void OnProjectileHit(const kit::ProjectileHit& hit) override;
    static void Register();

  private:
    float angle_ = 0;   // degrees the board leans back, 0 standing, 90 flat
    float downLeft_ = 0; // seconds before it stands up
};

class RangeWheelZoom : public ic::Behaviour {
  public:
    ic::Ref<ic::ui::Slider> slider;
    void Update() override;
    static void Register();
};

class ShootingRangeMenu : public SideSceneMenu {
  public:
    void Start() override; // in the range: the mode screen's banner comes down

    void OnBtnShootingRange(); // mode screen: into "ShootingRange"

    static void Register();
};

void RegisterInputTypes();

} // namespace game
