/*
 * Holds a square grid of normalised heights and derives heights in metres, normals and a triangle
 * mesh from it. The image import and the hill generator fill the whole grid, while SetHeightSample
 * edits one sample. Height sampling interpolates the grid, normals compare sampled heights, and
 * the mesh builder uses the grid and the normals. Samples lie row by row at z * resolution + x,
 * and size.y is applied on the way out, so a new size rescales the ground without touching them.
 */
#include "engine/render/terrain_data.h"

#include <algorithm>
#include <cmath>

namespace ic {

TerrainData::TerrainData(int resolution, Vec3 size) {
    resolution_ = std::clamp(resolution, 2, 1025);
    SetSize(size);
    heights_.assign(static_cast<size_t>(resolution_) * resolution_, 0.0f);
}

float TerrainData::GetHeightSample(int x, int z) const {
    // A default-built object has no samples, so this keeps the clamp and the index away from an
    // empty grid.
    if (resolution_ <= 0) return 0;
    x = std::clamp(x, 0, resolution_ - 1);
    z = std::clamp(z, 0, resolution_ - 1);
    return heights_[static_cast<size_t>(z) * resolution_ + x];
}

void TerrainData::SetHeightSample(int x, int z, float h) {
    // Unlike the getter, this ignores indices outside the grid, so an edit that overhangs the edge
    // does not pile up on the border samples.
    if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return;
    heights_[static_cast<size_t>(z) * resolution_ + x] = std::clamp(h, 0.0f, 1.0f);
}

void TerrainData::SetHeightsFromImage(const Image& img) {
    if (img.empty() || resolution_ <= 0) return;
    for (int z = 0; z < resolution_; ++z) {
        for (int x = 0; x < resolution_; ++x) {
            // Maps first column to first and last to last, rounding down to one pixel without
            // blending. At resolution 129 and image width 256, x = 64 reads column 64 * 255 / 128
            // = 127.
            int ix = x * (img.width - 1) / std::max(1, resolution_ - 1);
            // Image rows run top to bottom; terrain z runs away from the viewer, so the top row is far z.
            int iz = (resolution_ - 1 - z) * (img.height - 1) / std::max(1, resolution_ - 1);
            uint8_t v = img.pixels[(static_cast<size_t>(iz) * img.width + ix) * 4];
            heights_[static_cast<size_t>(z) * resolution_ + x] = static_cast<float>(v) / 255.0f;
        }
    }
}

namespace {
// Unsigned arithmetic makes the overflow well defined, for negative coordinates too. The low 24
// bits fit a float exactly, so the result covers 0 to 1 with both ends included.
float Hash(int x, int z, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
}
// Blends the hashes of the four lattice points around the position. The fractions are eased with
// 3t² - 2t³, which is flat at both ends and so leaves no crease at cell borders; 0.25 becomes
// 0.15625.
float ValueNoise(float x, float z, uint32_t seed) {
    int xi = static_cast<int>(std::floor(x)), zi = static_cast<int>(std::floor(z));
    float fx = x - static_cast<float>(xi), fz = z - static_cast<float>(zi);
    fx = fx * fx * (3 - 2 * fx);
    fz = fz * fz * (3 - 2 * fz);
    float a = Hash(xi, zi, seed), b = Hash(xi + 1, zi, seed), c = Hash(xi, zi + 1, seed), d = Hash(xi + 1, zi + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fz;
}
} // namespace

void TerrainData::GenerateHills(uint32_t seed, float amplitude, float featureSize) {
    float fs = std::max(featureSize, 1e-3f);
    for (int z = 0; z < resolution_; ++z) {
        for (int x = 0; x < resolution_; ++x) {
            // The division cannot meet a resolution of 1: the constructor gives at least 2, and a
            // default-built grid skips the loops.
            float wx = static_cast<float>(x) / static_cast<float>(resolution_ - 1) * size_.x / fs;
            float wz = static_cast<float>(z) / static_cast<float>(resolution_ - 1) * size_.z / fs;
            // Each layer doubles the frequency and takes its own seed, so the layers do not share
            // lattice values. The weights add up to 1, which keeps h within 0..1 before the
            // amplitude.
            float h = 0.6f * ValueNoise(wx, wz, seed) + 0.3f * ValueNoise(wx * 2, wz * 2, seed + 1) +
                      0.1f * ValueNoise(wx * 4, wz * 4, seed + 2);
            heights_[static_cast<size_t>(z) * resolution_ + x] = std::clamp(h * amplitude, 0.0f, 1.0f);
        }
    }
}

float TerrainData::SampleHeight(float lx, float lz) const {
    if (resolution_ < 2 || lx < 0 || lz < 0 || lx > size_.x || lz > size_.z) return 0;
    float fx = lx / size_.x * static_cast<float>(resolution_ - 1);
    float fz = lz / size_.z * static_cast<float>(resolution_ - 1);
    // The cell index stops at resolution - 2 so that x0 + 1 exists on the far edge. With 129
    // samples, lx = size.x gives fx = 128, x0 = 127 and tx = 1, which is exactly the last sample.
    int x0 = std::min(static_cast<int>(fx), resolution_ - 2), z0 = std::min(static_cast<int>(fz), resolution_ - 2);
    float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    float a = GetHeightSample(x0, z0), b = GetHeightSample(x0 + 1, z0);
    float c = GetHeightSample(x0, z0 + 1), d = GetHeightSample(x0 + 1, z0 + 1);
    float h = (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
    return h * size_.y;
}

Vec3 TerrainData::SampleNormal(float lx, float lz) const {
    float dx = size_.x / static_cast<float>(std::max(resolution_ - 1, 1));
    float dz = size_.z / static_cast<float>(std::max(resolution_ - 1, 1));
    // The neighbours are held inside the terrain because SampleHeight returns 0 outside, which
    // would look like a cliff along the border.
    float hl = SampleHeight(std::max(lx - dx, 0.0f), lz), hr = SampleHeight(std::min(lx + dx, size_.x), lz);
    float hd = SampleHeight(lx, std::max(lz - dz, 0.0f)), hu = SampleHeight(lx, std::min(lz + dz, size_.z));
    // Ground rising towards +x has hr above hl, so the normal leans towards -x, away from the
    // slope.
    return SafeNormalize(Vec3((hl - hr) / (2 * dx), 1, (hd - hu) / (2 * dz)));
}

MeshData TerrainData::BuildMesh() const {
    MeshData m;
    if (resolution_ < 2) return m;
    const int n = resolution_;
    m.positions.reserve(static_cast<size_t>(n) * n);
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            float u = static_cast<float>(x) / static_cast<float>(n - 1);
            float v = static_cast<float>(z) / static_cast<float>(n - 1);
            float lx = u * size_.x, lz = v * size_.z;
            m.positions.push_back({lx, GetHeightSample(x, z) * size_.y, lz});
            m.normals.push_back(SampleNormal(lx, lz));
            m.uvs.push_back({u, v});
        }
    }
    for (int z = 0; z + 1 < n; ++z) {
        for (int x = 0; x + 1 < n; ++x) {
            // b is one step along x from a, c one step along z, and d is opposite a; both
            // triangles share the diagonal a-d. A 129-sample side gives 128 * 128 cells, or 32768
            // triangles.
            uint32_t a = static_cast<uint32_t>(z * n + x), b = a + 1, c = a + static_cast<uint32_t>(n),
                     d = c + 1;
            // Clockwise seen from above (+Y): cross(c - a, b - a) points up.
            m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
        }
    }
    std::string err;
    m.Finish(err);
    return m;
}

} // namespace ic
