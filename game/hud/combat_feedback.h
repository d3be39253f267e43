// CombatFeedback: what the HUD shows of the fight, drawn in the GUI pass over
// the play (it sits on the HUD canvas of the gameplay scenes).
//   damage numbers  each counted hit on an enemy shows its damage where the
//                   enemy stands; the number rises and fades out over
//                   `numberSeconds` of game time
//   health bars     a small bar over each enemy that has lost hit points and
//                   is still up (hp / starting hp, green to red)
//   kill score      a player's kill shows its score ("+250") where the enemy
//                   fell, rising slower and longer (`scoreSeconds`)
//   edge arrow      when the next goal is off the screen, an arrow at the
//                   screen's edge points to it, with its distance: the
//                   nearest object of the current step when that step is not a
//                   kill step, else the nearest enemy that is still up
//   vignette        red edges while the player's hit points are below
//                   `lowHealthFraction` of the starting ones, deeper the lower
// Hits and scores come from the combat hooks (the damage receivers and the
// enemy death hook report them); positions are projected through the main
// camera. The goal is looked up four times a second from the "Enemy" tag list.
#pragma once

#include "engine/core/engine.h"
#include "engine/render/camera_math.h"

#include <string>
#include <vector>

namespace game {

class DamageManager;

// A number floating over the play: a hit's damage or a kill's score.
struct FeedbackPopup {
    ic::Vec3 world{0};
    std::string text;
    bool score = false;
    float age = 0;  // seconds of game time
    float life = 1; // seconds until it is gone
    int slot = 0;   // small sideways offset, so quick hits do not cover each other
};

// How far a popup has risen (pixels, up) and how opaque it is (1 for the
// first half of its life, then down to 0 at its end).
struct PopupLook {
    float rise = 0;
    float alpha = 0;
};
PopupLook LookOfPopup(const FeedbackPopup& p, float risePixelsPerSecond);

// Where an arrow toward `world` stands on a screen of w × h pixels (GUI
// coordinates: origin top-left, y down), `margin` pixels inside the edge,
// and the direction it points (radians, 0 = right, positive turns down).
// Not shown while the point is in view in front of the camera.
struct EdgeArrow {
    bool shown = false;
    ic::Vec2 position{0};
    float angle = 0;
};
EdgeArrow EdgeArrowToward(const ic::CameraParams& cam, int w, int h, ic::Vec3 world, float margin);

// Opacity of the low-health vignette: 0 at or above `fraction` × hpMax,
// rising to 0.75 as the hit points run out.
float VignetteAlpha(int hp, int hpMax, float fraction);

class CombatFeedback : public ic::Behaviour {
  public:
    float numberSeconds = 1.0f;      // life of a damage number
    float scoreSeconds = 1.6f;       // life of a kill's score
    float risePixels = 70;           // pixels a second a damage number rises
    float numberHeight = 2.2f;       // metres above an enemy's origin where numbers and bars stand
    float lowHealthFraction = 0.3f;  // of the player's starting hit points
    float arrowMargin = 44;          // pixels inside the screen's edge

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnGUI() override;

    // Told by the combat hooks.
    void OnHit(ic::GameObject* target, ic::Vec3 position, int damage, int hp, int hpMax);
    void OnScore(ic::Vec3 position, int score);

    // Runtime state, for the dump: live damage numbers and scores, the last
    // texts put up, the scores put up since the start, the bars up, the arrow
    // and the vignette's opacity.
    int numbersShown = 0;
    int scoresShown = 0;
    std::string lastNumber;
    std::string lastScore;
    int scoresPutUp = 0;
    int barsShown = 0;
    bool arrowShown = false;
    float vignette = 0;

    const std::vector<FeedbackPopup>& popups() const { return popups_; }

    static void Register();

  private:
    struct Bar {
        ic::Ref<ic::GameObject> target;
        int hp = 0, hpMax = 0;
    };
    void FindGoal();
    void DrawPopups(const ic::CameraParams& cam, int w, int h);
    void DrawBars(const ic::CameraParams& cam, int w, int h);
    void DrawArrow();
    void DrawVignette(int w, int h);

    std::vector<FeedbackPopup> popups_;
    std::vector<Bar> bars_;
    ic::Ref<ic::GameObject> goal_;
    float goalAge_ = 1e9f; // seconds since the goal was looked up
    EdgeArrow arrow_;
    float goalDistance_ = 0;
    int slots_ = 0;
    static inline CombatFeedback* listening_ = nullptr;
};

} // namespace game
