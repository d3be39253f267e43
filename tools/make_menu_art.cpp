// Writes the menu art of the front end: the menu background (PNG) and the
// opening splash and consent pictures (JPG, under the "consent/" folder that
// the stored GameId names). Plain generated shapes and text, no source art.
//
// Build and run from the project root:
//   g++ -std=c++20 -O2 tools/make_menu_art.cpp -lstb -o /tmp/make_menu_art && /tmp/make_menu_art assets
// With --check first (/tmp/make_menu_art --check assets) it writes nothing and fails, naming the
// first file, when a picture on disk differs from what it would write; the build has it as the
// make_menu_art target and CTest runs that check.
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include "generated_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Rgb {
    float r, g, b;
};

struct Canvas {
    int w, h;
    std::vector<float> px; // rgb
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_ * 3, 0) {}
    void Blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        float* p = &px[(size_t(y) * w + x) * 3];
        p[0] += (c.r - p[0]) * a;
        p[1] += (c.g - p[1]) * a;
        p[2] += (c.b - p[2]) * a;
    }
    std::vector<unsigned char> Bytes() const {
        std::vector<unsigned char> out(px.size());
        for (size_t i = 0; i < px.size(); ++i) out[i] = (unsigned char)std::clamp(int(px[i] * 255 + 0.5f), 0, 255);
        return out;
    }
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void Gradient(Canvas& c, Rgb top, Rgb bottom) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            float t = float(y) / float(c.h - 1);
            Rgb col = Mix(top, bottom, t);
            // Vignette toward the corners.
            float dx = (x - c.w * 0.5f) / (c.w * 0.5f), dy = (y - c.h * 0.5f) / (c.h * 0.5f);
            float v = std::clamp(1.0f - 0.35f * (dx * dx + dy * dy), 0.0f, 1.0f);
            c.Blend(x, y, {col.r * v, col.g * v, col.b * v}, 1);
        }
}

void Stripes(Canvas& c, Rgb col, float alpha, int spacing, int width) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (((x + y) % spacing) < width) c.Blend(x, y, col, alpha);
}

void Rect(Canvas& c, int x0, int y0, int x1, int y1, Rgb col, float a = 1) {
    for (int y = std::max(0, y0); y < std::min(c.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(c.w, x1); ++x) c.Blend(x, y, col, a);
}

void Disc(Canvas& c, float cx, float cy, float r, Rgb col, float a = 1) {
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
            float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            c.Blend(x, y, col, a * std::clamp(r - d + 0.5f, 0.0f, 1.0f));
        }
}

struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;
    explicit Font(const char* path) {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
        ok = !data.empty() && stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0));
    }
    float Width(const std::string& s, float px) const {
        float scale = stbtt_ScaleForPixelHeight(&info, px), w = 0;
        for (char ch : s) {
            int adv, lsb;
            stbtt_GetCodepointHMetrics(&info, ch, &adv, &lsb);
            w += adv * scale;
        }
        return w;
    }
    // Draws `s` centred on cx with its baseline at `baseline`.
    void Draw(Canvas& c, const std::string& s, float px, float cx, float baseline, Rgb col) const {
        if (!ok) return;
        float scale = stbtt_ScaleForPixelHeight(&info, px);
        float x = cx - Width(s, px) * 0.5f;
        for (char ch : s) {
            int w, h, xo, yo;
            unsigned char* bmp = stbtt_GetCodepointBitmap(&info, scale, scale, ch, &w, &h, &xo, &yo);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) c.Blend(int(x) + xo + i, int(baseline) + yo + j, col, bmp[j * w + i] / 255.0f);
            stbtt_FreeBitmap(bmp, nullptr);
            int adv, lsb;
            stbtt_GetCodepointHMetrics(&info, ch, &adv, &lsb);
            x += adv * scale;
        }
    }
};

// A blocky robot standing at (cx, feet), `s` pixels per unit.
void Robot(Canvas& c, float cx, float feet, float s, Rgb body, Rgb glow) {
    auto R = [&](float x0, float y0, float x1, float y1, Rgb col) {
        Rect(c, int(cx + x0 * s), int(feet - y1 * s), int(cx + x1 * s), int(feet - y0 * s), col);
    };
    Rgb dark = Mix(body, {0, 0, 0}, 0.45f);
    R(-1.1f, 0, -0.35f, 2.2f, dark);   // legs
    R(0.35f, 0, 1.1f, 2.2f, dark);
    R(-1.6f, 2.0f, 1.6f, 4.6f, body);  // torso
    R(-2.4f, 2.2f, -1.7f, 4.4f, dark); // arms
    R(1.7f, 2.2f, 2.4f, 4.4f, dark);
    R(1.6f, 4.2f, 3.6f, 5.0f, Mix(body, {1, 1, 1}, 0.3f)); // hammer head
    R(2.3f, 2.0f, 2.6f, 4.4f, {0.3f, 0.3f, 0.32f});        // hammer handle
    R(-0.9f, 4.7f, 0.9f, 5.9f, body);  // head
    R(-0.6f, 5.15f, 0.6f, 5.45f, glow); // visor
    Disc(c, cx, feet - 3.3f * s, 0.45f * s, glow);
}

GeneratedOutput g_out{"tools/make_menu_art.cpp"};

// Writes the encoded picture, or with --check compares it with the file there.
bool Put(const std::string& path, const std::string& bytes, bool encoded) {
    if (!encoded) {
        std::fprintf(stderr, "FAILED to encode %s\n", path.c_str());
        return false;
    }
    return g_out.Put(path, bytes);
}

bool WriteJpg(const std::string& path, const Canvas& c) {
    auto b = c.Bytes();
    std::string bytes;
    bool encoded = stbi_write_jpg_to_func(GeneratedOutput::Append, &bytes, c.w, c.h, 3, b.data(), 88) != 0;
    return Put(path, bytes, encoded);
}

bool WritePng(const std::string& path, const Canvas& c) {
    auto b = c.Bytes();
    std::string bytes;
    bool encoded = stbi_write_png_to_func(GeneratedOutput::Append, &bytes, c.w, c.h, 3, b.data(), c.w * 3) != 0;
    return Put(path, bytes, encoded);
}

} // namespace

int main(int argc, char** argv) {
    const int arg = g_out.TakeCheck(argc, argv);
    std::string root = arg < argc ? argv[arg] : "assets";
    Font bold("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    Font regular("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!bold.ok || !regular.ok) std::fprintf(stderr, "fonts not found: pictures without text\n");
    const Rgb gold{1, 0.8f, 0.2f}, white{1, 1, 1}, steel{0.36f, 0.42f, 0.51f};
    bool ok = true;

    {   // Menu background: deep blue gradient, faint diagonal stripes, a floor glow.
        Canvas c(640, 360);
        Gradient(c, {0.07f, 0.11f, 0.2f}, {0.02f, 0.03f, 0.06f});
        Stripes(c, {0.25f, 0.4f, 0.7f}, 0.06f, 28, 6);
        for (int y = 250; y < 360; ++y) Rect(c, 0, y, 640, y + 1, {0.15f, 0.3f, 0.6f}, 0.12f * (y - 250) / 110.0f);
        ok &= WritePng(root + "/ui/menu_bg.png", c);
    }
    {   // Opening splash: the title over a line of robots.
        Canvas c(1280, 720);
        Gradient(c, {0.1f, 0.16f, 0.3f}, {0.02f, 0.02f, 0.05f});
        Stripes(c, {0.3f, 0.45f, 0.8f}, 0.05f, 40, 8);
        Disc(c, 640, 760, 520, {0.95f, 0.45f, 0.12f}, 0.25f);
        Robot(c, 360, 640, 38, {0.18f, 0.5f, 0.88f}, gold);
        Robot(c, 640, 660, 46, {0.94f, 0.54f, 0.14f}, {0.6f, 1, 1});
        Robot(c, 920, 640, 38, {0.18f, 0.75f, 0.36f}, gold);
        bold.Draw(c, "IRONCLASH", 150, 640, 210, gold);
        regular.Draw(c, "ROBOTS  -  HAMMERS  -  TORNADOES", 34, 640, 270, white);
        ok &= WriteJpg(root + "/consent/UserSplash.jpg", c);
    }
    for (int n = 1; n <= 2; ++n) {  // Consent pictures: a shield with a tick (ticked) or an open box.
        Canvas c(300, 300);
        Gradient(c, {0.15f, 0.22f, 0.36f}, {0.08f, 0.12f, 0.2f});
        Rect(c, 80, 60, 220, 190, n == 2 ? Rgb{0.18f, 0.75f, 0.36f} : steel);
        for (int y = 190; y < 240; ++y) {
            int half = int(70 * (240 - y) / 50.0f);
            Rect(c, 150 - half, y, 150 + half, y + 1, n == 2 ? Rgb{0.18f, 0.75f, 0.36f} : steel);
        }
        if (n == 2) {
            for (int i = 0; i < 40; ++i) Disc(c, 105 + i, 130 + i, 9, white);
            for (int i = 0; i < 70; ++i) Disc(c, 145 + i, 170 - i * 1.2f, 9, white);
        } else {
            Rect(c, 110, 90, 190, 170, white);
            Rect(c, 120, 100, 180, 160, steel);
        }
        bold.Draw(c, n == 2 ? "THANK YOU" : "YOUR CHOICE", 30, 150, 285, white);
        ok &= WriteJpg(root + "/consent/ConsentS" + std::to_string(n) + ".jpg", c);
    }
    return g_out.Finish(ok);
}
