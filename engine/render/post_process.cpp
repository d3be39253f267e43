/*
 * Turns the linear scene image into display output through full-screen passes. SceneTarget hands
 * out the image that is drawn into; Resolve then reads it, lets Bloom build a small glow texture
 * from it, tone maps both together and, if asked, smooths the result on its way to the output. Get
 * compiles a program at its first use and Pass issues the draw; both work on the state held in
 * Impl. Init must succeed in getting a context before the other calls do anything, and a stored
 * context generation keeps GL names from being used in a context they don't belong to.
 */
#include "engine/render/post_process.h"

#include "engine/core/log.h"
#include "engine/render/gl_util.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace ic {

namespace {

// Within GLES 3.0 (see gl_util.h). One triangle over the whole target.
constexpr const char* kPostVertex = R"GLSL(
out vec2 v_UV;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_UV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)GLSL";

// Bright pass: four bilinear taps cover the 4 × 4 source pixels of each
// quarter-size pixel; each keeps what lies above the threshold (a soft knee
// below it), capped so that a single hot pixel cannot flash.
constexpr const char* kBrightFragment = R"GLSL(
in vec2 v_UV;
uniform sampler2D u_Source;
uniform vec2 u_Texel;
uniform vec2 u_Threshold; // x threshold, y knee
uniform float u_Exposure;
layout(location = 0) out vec4 o_Color;
vec3 Bright(vec3 c) {
    c = min(c * u_Exposure, vec3(16.0));
    float l = max(c.r, max(c.g, c.b));
    float k = u_Threshold.y;
    float s = clamp(l - u_Threshold.x + k, 0.0, 2.0 * k);
    s = s * s / (4.0 * k + 1e-4);
    return c * (max(s, l - u_Threshold.x) / max(l, 1e-4));
}
void main() {
    vec3 c = Bright(texture(u_Source, v_UV + u_Texel * vec2(-1.0, -1.0)).rgb);
    c += Bright(texture(u_Source, v_UV + u_Texel * vec2(1.0, -1.0)).rgb);
    c += Bright(texture(u_Source, v_UV + u_Texel * vec2(-1.0, 1.0)).rgb);
    c += Bright(texture(u_Source, v_UV + u_Texel * vec2(1.0, 1.0)).rgb);
    o_Color = vec4(c * 0.25, 1.0);
}
)GLSL";

// Blur step, down (a 4 × 4 box from four bilinear taps) or up (a tent over
// the smaller level, added onto the larger one by blending).
constexpr const char* kBlurFragment = R"GLSL(
in vec2 v_UV;
uniform sampler2D u_Source;
uniform vec2 u_Texel;
uniform float u_Scale;
layout(location = 0) out vec4 o_Color;
void main() {
    vec3 c = texture(u_Source, v_UV + u_Texel * vec2(-1.0, -1.0)).rgb;
    c += texture(u_Source, v_UV + u_Texel * vec2(1.0, -1.0)).rgb;
    c += texture(u_Source, v_UV + u_Texel * vec2(-1.0, 1.0)).rgb;
    c += texture(u_Source, v_UV + u_Texel * vec2(1.0, 1.0)).rgb;
    o_Color = vec4(c * (0.25 * u_Scale), 1.0);
}
)GLSL";

// Tone map: exposure, then a filmic curve (a toe that deepens the shadows, a
// shoulder that rolls highlights off towards white) whose rational form
// already includes the display's encoding (about sRGB). IC_BLOOM adds the
// glow first; IC_LUMA keeps the display luma in alpha for FXAA.
constexpr const char* kToneMapFragment = R"GLSL(
in vec2 v_UV;
uniform sampler2D u_Scene;
uniform sampler2D u_Bloom;
uniform float u_Exposure;
uniform float u_BloomIntensity;
layout(location = 0) out vec4 o_Color;
// The filmic curve with the display encoding folded in (no power function:
// a software rasteriser pays dearly for one per pixel).
vec3 FilmicToDisplay(vec3 x) {
    x = max(x - 0.004, vec3(0.0));
    return (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
}
void main() {
#if IC_EXACT
    vec3 c = texelFetch(u_Scene, ivec2(gl_FragCoord.xy), 0).rgb * u_Exposure; // one scene pixel per output pixel
#else
    vec3 c = texture(u_Scene, v_UV).rgb * u_Exposure;
#endif
#if IC_BLOOM
    c += texture(u_Bloom, v_UV).rgb * u_BloomIntensity;
#endif
    c = FilmicToDisplay(c);
#if IC_LUMA
    o_Color = vec4(c, dot(c, vec3(0.299, 0.587, 0.114)));
#else
    o_Color = vec4(c, 1.0);
#endif
}
)GLSL";

// FXAA, in its lean form: where the luma of the four diagonal neighbours
// spans more than a little, the pixel becomes the mean of two taps along the
// edge (its direction from the luma gradient). No branch: a software
// rasteriser would run both sides anyway.
constexpr const char* kFxaaFragment = R"GLSL(
in vec2 v_UV;
uniform sampler2D u_Image;
uniform vec2 u_Texel;
layout(location = 0) out vec4 o_Color;
void main() {
    // The pixel and its diagonal neighbours unfiltered (one texel each).
    ivec2 size = textureSize(u_Image, 0);
    ivec2 c = clamp(ivec2(v_UV * vec2(size)), ivec2(1), size - 2);
    vec4 m = texelFetch(u_Image, c, 0);
    float nw = texelFetch(u_Image, c + ivec2(-1, 1), 0).a;
    float ne = texelFetch(u_Image, c + ivec2(1, 1), 0).a;
    float sw = texelFetch(u_Image, c + ivec2(-1, -1), 0).a;
    float se = texelFetch(u_Image, c + ivec2(1, -1), 0).a;
    float lo = min(m.a, min(min(nw, ne), min(sw, se)));
    float hi = max(m.a, max(max(nw, ne), max(sw, se)));
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * u_Texel;
    vec2 uv = (vec2(c) + 0.5) * u_Texel;
    vec3 a = 0.5 * (texture(u_Image, uv - dir * (1.0 / 6.0)).rgb + texture(u_Image, uv + dir * (1.0 / 6.0)).rgb);
    float edge = step(max(0.05, hi * 0.125), hi - lo);
    o_Color = vec4(mix(m.rgb, a, edge), 1.0);
}
)GLSL";

// Shrinking stops at this level, and the way back up starts from it and ends in level 0, the one
// the tone map samples.
constexpr int kBloomLevels = 3; // 1/4, 1/8 and 1/16 of the scene

// One struct serves every shader here: a uniform that a program lacks keeps location -1, which
// glUniform calls silently ignore. The flag `tried` stays set after a failed build, so a broken
// shader is not compiled again on each call.
struct Program {
    GLuint id = 0;
    GLint source = -1, texel = -1, threshold = -1, exposure = -1, scale = -1, bloom = -1, bloomIntensity = -1;
    bool tried = false;
};

} // namespace

struct PostProcess::Impl {
    bool gpu = false;
    uint32_t generation = 0;
    GLuint vao = 0;
    Program bright, blur, fxaa, toneMap[8]; // tone map: bloom × luma × exact
    RenderTarget scene, ldr;
    RenderTarget bloom[kBloomLevels];
    // Once a format has worked, later sizes use it without trying the others; Release clears the
    // flag so that a new context is probed afresh.
    bool formatChosen = false;
    TargetFormat format = TargetFormat::Rgba16F;

    // Builds the program on the first call and hands back the cached one afterwards, or null if
    // the build failed. `defines` counts only on that first call, so each Program slot must always
    // be used with the same defines.
    Program* Get(Program& p, const char* name, const char* fragment, const std::string& defines = "") {
        if (!p.tried) {
            p.tried = true;
            p.id = gl::BuildProgram(name, kPostVertex, defines + fragment);
            if (p.id) {
                auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
                // The fragment shaders name their main input u_Source, u_Scene or u_Image; each
                // has just one of these, and the first one found is kept as the source.
                p.source = u("u_Source");
                if (p.source < 0) p.source = u("u_Scene");
                if (p.source < 0) p.source = u("u_Image");
                p.texel = u("u_Texel");
                p.threshold = u("u_Threshold");
                p.exposure = u("u_Exposure");
                p.scale = u("u_Scale");
                p.bloom = u("u_Bloom");
                p.bloomIntensity = u("u_BloomIntensity");
                // glUniform1i acts on the program in use, so it must be bound here. Sampler units
                // are stored in the program and need setting only once: 0 for the source, 1 for
                // the glow.
                glUseProgram(p.id);
                glUniform1i(p.source, 0);
                if (p.bloom >= 0) glUniform1i(p.bloom, 1);
                // A first build therefore leaves no program in use: fetch all programs needed for
                // a pass before calling glUseProgram for it.
                glUseProgram(0);
            }
        }
        return p.id ? &p : nullptr;
    }

    // Draws one triangle over the target with whatever program, uniforms, textures, blending and
    // vertex array are bound; the caller sets them first. The viewport is set each time because
    // successive targets differ in size. Nothing is cleared, since the triangle covers every
    // pixel.
    void Pass(GLuint fbo, int w, int h, RenderStats* stats) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        if (stats) {
            stats->drawCalls++;
            stats->triangles += 1;
        }
    }

    // Leaves the finished glow in bloom[0]. False means that a program or target could not be
    // made, and Resolve then tone maps without glow.
    bool Bloom(const PostSettings& s, RenderStats* stats);
};

PostProcess::PostProcess() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
PostProcess::~PostProcess() { Release(); }

bool PostProcess::Init() {
    Release();
    if (!gl::HasContext()) return false;
    // The array stays empty, as the vertex shader derives its corners from gl_VertexID, but a
    // desktop core profile refuses to draw without one bound.
    glGenVertexArrays(1, &impl_->vao);
    impl_->gpu = true;
    impl_->generation = gl::Generation();
    return !gl::CheckError("PostProcess::Init");
}

// GL names are deleted only while the context that made them is current; in another context the
// same numbers could belong to other objects. The records are reset in either case, which also
// clears `tried`, so programs are built again after the next Init.
void PostProcess::Release() {
    Impl& m = *impl_;
    const bool live = m.gpu && gl::HasContext() && gl::Generation() == m.generation;
    if (live) {
        for (Program* p : {&m.bright, &m.blur, &m.fxaa})
            if (p->id) glDeleteProgram(p->id);
        for (Program& p : m.toneMap)
            if (p.id) glDeleteProgram(p.id);
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
    }
    for (Program* p : {&m.bright, &m.blur, &m.fxaa}) *p = Program{};
    for (Program& p : m.toneMap) p = Program{};
    m.scene.Release();
    m.ldr.Release();
    for (RenderTarget& b : m.bloom) b.Release();
    m.vao = 0;
    m.gpu = false;
    m.formatChosen = false;
}

// Turns false when the context is gone or has been replaced, and stays so until Init runs again.
bool PostProcess::HasGpu() const { return impl_->gpu && gl::HasContext() && gl::Generation() == impl_->generation; }

TargetFormat PostProcess::sceneFormat() const { return impl_->format; }

// The result points to a member, so PostProcess keeps ownership and the address is the same after
// a resize. Asking again for the current size returns the target as it is.
RenderTarget* PostProcess::SceneTarget(int width, int height) {
    Impl& m = *impl_;
    if (!HasGpu() || width <= 0 || height <= 0) return nullptr;
    if (m.scene.Framebuffer() && m.scene.width() == width && m.scene.height() == height) return &m.scene;
    if (!m.formatChosen) {
        // The first format the GPU draws into, from the widest range down.
        for (TargetFormat f : {TargetFormat::Rgba16F, TargetFormat::R11G11B10F, TargetFormat::Rgb10A2,
                               TargetFormat::Rgba8}) {
            // The first success settles the format. If all four fail nothing is recorded, so the
            // next call tries the whole list again.
            if (m.scene.Create(width, height, f, true, true)) {
                m.format = f;
                m.formatChosen = true;
                if (f != TargetFormat::Rgba16F)
                    Log::Warning("PostProcess: no half-float render target; the 3D image uses format " +
                                 std::to_string(int(f)) + " (less highlight range)");
                return &m.scene;
            }
        }
        Log::Error("PostProcess: no scene target of " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    // Only the settled format is tried for a new size; there is no fallback to a narrower one
    // here.
    return m.scene.Create(width, height, m.format) ? &m.scene : nullptr;
}

bool PostProcess::Impl::Bloom(const PostSettings& s, RenderStats* stats) {
    Program* br = Get(bright, "bloom bright pass", kBrightFragment);
    Program* bl = Get(blur, "bloom blur", kBlurFragment);
    if (!br || !bl) return false;
    int w = scene.width(), h = scene.height();
    for (int i = 0; i < kBloomLevels; ++i) {
        // The first level divides by 4 and the others by 2, rounding down: 1920 × 1080 gives 480 ×
        // 270, 240 × 135 and 120 × 67. The floor of 1 keeps a tiny scene from asking for an empty
        // target.
        w = std::max(1, w / (i == 0 ? 4 : 2));
        h = std::max(1, h / (i == 0 ? 4 : 2));
        // Targets are kept between calls and remade only when the size changed or none exists.
        // They share the scene's format, so the glow has the same range.
        if ((bloom[i].width() != w || bloom[i].height() != h || !bloom[i].Framebuffer()) &&
            !bloom[i].Create(w, h, format, false))
            return false;
    }
    // Down: the bright pass, then each level from the one above.
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(br->id);
    // One scene texel of offset puts each tap on a corner shared by four pixels. For the first
    // output pixel, centred at 2, the taps fall at 1 and 3 and average pixels 0-1 and 2-3.
    glUniform2f(br->texel, 1.0f / float(scene.width()), 1.0f / float(scene.height()));
    // The knee is a quarter of the threshold. With 1.6 it is 0.4: glow starts at 1.2, amounts to
    // 0.1 at 1.6 and joins the straight line (light minus threshold) at 2.0. The lower bound keeps
    // a small knee at threshold 0.
    glUniform2f(br->threshold, s.bloomThreshold, std::max(s.bloomThreshold * 0.25f, 1e-3f));
    // Exposure is applied here, so the tone map adds the glow without exposing it a second time.
    glUniform1f(br->exposure, s.exposure);
    glBindTexture(GL_TEXTURE_2D, scene.ColorTexture());
    Pass(bloom[0].Framebuffer(), bloom[0].width(), bloom[0].height(), stats);
    glUseProgram(bl->id);
    glUniform1f(bl->scale, 1.0f);
    for (int i = 1; i < kBloomLevels; ++i) {
        glUniform2f(bl->texel, 1.0f / float(bloom[i - 1].width()), 1.0f / float(bloom[i - 1].height()));
        glBindTexture(GL_TEXTURE_2D, bloom[i - 1].ColorTexture());
        Pass(bloom[i].Framebuffer(), bloom[i].width(), bloom[i].height(), stats);
    }
    // Up: each smaller level spread over the next larger one and added to it.
    glEnable(GL_BLEND);
    // Plain addition keeps what the downward passes left in the larger level; without it the
    // spread image would replace that detail.
    glBlendFunc(GL_ONE, GL_ONE);
    // Runs from the smallest level up, so level 1 already contains level 2 when it is added to
    // level 0.
    for (int i = kBloomLevels - 1; i > 0; --i) {
        glUniform2f(bl->texel, 0.5f / float(bloom[i].width()), 0.5f / float(bloom[i].height()));
        glBindTexture(GL_TEXTURE_2D, bloom[i].ColorTexture());
        Pass(bloom[i - 1].Framebuffer(), bloom[i - 1].width(), bloom[i - 1].height(), stats);
    }
    // Must be off again before the tone map, which has to replace the target's pixels and not add
    // to them.
    glDisable(GL_BLEND);
    return true;
}

// Needs a target from SceneTarget first, otherwise it returns without touching the output.
// outWidth and outHeight count only when `out` is null.
void PostProcess::Resolve(const PostSettings& s, RenderTarget* out, int outWidth, int outHeight, RenderStats* stats) {
    Impl& m = *impl_;
    if (!HasGpu() || !m.scene.Framebuffer()) return;
    const auto t0 = std::chrono::steady_clock::now();
    const GLuint outFbo = out ? out->Framebuffer() : 0;
    const int ow = out ? out->width() : outWidth, oh = out ? out->height() : outHeight;
    // State left by scene drawing could reject or mask parts of the full-screen triangle, so all
    // that matters is set here.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(m.vao);

    const bool bloom = s.bloom && s.bloomIntensity > 0 && m.Bloom(s, stats);
    bool fxaa = s.antiAliasing;
    // This image has the scene's size, not the output's; the FXAA pass does any scaling. Eight
    // bits are enough because the values are already encoded for display.
    if (fxaa && (m.ldr.width() != m.scene.width() || m.ldr.height() != m.scene.height() || !m.ldr.Framebuffer()))
        fxaa = m.ldr.Create(m.scene.width(), m.scene.height(), TargetFormat::Rgba8, false);
    Program* fx = fxaa ? m.Get(m.fxaa, "fxaa", kFxaaFragment) : nullptr;
    // If the image or the program is not available, the tone map must draw straight to the output,
    // or its result would never get there.
    fxaa = fx != nullptr;

    // Straight to an output of the scene's own size, each pixel reads its one scene pixel unfiltered.
    const bool exact = fxaa || (ow == m.scene.width() && oh == m.scene.height());
    // One bit per switch picks the program slot: bloom with FXAA gives 1 + 2 + 4 = 7, bloom alone
    // into an output of another size gives 1. FXAA implies exact, so slots 2 and 3 stay unused.
    const int variant = (bloom ? 1 : 0) | (fxaa ? 2 : 0) | (exact ? 4 : 0);
    const std::string defines = std::string("#define IC_BLOOM ") + (bloom ? "1" : "0") + "\n#define IC_LUMA " +
                                (fxaa ? "1" : "0") + "\n#define IC_EXACT " + (exact ? "1" : "0") + "\n";
    Program* tm = m.Get(m.toneMap[variant], "tone map", kToneMapFragment, defines);
    if (tm) {
        glUseProgram(tm->id);
        glUniform1f(tm->exposure, s.exposure);
        glUniform1f(tm->bloomIntensity, s.bloomIntensity);
        if (bloom) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, m.bloom[0].ColorTexture());
        }
        // Unit 0 is made active last, so this bind and the later ones reach the source sampler and
        // not the glow's.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m.scene.ColorTexture());
        if (fxaa) m.Pass(m.ldr.Framebuffer(), m.ldr.width(), m.ldr.height(), stats);
        else m.Pass(outFbo, ow, oh, stats);
        if (fxaa) {
            glUseProgram(fx->id);
            glUniform2f(fx->texel, 1.0f / float(m.ldr.width()), 1.0f / float(m.ldr.height()));
            // Replaces the scene on unit 0 with the tone-mapped image, whose alpha holds the luma
            // that FXAA compares.
            glBindTexture(GL_TEXTURE_2D, m.ldr.ColorTexture());
            m.Pass(outFbo, ow, oh, stats);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    // These are fixed values, not the ones found on entry; a caller that wants other state must
    // set it after Resolve.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::CheckError("PostProcess::Resolve");
    // Measures the time spent issuing commands, not the time the GPU takes to run them.
    if (stats) stats->cpuMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace ic
