// Where combat talks to the match flow and the HUD, which live in other
// folders. Each call works without them: a hook set by the game, else the
// registered type found by name in the scene, else nothing.
//
//   ReportEnemyKilled  the objective tracker's EnemyKilled: `enemyKilled`, else
//                      the "EnemyKilled" handler of the first active
//                      "ObjectiveHandler" behaviour
//   ShowGameOver       the HUD's game-over display: `gameOver`, else field
//                      "Mode" = 1 on the first active "GameUI" behaviour
//   AddImageFill       lowers or raises the "fillAmount" of the UI "Image" on
//                      an object (the image clamps it to 0..1)
//   ReportHit          tells `hit` (the HUD's hit feedback, when one listens)
//                      of a counted hit on anything but the player's bodies
//   ReportScore        tells `scored` of a kill's score, where the kill fell
//   ShakeCamera        tells `shake` (the orbit camera) of a blast or heavy hit:
//                      where, how hard (0..1) and how far it is felt
#pragma once

#include "engine/core/engine.h"

#include <functional>
#include <string>

namespace game {

// A counted hit: what was hit, where it stands, the damage and the hit
// points left of the starting ones.
struct HitReport {
    ic::GameObject* target = nullptr;
    ic::Vec3 position{0};
    int damage = 0;
    int hp = 0;
    int hpMax = 0;
};

struct CombatHooks {
    static inline std::function<void()> enemyKilled;
    static inline std::function<void()> gameOver;
    static inline std::function<void(const HitReport&)> hit;
    static inline std::function<void(ic::Vec3 position, int score)> scored;
    static inline std::function<void(ic::Vec3 position, float strength, float reach)> shake;
};

void ShakeCamera(ic::Vec3 position, float strength, float reach);

void ReportHit(const HitReport& report);
void ReportScore(ic::Vec3 position, int score);

void ReportEnemyKilled();
void ShowGameOver();
// False when the object has no image with a fill amount.
bool AddImageFill(ic::GameObject* obj, float delta);
// The first component of a registered type name on active objects, or null.
ic::Component* FindComponentByTypeName(const std::string& typeName);

} // namespace game
