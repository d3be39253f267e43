/*
 * Scatters copies of a template over a terrain by trial and rejection. Start picks the terrain and
 * Scatter does the work: it draws spots across the terrain's extent, skips those too near this
 * object or too steep, and gives each accepted spot a height, rotation and scale. All random
 * numbers come from Draw, where the seed selects the engine's random source or a private sequence.
 */
#include "game/scenery/terrain_rand.h"

#include "engine/core/log.h"
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>

namespace game {

float TerrainRand::Draw(float lo, float hi) {
    if (seed == 0) return ic::Random::Range(lo, hi);
    // splitmix64: the same sequence for the same seed on every machine.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the quotient cannot round up to 1.
    const float unit = float(z >> 40) / float(1ull << 24); // [0, 1)
    return lo + (hi - lo) * unit;
}

void TerrainRand::Start() {
    ic::Terrain* terrain = GetComponentInParent<ic::Terrain>();
    // A disabled parent terrain is passed over in favour of the active one.
    if (!terrain || !terrain->isActiveAndEnabled()) terrain = ic::Terrain::activeTerrain();
    if (!terrain) {
        ic::Log::Warning("TerrainRand on '" + transform().path() + "': no terrain to scatter on");
        return;
    }
    Scatter(*terrain);
}

int TerrainRand::Scatter(ic::Terrain& terrain) {
    if (!prefab) {
        ic::Log::Warning("TerrainRand on '" + transform().path() + "': no template to scatter");
        return 0;
    }
    if (!terrain.mesh()) terrain.Rebuild();
    // Restarted on every call, so a nonzero seed repeats its sequence. The uint32_t step turns a
    // seed of -1 into 4294967295.
    state_ = uint64_t(uint32_t(seed)) * 0x2545F4914F6CDD1Dull;
    const ic::Vec3 corner = terrain.transform().position();
    const ic::Vec3 size = terrain.terrainData().Size();
    const ic::Vec3 middle = transform().position();
    // A unit normal's y is the cosine of the slope: a limit of 30 degrees demands at least about
    // 0.866.
    const float minSlopeCos = std::cos(glm::radians(std::clamp(maxSlope, 0.0f, 90.0f)));
    const float lo = std::min(scaleRange.x, scaleRange.y), hi = std::max(scaleRange.x, scaleRange.y);
    const int wanted = std::max(count, 0);
    int placed = 0;
    // Eight tries per wanted copy bound the loop: 10 copies get at most 80 tries, even if no spot
    // fits.
    for (int tries = 0; placed < wanted && tries < wanted * 8; ++tries) {
        const float x = corner.x + Draw(0.0f, size.x), z = corner.z + Draw(0.0f, size.z);
        // keepClear holds half-extents: (5, 3) clears a 10 by 6 m rectangle around this object,
        // and a zero in either clears nothing.
        if (std::abs(x - middle.x) < keepClear.x && std::abs(z - middle.z) < keepClear.y) continue;
        ic::Vec3 p(x, 0.0f, z);
        // The small tolerance lets level ground pass a limit of 0 degrees despite rounding.
        if (terrain.GetNormal(p).y < minSlopeCos - 1e-6f) continue;
        p.y = terrain.SampleHeight(p);
        const ic::Vec3 euler(Draw(-randomRotationX, randomRotationX), Draw(-randomRotationY, randomRotationY),
                             Draw(-randomRotationZ, randomRotationZ));
        const float scale = Draw(lo, hi);
        ic::GameObject* copy = ic::Instantiate(prefab, p, ic::EulerToQuat(euler), &transform());
        if (!copy) break;
        // Multiplies the copy's own scale: 2 with a draw of 1.5 gives 3.
        copy->transform().setLocalScale(copy->transform().localScale() * scale);
        ++placed;
    }
    if (placed < wanted)
        ic::Log::Info("TerrainRand on '" + transform().path() + "': " + std::to_string(placed) + " of " +
                      std::to_string(wanted) + " copies placed (the rest found no ground that fits)");
    return placed;
}

void TerrainRand::Register() {
    ic::Registry::Get()
        .Component<TerrainRand>("TerrainRand")
        .Field("prefab", &TerrainRand::prefab)
        .Field("count", &TerrainRand::count, ic::AtLeast(0))
        .Field("randomRotationX", &TerrainRand::randomRotationX, ic::InRange(0, 180).Unit("degrees"))
        .Field("randomRotationY", &TerrainRand::randomRotationY, ic::InRange(0, 180).Unit("degrees"))
        .Field("randomRotationZ", &TerrainRand::randomRotationZ, ic::InRange(0, 180).Unit("degrees"))
        .Field("scaleRange", &TerrainRand::scaleRange, ic::Above(0))
        .Field("maxSlope", &TerrainRand::maxSlope, ic::InRange(0, 90).Unit("degrees"))
        .Field("keepClear", &TerrainRand::keepClear, ic::AtLeast(0).Unit("m"))
        .Field("seed", &TerrainRand::seed);
}

} // namespace game
