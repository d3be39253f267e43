// Heightmap terrain data. The terrain spans [0, size.x] x [0, size.z] in its
// local space from its corner at the origin; heights are 0..1 scaled by size.y.
#pragma once

#include "engine/render/image.h"
#include "engine/render/mesh.h"

#include <string>
#include <vector>

namespace ic {

class TerrainData {
public:
    TerrainData() = default;
    // A flat terrain of `resolution` x `resolution` samples (clamped to 2..1025).
    TerrainData(int resolution, Vec3 size);

    int resolution() const { return resolution_; }
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 s) { size_ = glm::max(s, Vec3(1e-3f)); }

    // Normalised height (0..1) of sample (x, z); indices are clamped.
    float GetHeightSample(int x, int z) const;
    void SetHeightSample(int x, int z, float h);
    // Replaces the heights from the image's red channel, resampled to the resolution.
    void SetHeightsFromImage(const Image& img);
    // Smooth pseudo-random hills (deterministic for a seed), amplitude 0..1.
    void GenerateHills(uint32_t seed, float amplitude, float featureSize);

    // Height in metres at a local position (bilinear between samples); 0 outside.
    float SampleHeight(float localX, float localZ) const;
    Vec3 SampleNormal(float localX, float localZ) const;

    // Grid mesh with uvs 0..1 over the whole terrain.
    MeshData BuildMesh() const;

private:
    int resolution_ = 0;
    Vec3 size_{100, 20, 100};
    std::vector<float> heights_;
};

} // namespace ic
