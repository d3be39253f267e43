// Writes the generated surface textures and the materials that use them, all
// from seeded noise and plain shapes (no source art):
//   textures/buildings.png   atlas of four facade styles (window grids; the
//                            alpha marks the windows lit at night), two roofs,
//                            concrete and metal panels
//   textures/streets.png     atlas of the road (asphalt, lane markings), the
//                            junction (zebra crossings), pavement slabs, kerb
//                            stones and the plaza's paving
//   terrain/sand_detail.png, terrain/snow_detail.png
//                            the open terrains' near detail: red for level
//                            ground (sand ripples; snow grain with sparkle),
//                            green for steep ground (rock)
//   materials/*.json         box-mapped materials naming their atlas cells
//                            (engine/render/material.h, "_BOXMAP")
// Every atlas cell tiles seamlessly and carries a 16-texel gutter of its own
// wrapped texels, so the shader can wrap within it and mip a few levels down
// without taking in its neighbours.
//
// Build and run from the project root:
//   cmake --build build --target make_textures && build/tools/make_textures assets
// With --check first it writes nothing and fails, naming the first file, when a
// file on disk differs from what it would write; CTest runs that check.
#include <stb/stb_image_write.h>

#include "generated_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

GeneratedOutput g_out{"tools/make_textures.cpp"};

// Colour and, in the buildings' atlas, the emission mask: 0 everywhere but lit windows.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Grey(float v, float a = 0) { return {v, v, v, a}; }
Rgba Mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
Rgba Scale(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Smooth(float e0, float e1, float v) {
    float t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// --------------------------------------------------------------------------- noise

uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
float Rand(int x, int y, uint32_t seed) { return float(Hash(x, y, seed) & 0xffffff) / float(0xffffff); }
int Wrap(int i, int n) { return ((i % n) + n) % n; }

// Value noise over a lattice that repeats every `period` units.
float Noise(double x, double y, int period, uint32_t seed) {
    const double fx0 = std::floor(x), fy0 = std::floor(y);
    const int ix = int(fx0), iy = int(fy0);
    float fx = float(x - fx0), fy = float(y - fy0);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return Rand(Wrap(i, period), Wrap(j, period), seed); };
    const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    const float top = a + (b - a) * fx;
    return top + (c + (d - c) * fx - top) * fy;
}

// Fractal noise over the unit square, tiling: `freq` lattice cells across at the first octave.
float Fbm(double u, double v, int freq, int octaves, uint32_t seed) {
    float total = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        total += amp * Noise(u * freq, v * freq, freq, seed + uint32_t(o) * 17u);
        norm += amp;
        amp *= 0.5f;
        freq *= 2;
    }
    return total / norm;
}

// Fine grain: one random value per texel-sized cell of `cells` across the unit square.
float Grain(double u, double v, int cells, uint32_t seed) {
    return Rand(Wrap(int(std::floor(u * cells)), cells), Wrap(int(std::floor(v * cells)), cells), seed);
}

// --------------------------------------------------------------------------- images

struct Image {
    int w, h, channels;
    std::vector<float> px;
    Image(int w_, int h_, int c) : w(w_), h(h_), channels(c), px(size_t(w_) * h_ * 4, 0.5f) {}
    void Set(int x, int y, Rgba c) {
        float* p = &px[(size_t(y) * w + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    std::vector<unsigned char> Bytes() const {
        std::vector<unsigned char> out(size_t(w) * h * channels);
        for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                out[i * channels + c] = (unsigned char)std::clamp(int(px[i * 4 + c] * 255 + 0.5f), 0, 255);
        return out;
    }
};

// A surface pattern in metres: x across, y up (or along), within [0, width) x [0, height).
using Pattern = std::function<Rgba(double x, double y)>;

struct CellRect {
    double u, v, w, h; // uv of the inner cell, v = 0 at the image's bottom row
};

constexpr int kGutter = 16;

// Fills the atlas cell at pixel (x0, y0) (top-left) of w x h pixels with the pattern over
// mw x mh metres, 2 x 2 samples a pixel; the gutter repeats the cell's own wrapped texels.
CellRect Cell(Image& im, int x0, int y0, int w, int h, double mw, double mh, const Pattern& f) {
    const int iw = w - 2 * kGutter, ih = h - 2 * kGutter;
    std::vector<Rgba> inner(size_t(iw) * ih);
    for (int j = 0; j < ih; ++j)
        for (int i = 0; i < iw; ++i) {
            Rgba sum{0, 0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                const double u = (i + 0.25 + 0.5 * (s & 1)) / iw, v = 1 - (j + 0.25 + 0.5 * (s >> 1)) / ih;
                Rgba c = f(u * mw, v * mh);
                sum.r += c.r / 4, sum.g += c.g / 4, sum.b += c.b / 4, sum.a += c.a / 4;
            }
            inner[size_t(j) * iw + i] = sum;
        }
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            im.Set(x0 + i, y0 + j, inner[size_t(Wrap(j - kGutter, ih)) * iw + Wrap(i - kGutter, iw)]);
    return {double(x0 + kGutter) / im.w, 1.0 - double(y0 + h - kGutter) / im.h, double(iw) / im.w,
            double(ih) / im.h};
}

bool Put(const std::string& root, const std::string& rel, const std::string& bytes) {
    return g_out.Put(root + "/" + rel, bytes);
}

bool WritePng(const std::string& root, const std::string& rel, const Image& im) {
    const auto b = im.Bytes();
    std::string bytes;
    if (!stbi_write_png_to_func(GeneratedOutput::Append, &bytes, im.w, im.h, im.channels, b.data(), im.w * im.channels)) {
        std::fprintf(stderr, "tools/make_textures.cpp: %s could not be encoded\n", rel.c_str());
        return false;
    }
    return Put(root, rel, bytes);
}

// --------------------------------------------------------------------------- building pieces

bool In(double x, double y, double x0, double y0, double x1, double y1) {
    return x >= x0 && x < x1 && y >= y0 && y < y1;
}

const Rgba kGlassLow{0.20f, 0.26f, 0.34f}, kGlassHigh{0.46f, 0.56f, 0.66f};
const Rgba kFrame{0.28f, 0.29f, 0.31f};

// A pane of glass at (x, y) within a window of w x h metres: the sky's reflection
// lighter towards the top, a tone per window, a lit interior in the alpha.
Rgba Glass(double x, double y, double w, double h, uint32_t id, bool lit) {
    const float tone = Rand(int(id), 7, 99);
    Rgba c = Mix(kGlassLow, kGlassHigh, Clamp01(float(y / h) * 0.7f + tone * 0.35f));
    // A diagonal glint across some panes.
    const double d = std::fmod(x + y * 0.8 + tone * 3, 2.2);
    if (d < 0.25) c = Mix(c, Grey(0.8f), 0.18f);
    // Blinds half down in some windows.
    if (tone > 0.72f && y > h * 0.55) c = Mix(c, Rgba{0.74f, 0.70f, 0.62f}, 0.65f);
    c.a = lit ? 0.78f + 0.22f * Rand(int(id), 3, 5) : 0;
    if (lit) c = Mix(c, Rgba{0.78f, 0.66f, 0.46f}, 0.35f); // a lit room shows warm by day too
    return c;
}

// Can window `id` of a style be lit at night? Two in three; the shader lights half the storeys of
// a facade, each on its own, so that about a third show lit.
bool Lit(uint32_t id) { return Rand(int(id), 11, 31) < 0.66f; }

float WallNoise(double x, double y, double mw, double mh, uint32_t seed) {
    return Fbm(x / mw, y / mh, 6, 4, seed) - 0.5f;
}

// Facade cells: 7 m across (two bays of 3.5 m), 14 m up (four storeys of 3.5 m).
constexpr double kFacadeW = 7, kFacadeH = 14, kStorey = 3.5, kBay = 3.5;

Rgba FacadeOffice(double x, double y) { // ribbon windows between concrete spandrels
    const int floor_ = int(y / kStorey);
    const double fy = std::fmod(y, kStorey);
    Rgba wall = Grey(0.84f + 0.10f * WallNoise(x, y, kFacadeW, kFacadeH, 21));
    if (fy < 0.9 || fy >= 3.05) {
        if (fy >= 0.84 && fy < 0.9) return Scale(wall, 0.78f); // the sill's edge
        if (fy >= 3.05 && fy < 3.15) return Scale(wall, 0.7f);  // shade under the slab
        return Scale(wall, 0.97f);
    }
    const double mx = std::fmod(x, 1.75);
    if (mx < 0.09 || fy < 0.97 || fy >= 2.98) return kFrame;
    const uint32_t id = uint32_t(floor_ * 8 + int(x / 1.75));
    return Glass(mx, fy - 0.97, 1.66, 2.0, id, Lit(id));
}

Rgba FacadeHouse(double x, double y) { // punched windows with sills in warm plaster
    const int floor_ = int(y / kStorey), bay = int(x / kBay);
    const double fx = std::fmod(x, kBay), fy = std::fmod(y, kStorey);
    float n = WallNoise(x, y, kFacadeW, kFacadeH, 23);
    Rgba wall = Rgba{0.90f, 0.85f, 0.78f};
    wall = Scale(wall, 1 + 0.12f * n + 0.05f * (Grain(x / kFacadeW, y / kFacadeH, 224, 5) - 0.5f));
    if (fy < 0.12) return Scale(wall, 0.8f); // a string course at each storey
    const double wx0 = 1.1, wx1 = 2.4, wy0 = 1.0, wy1 = 2.75;
    if (In(fx, fy, wx0 - 0.12, wy0 - 0.12, wx1 + 0.12, wy0)) return Grey(0.93f); // the sill
    if (In(fx, fy, wx0 - 0.12, wy0 - 0.24, wx1 + 0.12, wy0 - 0.12)) return Scale(wall, 0.72f);
    if (In(fx, fy, wx0 - 0.05, wy1, wx1 + 0.05, wy1 + 0.22)) return Scale(wall, 0.86f); // the lintel
    if (!In(fx, fy, wx0, wy0, wx1, wy1)) return wall;
    if (fx < wx0 + 0.07 || fx >= wx1 - 0.07 || fy >= wy1 - 0.07 || std::abs(fx - (wx0 + wx1) / 2) < 0.035)
        return Rgba{0.92f, 0.92f, 0.9f};
    if (fy >= wy1 - 0.14) return Scale(kGlassLow, 0.6f); // the reveal's shade at the top
    const uint32_t id = uint32_t(100 + floor_ * 4 + bay);
    return Glass(fx - wx0, fy - wy0, wx1 - wx0, wy1 - wy0, id, Lit(id));
}

Rgba FacadeTower(double x, double y) { // narrow vertical windows between stone piers
    const int floor_ = int(y / kStorey);
    const double fy = std::fmod(y, kStorey), px = std::fmod(x, 1.4);
    const float n = WallNoise(x, y, kFacadeW, kFacadeH, 25);
    if (px < 0.42) return Grey(0.80f + 0.08f * n + (px < 0.05 ? 0.06f : 0.0f));
    if (fy < 0.35 || fy >= 3.3) return Rgba{0.30f, 0.33f, 0.38f}; // dark spandrel glass
    if (px < 0.48 || px >= 1.34) return kFrame;
    const uint32_t id = uint32_t(200 + floor_ * 5 + int(x / 1.4));
    Rgba c = Glass(px - 0.48, fy - 0.35, 0.86, 2.95, id, Lit(id));
    return c.a > 0 ? c : Rgba{c.r * 0.8f, c.g * 0.85f, c.b * 0.95f, 0};
}

Rgba FacadePanels(double x, double y) { // precast concrete panels, one window each, streaked
    const int floor_ = int(y / kStorey), bay = int(x / kBay);
    const double fx = std::fmod(x, kBay), fy = std::fmod(y, kStorey);
    const float n = WallNoise(x, y, kFacadeW, kFacadeH, 27);
    const float tone = 0.76f + 0.06f * Rand(bay, floor_, 41);
    Rgba wall = Grey(tone + 0.12f * n);
    wall.b += 0.015f;
    if (fx < 0.05 || fy < 0.05) return Grey(0.42f); // the joints
    const double wx0 = 0.7, wx1 = 2.8, wy0 = 1.05, wy1 = 2.65;
    // Rain streaks below the window.
    if (fx > wx0 + 0.1 && fx < wx1 - 0.1 && fy < wy0) {
        const float streak = Fbm(x / kFacadeW, y / kFacadeH * 0.25, 28, 2, 29);
        wall = Scale(wall, 1 - 0.16f * Smooth(0.45f, 0.75f, streak) * float(fy / wy0));
    }
    if (!In(fx, fy, wx0, wy0, wx1, wy1)) return wall;
    if (fx < wx0 + 0.1 || fx >= wx1 - 0.1 || fy < wy0 + 0.1 || fy >= wy1 - 0.1) return Grey(0.62f);
    const uint32_t id = uint32_t(300 + floor_ * 4 + bay);
    return Glass(fx - wx0 - 0.1, fy - wy0 - 0.1, 1.9, 1.4, id, Lit(id));
}

// Roof cells: 8 x 8 m seen from above.
Rgba RoofGravel(double x, double y) { // gravel with a plant box, a hatch and vent pipes
    const double u = x / 8, v = y / 8;
    float g = 0.55f + 0.14f * (Grain(u, v, 180, 51) - 0.5f) + 0.10f * (Fbm(u, v, 4, 3, 52) - 0.5f);
    Rgba c = Grey(g);
    c.r += 0.01f;
    // The plant box: a louvred housing with a fan, its shadow to one side.
    if (In(x, y, 1.2, 4.6, 4.4, 6.8)) {
        if (In(x, y, 2.1, 5.0, 3.5, 6.4)) {
            const double r = std::hypot(x - 2.8, y - 5.7);
            if (r < 0.6) return std::fmod(std::atan2(y - 5.7, x - 2.8) + 7, 0.9) < 0.3 ? Grey(0.7f) : Grey(0.16f);
        }
        return Grey(std::fmod(x, 0.25) < 0.04 ? 0.6f : 0.76f);
    }
    if (In(x, y, 1.4, 4.3, 4.6, 4.6) || In(x, y, 4.4, 4.3, 4.7, 6.6)) return Scale(c, 0.55f);
    if (In(x, y, 5.6, 1.2, 6.8, 2.4)) // the hatch
        return Grey((x < 5.7 || x >= 6.7 || y < 1.3 || y >= 2.3) ? 0.35f : 0.62f);
    for (auto [px, py] : {std::pair{6.5, 6.2}, std::pair{0.9, 1.6}, std::pair{3.2, 2.4}}) {
        const double r = std::hypot(x - px, y - py);
        if (r < 0.22) return Grey(r < 0.13 ? 0.12f : 0.68f);
        if (r < 0.34 && x > px && y < py) return Scale(c, 0.6f);
    }
    return c;
}

Rgba RoofMembrane(double x, double y) { // dark membrane in welded strips, skylights and a drain
    const double u = x / 8, v = y / 8;
    float g = 0.36f + 0.06f * (Fbm(u, v, 5, 3, 61) - 0.5f) + 0.03f * (Grain(u, v, 224, 62) - 0.5f);
    if (std::fmod(x, 1.0) < 0.05) g += 0.07f;
    if (Fbm(u, v, 3, 2, 63) > 0.68f) g += 0.05f; // patched
    Rgba c = Grey(g);
    for (double sx : {2.0, 5.0}) {
        if (In(x, y, sx, 3.0, sx + 1.4, 5.4)) {
            if (x < sx + 0.1 || x >= sx + 1.3 || y < 3.1 || y >= 5.3) return Grey(0.72f);
            Rgba gl = Mix(kGlassLow, kGlassHigh, float((y - 3) / 2.4) * 0.5f);
            gl.a = Lit(uint32_t(400 + int(sx))) ? 0.6f : 0;
            return gl;
        }
        if (In(x, y, sx + 1.4, 2.8, sx + 1.6, 5.2)) return Scale(c, 0.6f);
    }
    if (std::hypot(x - 6.8, y - 1.0) < 0.2) return Grey(0.15f);
    return c;
}

Rgba Concrete(double x, double y) { // 4 x 4 m of cast concrete: formwork joints and tie holes
    const double u = x / 4, v = y / 4;
    float g = 0.74f + 0.12f * (Fbm(u, v, 4, 4, 71) - 0.5f) + 0.04f * (Grain(u, v, 224, 72) - 0.5f);
    const double jx = std::fmod(x, 2.0), jy = std::fmod(y, 1.0);
    if (jx < 0.025 || jy < 0.025) g *= 0.72f;
    const double tx = std::fmod(x + 0.25, 0.5), ty = std::fmod(y + 0.5, 1.0);
    if (std::hypot(tx - 0.25, ty - 0.5) < 0.025) g *= 0.5f;
    return Grey(g);
}

Rgba MetalPanels(double x, double y) { // 4 x 4 m of 1 x 2 m sheets with screws, brushed, grimy below
    const int px = int(x), py = int(y / 2);
    const double fx = std::fmod(x, 1.0), fy = std::fmod(y, 2.0);
    const double u = x / 4, v = y / 4;
    float g = 0.66f + 0.05f * (Rand(px, py, 81) - 0.5f) + 0.05f * (Noise(u * 48, v * 4, 48, 82) - 0.5f) +
              0.03f * (Grain(u, v, 224, 83) - 0.5f);
    g -= 0.10f * float(1 - fy / 2) * Fbm(u, v, 4, 3, 84); // grime towards each sheet's foot
    if (fx < 0.03 || fy < 0.03) return Grey(0.3f);
    if (fx < 0.055 || fy < 0.055) g += 0.1f;
    for (double sx : {0.08, 0.92})
        for (double sy : {0.08, 1.0, 1.92})
            if (std::hypot(fx - sx, fy - sy) < 0.025) return Grey(0.85f);
    Rgba c = Grey(g);
    c.b += 0.02f;
    return c;
}

// --------------------------------------------------------------------------- street pieces

// Asphalt over a cell of `mw` x `mh` metres: dark, with aggregate, cracks and worn wheel tracks.
Rgba Asphalt(double x, double y, double mw, double mh, uint32_t seed) {
    const double u = x / mw, v = y / mh;
    float g = 0.30f + 0.07f * (Fbm(u, v, 6, 4, seed) - 0.5f);
    const float grain = Grain(u, v, 480, seed + 1);
    g += 0.07f * (grain - 0.5f);
    if (grain > 0.97f) g += 0.12f; // light stones in the mix
    const float crack = std::abs(Fbm(u, v, 3, 5, seed + 2) - 0.5f); // thin, sealed cracks
    if (crack < 0.0025f) g *= 0.78f;
    return Grey(g);
}

// Worn road paint: `a` is how much of it shows.
Rgba Paint(Rgba under, Rgba paint, double x, double y, uint32_t seed) {
    const float wear = 0.72f + 0.28f * Smooth(0.3f, 0.6f, Fbm(x / 18, y / 18, 12, 3, seed));
    return Mix(under, paint, wear);
}

const Rgba kWhitePaint{0.86f, 0.86f, 0.82f}, kYellowPaint{0.88f, 0.68f, 0.18f};

// The road: 18 m from kerb to kerb (x), 18 m along (y); four lanes, dashed lane
// lines, a double yellow line in the middle, solid edge lines and gutters.
Rgba Road(double x, double y) {
    Rgba c = Asphalt(x, y, 18, 18, 101);
    const double d = std::abs(x - 9);
    for (double track : {2.6, 4.4, 6.6})
        if (std::abs(d - track) < 0.45) c = Scale(c, 0.92f); // wheel tracks, polished darker
    if (d > 8.6) return Grey(0.52f + 0.06f * (Fbm(x / 18, y / 18, 16, 2, 102) - 0.5f)); // the gutter
    if (d > 8.15 && d < 8.3) return Paint(c, kWhitePaint, x, y, 103);
    if (std::abs(d - 4.45) < 0.075 && std::fmod(y, 9.0) < 3.0) return Paint(c, kWhitePaint, x, y, 104);
    if (std::abs(d - 0.15) < 0.07) return Paint(c, kYellowPaint, x, y, 105);
    return c;
}

// The junction: 18 x 18 m of asphalt with a zebra crossing along each edge.
Rgba Junction(double x, double y) {
    Rgba c = Asphalt(x, y, 18, 18, 111);
    const bool ns = y < 3.6 || y >= 14.4, ew = x < 3.6 || x >= 14.4;
    if (ns == ew) return c; // the middle, and the corners where two crossings would meet
    const double band = ns ? std::min(y, 18 - y) : std::min(x, 18 - x);
    const double along = ns ? x : y;
    if (band > 0.6 && band < 3.4 && along > 1.0 && along < 17.0 && std::fmod(along - 1.0, 1.0) < 0.5)
        return Paint(c, kWhitePaint, x, y, 112);
    return c;
}

Rgba Pavement(double x, double y) { // 4 x 4 m of 1 m slabs
    const int sx = int(x), sy = int(y);
    const double fx = std::fmod(x, 1.0), fy = std::fmod(y, 1.0);
    const double u = x / 4, v = y / 4;
    float g = 0.70f + 0.07f * (Rand(sx, sy, 121) - 0.5f) + 0.06f * (Grain(u, v, 224, 122) - 0.5f) +
              0.08f * (Fbm(u, v, 4, 3, 123) - 0.5f);
    if (fx < 0.02 || fy < 0.02) return Grey(0.34f);
    if (fx < 0.04 || fy < 0.04) g *= 0.9f;
    if (fx > 0.96 || fy > 0.96) g *= 1.05f;
    Rgba c = Grey(g);
    c.r += 0.02f, c.g += 0.01f;
    return c;
}

Rgba Kerb(double x, double y) { // 2 x 2 m of granite kerb stones, 1 m long
    const double u = x / 2, v = y / 2;
    float g = 0.72f + 0.12f * (Grain(u, v, 224, 131) - 0.5f) + 0.06f * (Fbm(u, v, 4, 3, 132) - 0.5f);
    if (Grain(u, v, 224, 133) > 0.93f) g -= 0.22f; // dark mica
    if (std::fmod(x, 1.0) < 0.012 || std::fmod(y, 1.0) < 0.012) g = 0.3f;
    return Grey(g);
}

Rgba Plaza(double x, double y) { // 8 x 8 m of 2 m paving slabs in staggered rows
    const int row = int(y / 2);
    const double sx = x + (row % 2) * 1.0;
    const int col = int(sx / 2);
    const double fx = std::fmod(sx, 2.0), fy = std::fmod(y, 2.0);
    const double u = x / 8, v = y / 8;
    float g = 0.68f + 0.08f * (Rand(Wrap(col, 4), row, 141) - 0.5f) + 0.10f * (Fbm(u, v, 4, 4, 142) - 0.5f) +
              0.05f * (Grain(u, v, 224, 143) - 0.5f);
    if (fx < 0.03 || fy < 0.03) return Grey(0.36f);
    return Grey(g);
}

// --------------------------------------------------------------------------- terrain detail

// Mid-grey detail (the terrain shader multiplies it over the colour map at 2x).
Image TerrainDetail(bool snow) {
    const int n = 512;
    Image im(n, n, 3);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double u = (i + 0.5) / n, v = 1 - (j + 0.5) / n;
            const float grain = Grain(u, v, n, snow ? 202 : 201) - 0.5f;
            float level, steep;
            if (!snow) { // wind ripples over soft lumps; rock with cracks and flakes
                const double w = 2 * M_PI * (12 * u + 8 * v) + 1.6 * std::sin(2 * M_PI * (2 * v + u)) +
                                 0.9 * std::sin(2 * M_PI * 3 * (u - v));
                const float ripple = float(std::sin(w));
                level = 0.5f + 0.055f * ripple * ripple * (ripple > 0 ? 1 : -0.6f) + 0.07f * grain +
                        0.08f * (Fbm(u, v, 4, 3, 203) - 0.5f);
                const float crack = std::abs(Fbm(u, v, 5, 4, 204) - 0.5f);
                steep = 0.5f + 0.22f * (Fbm(u, v, 8, 4, 205) - 0.5f) + 0.06f * grain - 0.2f * (crack < 0.012f);
            } else { // soft drifts, fine crystals, sparkling grains; icy rock
                level = 0.5f + 0.06f * (Fbm(u, v, 3, 3, 206) - 0.5f) + 0.035f * grain;
                const float spark = Rand(i, j, 207);
                if (spark > 0.994f) level = 0.8f + (spark - 0.994f) * 30;
                const float crack = std::abs(Fbm(u, v, 5, 4, 208) - 0.5f);
                steep = 0.47f + 0.2f * (Fbm(u, v, 8, 4, 209) - 0.5f) + 0.05f * grain - 0.15f * (crack < 0.012f);
            }
            im.Set(i, j, {level, steep, level, 1});
        }
    return im;
}

// --------------------------------------------------------------------------- materials

std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}
std::string Vec(std::initializer_list<double> vs) {
    std::string s = "[";
    for (double v : vs) s += (s.size() > 1 ? ", " : "") + Num(v);
    return s + "]";
}
std::string RectText(const CellRect& r) { return Vec({r.u, r.v, r.w, r.h}); }

struct BoxMaterial {
    std::string name, comment, texture;
    CellRect side, top;
    double sideW, sideH, topW, topH; // metres a cell covers
    int sideStyles = 1, topStyles = 1, rows = 1;
    double step = 0;                 // uv between styles
    double gloss = 0.2;
    Rgba emission{0, 0, 0, 0};       // alpha 0: none
};

bool WriteMaterial(const std::string& root, const BoxMaterial& m) {
    std::string t = "{\n  \"generated\": \"tools/make_textures.cpp: edit the tool, not this file\",\n";
    t += "  \"comment\": \"" + m.comment + "\",\n";
    t += "  \"shader\": \"Standard\",\n  \"texture\": \"" + m.texture + "\",\n";
    t += "  \"glossiness\": " + Num(m.gloss) + ",\n";
    const bool glow = m.emission.a > 0;
    if (glow) t += "  \"emission\": " + Vec({m.emission.r, m.emission.g, m.emission.b}) + ",\n";
    t += std::string("  \"keywords\": [\"_BOXMAP\"") + (glow ? ", \"_EMISSION\"" : "") + "],\n";
    t += "  \"properties\": {\n";
    t += "    \"_BoxSideRect\": " + RectText(m.side) + ",\n";
    t += "    \"_BoxTopRect\": " + RectText(m.top) + ",\n";
    t += "    \"_BoxTiling\": " + Vec({1 / m.sideW, 1 / m.sideH, 1 / m.topW, 1 / m.topH}) + ",\n";
    t += "    \"_BoxLayout\": " + Vec({double(m.sideStyles), double(m.topStyles), double(m.rows), m.step}) + "\n";
    t += "  }\n}\n";
    return Put(root, "materials/" + m.name + ".json", t);
}

} // namespace

int main(int argc, char** argv) {
    const int arg = g_out.TakeCheck(argc, argv);
    const std::string root = arg < argc ? argv[arg] : "assets";
    bool ok = true;
    const double pitch = 256.0 / 1024.0; // the uv step between cells side by side

    // Buildings: four facade styles (256 x 512 cells) over two roofs, concrete and metal (256 x 256).
    Image b(1024, 1024, 4);
    CellRect facade = Cell(b, 0, 0, 256, 512, kFacadeW, kFacadeH, FacadeOffice);
    Cell(b, 256, 0, 256, 512, kFacadeW, kFacadeH, FacadeHouse);
    Cell(b, 512, 0, 256, 512, kFacadeW, kFacadeH, FacadeTower);
    Cell(b, 768, 0, 256, 512, kFacadeW, kFacadeH, FacadePanels);
    CellRect gravel = Cell(b, 0, 512, 256, 256, 8, 8, RoofGravel);
    CellRect membrane = Cell(b, 256, 512, 256, 256, 8, 8, RoofMembrane);
    CellRect concrete = Cell(b, 512, 512, 256, 256, 4, 4, Concrete);
    CellRect metal = Cell(b, 768, 512, 256, 256, 4, 4, MetalPanels);
    // The last row: more concrete and metal, so mip levels below the gutter stay alike.
    Cell(b, 0, 768, 256, 256, 4, 4, Concrete);
    Cell(b, 256, 768, 256, 256, 4, 4, MetalPanels);
    Cell(b, 512, 768, 256, 256, 8, 8, RoofGravel);
    Cell(b, 768, 768, 256, 256, 8, 8, RoofMembrane);
    ok &= WritePng(root, "textures/buildings.png", b);

    // Streets: the road and the junction (512 x 512), pavement, kerb, plaza paving (256 x 256).
    Image s(1024, 1024, 3);
    CellRect road = Cell(s, 0, 0, 512, 512, 18, 18, Road);
    CellRect junction = Cell(s, 512, 0, 512, 512, 18, 18, Junction);
    CellRect pavement = Cell(s, 0, 512, 256, 256, 4, 4, Pavement);
    CellRect kerb = Cell(s, 256, 512, 256, 256, 2, 2, Kerb);
    CellRect plaza = Cell(s, 512, 512, 256, 256, 8, 8, Plaza);
    Cell(s, 768, 512, 256, 256, 4, 4, Pavement);
    Cell(s, 0, 768, 512, 256, 18, 9, [](double x, double y) { return Asphalt(x, y, 18, 9, 151); });
    Cell(s, 512, 768, 256, 256, 8, 8, Plaza);
    Cell(s, 768, 768, 256, 256, 2, 2, Kerb);
    ok &= WritePng(root, "textures/streets.png", s);

    ok &= WritePng(root, "terrain/sand_detail.png", TerrainDetail(false));
    ok &= WritePng(root, "terrain/snow_detail.png", TerrainDetail(true));

    const std::string bt = "textures/buildings.png", st = "textures/streets.png";
    BoxMaterial facadeDay{"facade", "City buildings: four facade styles with window grids in storeys of 3.5 m, a "
                          "membrane roof; the renderer's colour tints the walls",
                          bt, facade, membrane, kFacadeW, kFacadeH, 8, 8, 4, 1, 4, pitch, 0.3};
    BoxMaterial facadeNight = facadeDay;
    facadeNight.name = "facade_night";
    facadeNight.comment = "The facades at night: the windows the atlas marks are lit";
    facadeNight.emission = {1.0f, 0.80f, 0.50f, 1};
    const BoxMaterial mats[] = {
        facadeDay,
        facadeNight,
        {"roof", "Roof structures: concrete sides, gravel tops with plant boxes, hatches and vents", bt, concrete,
         gravel, 4, 4, 8, 8, 1, 1, 4, pitch, 0.1},
        {"concrete", "Cast concrete with formwork joints", bt, concrete, concrete, 4, 4, 4, 4, 1, 1, 4, pitch, 0.1},
        {"metal", "Metal sheets with screws", bt, metal, metal, 4, 4, 4, 4, 1, 1, 2, pitch, 0.45},
        {"road", "Asphalt road 18 m wide with lane markings (a box 18 m across, its length along local z)", st, road,
         road, 18, 18, 18, 18, 1, 1, 1, pitch, 0.15},
        {"junction", "Asphalt junction 18 x 18 m with a zebra crossing along each edge", st, junction, junction, 18,
         18, 18, 18, 1, 1, 1, pitch, 0.15},
        {"pavement", "Pavement slabs on top, kerb stones along the sides", st, kerb, pavement, 2, 2, 4, 4, 1, 1, 1,
         pitch, 0.1},
        {"plaza", "Paving of 2 m slabs for open ground", st, plaza, plaza, 8, 8, 8, 8, 1, 1, 1, pitch, 0.1},
    };
    for (const BoxMaterial& m : mats) ok &= WriteMaterial(root, m);

    return g_out.Finish(ok);
}
