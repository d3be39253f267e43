// TerrainRand: scatters copies of a template over a terrain at start-up.
//
// The terrain is the one on this object or an ancestor, else the active one.
// `count` copies of `prefab` go to random points of the terrain, each standing
// on the terrain's height and turned by a random angle in [-r, r] degrees about
// each axis (r = `randomRotationX`, `randomRotationY`, `randomRotationZ`; 180
// about Y faces any way). The copies become children of this object.
//   scaleRange  uniform scale of each copy, drawn from [x, y]
//   maxSlope    degrees: points where the ground is steeper are skipped
//   keepClear   half extents (x, z) of a rectangle round this object that stays
//               free: the fighting ground of a level
//   seed        the scatter's own random sequence, so a level looks the same at
//               every start (0: the game's random source)
// A point that fails the slope or clear test is drawn again, at most eight
// draws per copy on average; fewer copies than `count` are then placed and
// the log says how many.
#pragma once

#include "engine/core/engine.h"
#include "engine/render/terrain.h"

namespace game {

class TerrainRand : public ic::Behaviour {
  public:
    ic::TemplateRef prefab;
    int count = 1000;
    float randomRotationX = 0;
    float randomRotationY = 0;
    float randomRotationZ = 0;
    ic::Vec2 scaleRange{1, 1};
    float maxSlope = 90;
    ic::Vec2 keepClear{0, 0};
    int seed = 0;

    void Start() override;
    static void Register();

    // The scatter itself (Start calls it once): the number of copies placed.
    int Scatter(ic::Terrain& terrain);

  private:
    float Draw(float lo, float hi);
    uint64_t state_ = 0;
};

} // namespace game
