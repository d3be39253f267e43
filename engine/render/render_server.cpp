/*
 * Draws each frame's submitted meshes, particles and sprites with OpenGL, one camera at a time,
 * either to the default framebuffer or to an off-screen target that it can also read back.
 * Submissions and lights gather in lists after BeginFrame; each RenderCamera call culls and sorts
 * them afresh, uploads the instances in one buffer and draws runs of equal state. The first camera
 * that receives shadows fills the sun's shadow map, and later cameras of the frame reuse it.
 * Surface shaders are built per variant key and cached; a pass counter and a pointer to the bound
 * variant decide which uniforms must be sent again. Without a GPU, culling and statistics still
 * run.
 */
#include "engine/render/render_server.h"

#include "engine/core/log.h"
#include "engine/render/gl_util.h"
#include "engine/render/linear_colour.h"
#include "engine/render/shaders.h"
#include "engine/render/sprite_pass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

namespace ic {

// ---------------------------------------------------------------------------
// RenderTarget

RenderTarget::~RenderTarget() { Release(); }

// Can be called again at any time, since the names are zero after the first call. GL names mean
// something only in the context that made them, so under another generation they are just
// forgotten: deleting them there could hit unrelated objects that were given the same numbers.
void RenderTarget::Release() {
    if (fbo_ && gl::HasContext() && gl::Generation() == generation_) {
        GLuint f = fbo_, c = color_, d = depth_;
        glDeleteFramebuffers(1, &f);
        glDeleteTextures(1, &c);
        if (d) glDeleteRenderbuffers(1, &d);
    }
    fbo_ = color_ = depth_ = 0;
    width_ = height_ = 0;
}

// Drops the old framebuffer first, so after a failure the target is empty rather than still
// holding its previous contents. It leaves framebuffer 0 and no 2D texture bound, so a caller in
// the middle of drawing must bind its own again. With `quiet` the caller can probe whether a
// format works without an error in the log.
bool RenderTarget::Create(int width, int height, TargetFormat format, bool depth, bool quiet) {
    Release();
    if (!gl::HasContext() || width <= 0 || height <= 0) return false;
    GLuint f = 0, c = 0, d = 0;
    glGenFramebuffers(1, &f);
    glBindFramebuffer(GL_FRAMEBUFFER, f);
    glGenTextures(1, &c);
    glBindTexture(GL_TEXTURE_2D, c);
    switch (format) {
    case TargetFormat::Rgba16F:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        break;
    case TargetFormat::R11G11B10F:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R11F_G11F_B10F, width, height, 0, GL_RGB,
                     GL_UNSIGNED_INT_10F_11F_11F_REV, nullptr);
        break;
    case TargetFormat::Rgb10A2:
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB10_A2, width, height, 0, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV,
                     nullptr);
        break;
    default: glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr); break;
    }
    // The texture has a single level. GL's default minifying filter expects mipmaps, and without
    // this line the texture would count as incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, c, 0);
    if (depth) {
        glGenRenderbuffers(1, &d);
        glBindRenderbuffer(GL_RENDERBUFFER, d);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, d);
    }
    // The status belongs to the framebuffer bound now, so it has to be read before framebuffer 0
    // is bound again.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    while (glGetError() != GL_NO_ERROR) status = GL_FRAMEBUFFER_UNSUPPORTED; // a format the GPU refused
    // The names and the generation are stored before the status is judged, because the failure
    // path relies on Release to delete them, and Release looks only at the members.
    fbo_ = f;
    color_ = c;
    depth_ = d;
    width_ = width;
    height_ = height;
    format_ = format;
    generation_ = gl::Generation();
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (!quiet)
            Log::Error("RenderTarget: framebuffer of " + std::to_string(width) + "x" + std::to_string(height) +
                       " (format " + std::to_string(int(format)) + ") is incomplete");
        Release();
        return false;
    }
    return true;
}

// Reads the colour as 8-bit RGBA whatever the target's format, so values above 1 in a float target
// come out as 255. `out` is resized to fit and left untouched when there is no framebuffer or
// context. Framebuffer 0 is bound afterwards.
bool RenderTarget::ReadPixels(Image& out) const {
    if (!fbo_ || !gl::HasContext()) return false;
    out.width = width_;
    out.height = height_;
    out.pixels.resize(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // Rows must be packed without padding, as the flip below assumes width * 4 bytes each. With an
    // alignment of 8, a row of 3 pixels would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL rows run bottom-up; images top-down.
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle. With a height of 5 it swaps 0 with 4 and 1
    // with 3, and row 2 stays where it is.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = out.pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = out.pixels.data() + static_cast<size_t>(height_ - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return true;
}

// ---------------------------------------------------------------------------
// RenderServer

namespace {

// The count of lights goes into four bits of the variant key, and a light's place in the pass's
// list is its bit in a 32-bit mask, so a larger limit must stay within 15.
constexpr int kMaxPointLights = 8;
// Must match what PushInstance appends and the five vec4 attributes that BindInstanceAttribs sets
// up: 16 + 4 floats, 80 bytes for each instance.
constexpr int kInstanceFloats = 20; // mat4 + colour

// One compiled variant of the surface shader (see shaders.h) and its uniforms.
struct SurfaceProgram {
    GLuint id = 0;
    uint32_t key = 0;
    uint64_t pass = 0;      // camera pass whose frame uniforms it holds
    // The starting value cannot equal a real mask, which has at most the lowest eight bits set, so
    // the first SetSurfaceLights call does not take its early return.
    uint32_t lights = ~0u;  // point lights it holds (bit mask over the pass's list), within `pass`
    // A uniform that a variant does not use has location -1, and GL ignores writes to -1. That is
    // why the setters can send the same set to every variant without asking what it contains.
    GLint viewProj, shadowMatrix, mainST, mainTex, shadowMap, lightDir, lightColor, shadowStrength, shadowBias,
        shadowTexel, pointPos, pointColor, ambientSky, ambientGround, cameraPos, fog, fogColor, emission,
        dye, gloss, centre, terrainParams, farTex, farST, boxSide, boxTop, boxTiling, boxLayout;
};

struct Item {
    DrawItem draw;
    // In world space, worked out once at submission and then used by the shadow pass, the culling
    // of every camera, the light tests and the sorting by distance.
    Bounds bounds;
};

// What must be equal for two items to share an instanced draw call.
struct BatchState {
    // The numbering of ModeOf: 0 for lit surfaces, 1 for unlit, 2 for terrain. It also becomes
    // IC_MODE in the shader.
    int mode = 0;
    bool doubleSided = false;
    const Texture* texture = nullptr;
    Vec4 st{1, 1, 0, 0};
    Vec3 emission{0}, dye{1};
    float gloss = 0;
    Vec4 centre{0};
    const Texture* farTexture = nullptr; // terrain: null draws the main texture at a quarter of its tiling
    Vec4 farST{1, 1, 0, 0};
    float blendDistance = 0;
    const Mesh* mesh = nullptr;
    // A negative or out-of-range part makes DrawMesh draw the whole mesh.
    int part = -1;
    bool receiveShadows = true;
    bool boxMap = false;          // "_BOXMAP": uvs from the object's size (see material.h)
    std::array<float, 16> box{}; // its cells, tiling and layout
    // Chosen per camera: whether the sun's shadow map can darken the item, and
    // which of the pass's point lights reach its bounds.
    bool shadowed = false;
    uint32_t lights = 0;

    // A field that affects drawing must be listed here. One left out would let items that differ
    // in it fall into the same run, and they would all be drawn with the first item's value. The
    // order of the fields only decides how runs follow each other. The main colour is absent
    // because it travels with each instance.
    auto Tie() const {
        return std::tie(mode, doubleSided, texture, mesh, part, receiveShadows, shadowed, lights, st.x, st.y, st.z, st.w, emission.x,
                        emission.y, emission.z, dye.x, dye.y, dye.z, gloss, centre.x, centre.y, centre.z, centre.w,
                        farTexture, farST.x, farST.y, farST.z, farST.w, blendDistance, boxMap, box);
    }
    bool operator<(const BatchState& o) const { return Tie() < o.Tie(); }
    bool operator==(const BatchState& o) const { return Tie() == o.Tie(); }
};

// Kinds not named here are drawn as lit surfaces. The result must stay below 4, as the variant key
// keeps only two bits of it.
int ModeOf(ShaderKind k) {
    switch (k) {
    case ShaderKind::Unlit: return 1;
    case ShaderKind::Terrain: return 2;
    default: return 0;
    }
}

// Box-mapped atlas uvs (IC_BOXMAP 1), for a textured variant.
constexpr uint32_t kBoxMapBit = 1u << 13;

// Surface shader variants: mode (2 bits), textured (1, or 2 box-mapped), shadowed, point lights (4 bits),
// fog mode (2 bits).
uint32_t SurfaceKey(int mode, int textured, bool shadowed, int pointLights, int fog) {
    return uint32_t(mode & 3) | (textured ? 4u : 0u) | (textured == 2 ? kBoxMapBit : 0u) | (shadowed ? 8u : 0u) |
           (uint32_t(pointLights & 15) << 4) | (uint32_t(fog & 3) << 8);
}

// Soft shadow edges (IC_SHADOWS 2 instead of 1) for a shadowed variant.
constexpr uint32_t kSoftShadowBit = 1u << 12;

// Emission is authored as a display colour; in linear light it is this many
// times brighter than a white surface under the sun, so that it glows
// (bloom) and stays bright through the tone map's shoulder.
constexpr float kEmissionHdr = 2.5f;

// Unpacks a key into the defines placed before the shader source, so the bit positions must match
// SurfaceKey. A lit, textured, shadowed variant with 3 lights and fog mode 2 has key 4 + 8 + 48 +
// 512 = 572, which gives IC_MODE 0, IC_TEXTURED 1, IC_SHADOWS 1, IC_POINT_LIGHTS 3 and IC_FOG 2.
// Adding kSoftShadowBit turns IC_SHADOWS into 2.
std::string SurfaceVariantDefines(uint32_t key) {
    const int shadows = (key >> 3) & 1 ? ((key & kSoftShadowBit) ? 2 : 1) : 0;
    return "#define IC_MODE " + std::to_string(key & 3) + "\n#define IC_TEXTURED " + std::to_string((key >> 2) & 1) +
           "\n#define IC_SHADOWS " + std::to_string(shadows) + "\n#define IC_POINT_LIGHTS " +
           std::to_string((key >> 4) & 15) + "\n#define IC_FOG " + std::to_string((key >> 8) & 3) +
           "\n#define IC_BOXMAP " + std::to_string((key & kBoxMapBit) ? 1 : 0) + "\n";
}

// 0 is no fog, 1 linear, 2 exponential, and 3 stands for whatever other mode is set. The value
// fills the key's two fog bits and is also sent as the first component of u_Fog.
int FogModeOf(const FogSettings& f) {
    return !f.enabled ? 0 : f.mode == FogMode::Linear ? 1 : f.mode == FogMode::Exponential ? 2 : 3;
}

// Whether a point light can reach into a box: its range (a little widened, so
// that no lit fragment is left out) against the nearest point of the box.
bool LightReaches(const PointLight& l, const Bounds& b) {
    // Clamping the light's position to the box gives the nearest point of the box. A light inside
    // the box gives itself, so its distance is 0 and it counts as reaching.
    const Vec3 nearest = glm::clamp(l.position, b.min, b.max);
    // A range of 10 becomes a reach of 10.02. A range of zero or less is raised to 0.001, the same
    // floor that SetSurfaceLights applies to the range it uploads.
    const float reach = std::max(l.range, 1e-3f) * 1.001f + 0.01f;
    const Vec3 d = nearest - l.position;
    return glm::dot(d, d) < reach * reach;
}

// Gathers what the draw needs from the material and the item. `shadowed` and `lights` are left at
// their defaults, because they depend on the camera, and ChooseLighting fills them in. The
// material must not be null, which Submit makes sure of.
BatchState StateOf(const DrawItem& d) {
    const Material& m = *d.material;
    BatchState s;
    s.mode = ModeOf(m.shader());
    s.doubleSided = m.doubleSided();
    // A plain pointer that owns nothing; states compare textures by address, so two materials
    // sharing one texture can still share a run.
    s.texture = m.mainTexture().get();
    s.st = m.MainTextureST();
    Color e = m.emission(), dy = m.dye();
    s.emission = {e.r, e.g, e.b};
    s.dye = {dy.r, dy.g, dy.b};
    s.gloss = m.glossiness();
    if (s.mode == 2) {
        s.centre = m.CentrePoint();
        s.farTexture = m.farTexture().get();
        // Without a far texture the main one is reused at a quarter of its scale and offset: an st
        // of (8, 8, 0, 0) becomes (2, 2, 0, 0).
        s.farST = s.farTexture ? m.farTextureST() : s.st * 0.25f;
        s.blendDistance = m.blendDistance();
    }
    // Box mapping is dropped for terrain and for materials without a texture, and then `box` stays
    // zero so that it cannot split runs.
    if (s.mode != 2 && m.boxMapped() && s.texture) {
        s.boxMap = true;
        const Vec4* b = m.boxMapping();
        // Flattens four Vec4s into one array that can be compared as a whole: element 6 is
        // b[1][2]. SetSurfaceState sends the groups starting at 0, 4, 8 and 12 as side, top,
        // tiling and layout.
        for (int i = 0; i < 16; ++i) s.box[size_t(i)] = b[i / 4][i % 4];
    }
    s.mesh = d.mesh;
    s.part = d.part;
    s.receiveShadows = d.receiveShadows;
    return s;
}

} // namespace

// Keeps the GL objects, the frame's submissions and the scratch buffers in one place. The scratch
// vectors are members so that their memory is reused from pass to pass.
struct RenderServer::Impl {
    bool gpu = false;
    int shadowSize = 2048;
    std::vector<SurfaceProgram> surfaces; // the variants built so far
    std::vector<uint32_t> failedSurfaces; // variants that did not build (logged once)
    SurfaceProgram* surface = nullptr;    // the variant in use
    GLuint shadowProg = 0, shadowViewProj = 0;
    GLuint shadowFadeProg = 0, shadowFadeViewProj = 0; // casters fading through their alpha
    GLuint skyProg = 0;
    GLint skyInvVP = -1, skyTop = -1, skyHorizon = -1, skyBottom = -1, skySunColor = -1, skySunDir = -1,
          skySunCos = -1, skyStars = -1, skyExponent = -1, skyFogColor = -1, skyFogAmount = -1;
    GLuint particleProg = 0;
    GLint pViewProj = -1, pRight = -1, pUp = -1, pTex = -1, pHasTex = -1, pTint = -1;
    GLuint emptyVao = 0, quadVao = 0, quadVbo = 0, instanceVbo = 0, particleVbo = 0;
    // In bytes, not in floats or instances.
    size_t instanceCapacity = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    TexturePtr white;
    uint32_t generation = 0;

    std::vector<Item> items;
    std::vector<ParticleDraw> particles;
    SpritePass sprites;
    std::vector<PointLight> points;
    DirectionalLight sun;
    bool hasSun = false;
    bool hasShadowView = false, shadowDrawn = false;
    CameraParams shadowView;
    float shadowAspect = 1;
    Mat4 shadowMatrix{1};
    FrustumPlanes shadowPlanes{}; // of the sun's view the shadow map was drawn in
    EnvironmentSettings env;
    RenderStats stats;

    std::vector<float> instanceData, particleData;
    // Indices into `items` of the shadow casters. A caster's position here is also its instance
    // number in the shadow pass's buffer.
    std::vector<uint32_t> order;
    // Indexed like `items`, not like the sorted lists. Only the entries of the current pass's
    // opaque items are filled in; the others can be left over from an earlier pass.
    std::vector<BatchState> states;

    // What the surface variants of one camera pass share.
    struct SurfaceFrame {
        uint64_t pass = 0;
        Mat4 viewProj{1}, shadowMatrix{1};
        Vec3 cameraPos{0};
        bool shadowsOn = false;
        bool softShadows = false; // the sun's shadows with soft edges
        int fog = 0;
        std::vector<PointLight> lights; // the nearest to the camera, nearest first
    } frame;

    // One camera's pass, step by step (RenderCamera).
    struct CameraPass {
        explicit CameraPass(const CameraParams& c) : cam(c) {}
        // Refers to the caller's parameters, so a CameraPass must not outlive the RenderCamera
        // call that made it.
        const CameraParams& cam;
        // Null means the default framebuffer.
        RenderTarget* target = nullptr;
        Rect px;
        float aspect = 1;
        Mat4 viewProj{1};
        FrustumPlanes planes{};
        bool shadowsOn = false;
        std::vector<uint32_t> opaque, blended;
        std::vector<std::pair<float, int>> backToFront; // distance, index (>= 0 item, < 0 particle -1-k)
    };
    void CullItems(CameraPass& p);
    void BeginTarget(const CameraPass& p);
    void SortOpaque(CameraPass& p);
    void SortBlended(CameraPass& p);
    void UploadPassInstances(const CameraPass& p);
    void DrawOpaque(const CameraPass& p);
    void DrawBlended(const CameraPass& p);
    void DrawBlendedItem(const CameraPass& p, const Item& it, size_t instance);
    void DrawParticles(const CameraPass& p, const ParticleDraw& pd);
    void EndTarget();

    bool Build();
    void Release();
    void UploadInstances(const float* data, size_t floats);
    void BindInstanceAttribs(GLuint vao, size_t firstInstance);
    void DrawMesh(const Mesh& mesh, int part, GLsizei instances);
    Mat4 ShadowPass(const CameraParams& cam, float aspect);
    void DrawSky(const Mat4& viewProj);
    SurfaceProgram* BuildSurface(uint32_t key);
    // Binds the variant for a state (built on first use); false when it cannot be built.
    bool UseSurface(const BatchState& s);
    void BeginSurfaceFrame(const CameraParams& cam, const Mat4& viewProj, const Mat4& shadowMatrix, bool shadowsOn);
    void SetSurfaceFrameUniforms(const SurfaceProgram& s);
    void SetSurfaceLights(SurfaceProgram& s, uint32_t mask);
    void SetSurfaceState(const BatchState& s);
    // The item's per-camera choices: shadowed, and the point lights reaching it.
    void ChooseLighting(BatchState& s, const Bounds& b, bool shadowsOn) const;
};

// Returns the cached variant for a key or compiles it now. The pointer leads into `surfaces` and
// stays valid only until another new variant is added.
SurfaceProgram* RenderServer::Impl::BuildSurface(uint32_t key) {
    for (SurfaceProgram& s : surfaces)
        if (s.key == key) return &s;
    // A variant that failed once is not tried again, otherwise each draw that needs it would
    // compile and log the same error every frame.
    if (std::find(failedSurfaces.begin(), failedSurfaces.end(), key) != failedSurfaces.end()) return nullptr;
    const std::string fragment = SurfaceVariantDefines(key) + shaders::kSrgbToLinear + shaders::kSurfaceFragment;
    const std::string vertex = SurfaceVariantDefines(key) + shaders::kSurfaceVertex;
    const GLuint id = gl::BuildProgram("surface", vertex, fragment);
    if (!id) {
        failedSurfaces.push_back(key);
        return nullptr;
    }
    SurfaceProgram s;
    s.id = id;
    s.key = key;
    auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
    s.viewProj = u("u_ViewProj");
    s.shadowMatrix = u("u_ShadowMatrix");
    s.mainST = u("u_MainST");
    s.mainTex = u("u_MainTex");
    s.shadowMap = u("u_ShadowMap");
    s.lightDir = u("u_LightDir");
    s.lightColor = u("u_LightColor");
    s.shadowStrength = u("u_ShadowStrength");
    s.shadowBias = u("u_ShadowBias");
    s.shadowTexel = u("u_ShadowTexel");
    s.pointPos = u("u_PointPos");
    s.pointColor = u("u_PointColor");
    s.ambientSky = u("u_AmbientSky");
    s.ambientGround = u("u_AmbientGround");
    s.cameraPos = u("u_CameraPos");
    s.fog = u("u_Fog");
    s.fogColor = u("u_FogColor");
    s.emission = u("u_Emission");
    s.dye = u("u_Dye");
    s.gloss = u("u_Gloss");
    s.centre = u("u_Centre");
    s.terrainParams = u("u_TerrainParams");
    s.farTex = u("u_FarTex");
    s.farST = u("u_FarST");
    s.boxSide = u("u_BoxSide");
    s.boxTop = u("u_BoxTop");
    s.boxTiling = u("u_BoxTiling");
    s.boxLayout = u("u_BoxLayout");
    // glUniform1i writes to the program in use, so the program has to be bound first. Programs
    // remember their uniforms, so the texture units are set once here: 0 for the main texture, 1
    // for the shadow map, 2 for the terrain's far texture.
    glUseProgram(id);
    glUniform1i(s.mainTex, 0);
    glUniform1i(s.shadowMap, 1);
    glUniform1i(s.farTex, 2);
    glUseProgram(0);
    surfaces.push_back(s);
    surface = nullptr; // the vector may have moved
    return &surfaces.back();
}

bool RenderServer::Impl::Build() {
    using namespace shaders;
    // The widest variant of each mode, so that a fault in the shader shows at start-up.
    bool surfacesBuilt = true;
    // BuildSurface stands on the left of && so that it runs for each mode even after an earlier
    // one failed, and one start-up reports all the faults.
    for (int mode = 0; mode < 3; ++mode)
        surfacesBuilt = BuildSurface(SurfaceKey(mode, true, true, kMaxPointLights, 3) | kSoftShadowBit) && surfacesBuilt;
    surfacesBuilt = BuildSurface(SurfaceKey(0, 2, true, kMaxPointLights, 3)) && surfacesBuilt; // box-mapped
    shadowProg = gl::BuildProgram("shadow", kShadowVertex, kShadowFragment);
    shadowFadeProg = gl::BuildProgram("shadow fade", kShadowVertex, kShadowFadeFragment);
    skyProg = gl::BuildProgram("sky", kSkyVertex, kSkyFragment);
    particleProg = gl::BuildProgram("particle", kParticleVertex, std::string(kSrgbToLinear) + kParticleFragment);
    if (!surfacesBuilt || !shadowProg || !shadowFadeProg || !skyProg || !particleProg || !sprites.Build()) return false;

    shadowViewProj = static_cast<GLuint>(glGetUniformLocation(shadowProg, "u_ViewProj"));
    shadowFadeViewProj = static_cast<GLuint>(glGetUniformLocation(shadowFadeProg, "u_ViewProj"));


    auto su = [&](const char* n) { return glGetUniformLocation(skyProg, n); };
    skyInvVP = su("u_InvViewProj");
    skyTop = su("u_Top");
    skyHorizon = su("u_Horizon");
    skyBottom = su("u_Bottom");
    skySunColor = su("u_SunColor");
    skySunDir = su("u_SunDir");
    skySunCos = su("u_SunCos");
    skyStars = su("u_Stars");
    skyExponent = su("u_Exponent");
    skyFogColor = su("u_FogColor");
    skyFogAmount = su("u_FogAmount");

    auto pu = [&](const char* n) { return glGetUniformLocation(particleProg, n); };
    pViewProj = pu("u_ViewProj");
    pRight = pu("u_CamRight");
    pUp = pu("u_CamUp");
    pTex = pu("u_MainTex");
    pHasTex = pu("u_HasTexture");
    pTint = pu("u_Tint");
    glUseProgram(particleProg);
    glUniform1i(pTex, 0);
    glUseProgram(0);

    // The sky triangle has no vertex attributes, but a core profile context still needs a vertex
    // array bound to draw.
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &particleVbo);
    // Particle corner quad (triangle strip).
    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    // Attribute 0 holds the corners and stays as set here. The per-particle attributes 3 and 4 are
    // added to the same vertex array by DrawParticles.
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);

    // Shadow map: depth texture with hardware comparison.
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // With the comparison mode set below, linear filtering blends the results of neighbouring
    // depth comparisons instead of the depths themselves, which softens the edge by about a texel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // The framebuffer has depth only. Colour drawing and reading are turned off because a draw or
    // read buffer that names a missing attachment can make it incomplete.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("RenderServer: shadow map framebuffer is incomplete");
        return false;
    }
    // Bound wherever a material has no usable texture, so that sampling gives plain white and
    // leaves the other colours unchanged.
    white = Texture::Solid(255, 255, 255, 255, "white");
    generation = gl::Generation();
    return !gl::CheckError("RenderServer::Init");
}

// Resets every name, the variant cache and the instance capacity even when the GL objects can no
// longer be deleted, so that a later Build starts from nothing. The sprite pass is told whether
// its own names may still be deleted.
void RenderServer::Impl::Release() {
    if (gpu && gl::HasContext() && gl::Generation() == generation) {
        for (const SurfaceProgram& s : surfaces) glDeleteProgram(s.id);
        for (GLuint p : {shadowProg, shadowFadeProg, skyProg, particleProg})
            if (p) glDeleteProgram(p);
        GLuint vaos[2] = {emptyVao, quadVao};
        glDeleteVertexArrays(2, vaos);
        GLuint bufs[3] = {quadVbo, instanceVbo, particleVbo};
        glDeleteBuffers(3, bufs);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
    }
    sprites.Release(gpu && gl::HasContext() && gl::Generation() == generation);
    surfaces.clear();
    failedSurfaces.clear();
    surface = nullptr;
    shadowProg = shadowFadeProg = skyProg = particleProg = 0;
    emptyVao = quadVao = quadVbo = instanceVbo = particleVbo = shadowFbo = shadowTex = 0;
    // A new buffer has no storage, so a capacity kept from the old one would be wrong.
    instanceCapacity = 0;
    white.reset();
    gpu = false;
}

// Replaces the whole content of the shared instance buffer, so all instances of a pass must arrive
// in one call before its first draw. The storage grows at least twofold and does not shrink: with
// room for 20 instances (1600 bytes), 21 instances (1680 bytes) raise it to 3200.
void RenderServer::Impl::UploadInstances(const float* data, size_t floats) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = floats * sizeof(float);
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
    }
    // Orphan the old storage so the driver need not wait for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Points attributes 3 to 6 at the matrix columns and 7 at the colour, starting at a given
// instance. The offset takes the place of a base instance: run start 3 gives 240 bytes, and its
// colour begins at 240 + 64 = 304. It has to be repeated for each run, because the vertex array
// remembers the offset. The array stays bound for the DrawMesh call that follows.
void RenderServer::Impl::BindInstanceAttribs(GLuint vao, size_t firstInstance) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    const size_t base = firstInstance * stride;
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 16));
        // Divisor 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(3 + i, 1);
    }
}

// Draws from the vertex array that is bound, which BindInstanceAttribs must have set to this
// mesh's own. The index offset is in bytes, so a part starting at index 300 begins at byte 1200.
void RenderServer::Impl::DrawMesh(const Mesh& mesh, int part, GLsizei instances) {
    const MeshData& d = mesh.data();
    uint32_t first = 0, count = static_cast<uint32_t>(d.indices.size());
    if (part >= 0 && static_cast<size_t>(part) < d.parts.size()) {
        first = d.parts[static_cast<size_t>(part)].firstIndex;
        count = d.parts[static_cast<size_t>(part)].indexCount;
    }
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(uint32_t)), instances);
    stats.drawCalls++;
    // Widened before multiplying so that a large mesh with many instances does not overflow: 36
    // indices and 10 instances count as 120 triangles.
    stats.triangles += static_cast<long long>(count / 3) * instances;
}

namespace {
void PushInstance(std::vector<float>& out, const Mat4& m, Color c) {
    const float* p = glm::value_ptr(m);
    // glm stores matrices by column, which is the order in which the four matrix attributes read
    // them.
    out.insert(out.end(), p, p + 16);
    const Vec3 l = LinearRgb(c); // instance colours reach the shader in linear light
    out.insert(out.end(), {l.x, l.y, l.z, c.a});
}
} // namespace

// Draws the casters into the shadow map and returns the matrix from world space to shadow map
// coordinates. It changes the framebuffer, viewport, program and culling, so it has to run before
// BeginTarget sets up the camera's own target.
Mat4 RenderServer::Impl::ShadowPass(const CameraParams& cam, float aspect) {
    // Fit an orthographic light frustum around a sphere holding the camera
    // frustum slice up to the shadow distance; snap it to whole texels so the
    // shadow edges do not crawl when the camera moves.
    float n = std::max(cam.nearClip, 1e-3f);
    // Shadows end at the shadow distance or the far plane, whichever is nearer, but the slice
    // keeps a depth of at least 0.1 so that it cannot collapse or turn inside out.
    float dist = std::max(std::min(sun.shadowDistance, cam.farClip), n + 0.1f);
    Mat4 camWorld = TRS(cam.position, cam.rotation, Vec3(1));
    Vec3 corners[8];
    int k = 0;
    for (float d : {n, dist}) {
        // `h` is half the height of the slice at depth `d`. With a 60 degree field of view and a
        // depth of 10 it is tan(30°) * 10, about 5.77; an orthographic camera has the same half
        // height at both ends.
        float h = cam.orthographic ? cam.orthographicSize : std::tan(cam.fieldOfView * 0.5f * kDeg2Rad) * d;
        float w = h * aspect;
        for (float sy : {-1.0f, 1.0f})
            for (float sx : {-1.0f, 1.0f}) corners[k++] = Vec3(camWorld * Vec4(sx * w, sy * h, d, 1));
    }
    Vec3 center(0);
    for (const Vec3& c : corners) center += c / 8.0f;
    float radius = 0;
    for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - center));
    // Rounded up to sixteenths, since the computed radius wavers slightly as the camera turns and
    // would otherwise change the texel size from frame to frame. 20.03 becomes 321 / 16 = 20.0625.
    radius = std::ceil(radius * 16.0f) / 16.0f;

    Vec3 L = SafeNormalize(sun.direction);
    // A direction that did not normalise to unit length cannot orient the light, so the sun then
    // shines straight down.
    if (glm::dot(L, L) < 0.5f) L = Vec3(0, -1, 0);
    // lookAt breaks down when up is parallel to the view direction, so a nearly vertical sun takes
    // the z axis as up instead.
    Vec3 up = std::abs(L.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // Built around the world origin and not around the camera, so the texel grid used for snapping
    // stays fixed to the world while the camera moves.
    Mat4 lightView = glm::lookAtLH(Vec3(0), L, up);
    Vec3 c = Vec3(lightView * Vec4(center, 1));
    // The size of one shadow texel in world units. With a radius of 32 and a map of 2048 it is
    // 0.03125, and a centre at x = 10.05 snaps down to 321 * 0.03125 = 10.03125.
    float texel = 2 * radius / static_cast<float>(shadowSize);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const float behind = 150; // casters up to this far towards the light still throw shadows
    Mat4 lightProj = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - radius - behind,
                                     c.z + radius);
    Mat4 lightVP = lightProj * lightView;

    // Casters inside the light frustum, grouped by mesh and part.
    FrustumPlanes planes = CalculateFrustumPlanes(lightVP);
    // Kept for ChooseLighting, which uses it during each camera pass of the frame to find the
    // items the map can darken.
    shadowPlanes = planes;
    order.clear();
    for (uint32_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (!it.draw.castShadows || !it.draw.material->castShadows()) continue;
        // Blended items throw no shadow, but an opaque one fading through its alpha throws a dithered one.
        if (it.draw.material->blendMode() != BlendMode::Opaque) continue;
        if (!TestPlanesAABB(planes, it.bounds)) continue;
        order.push_back(i);
    }
    // Brings equal mesh, part and sidedness together so that the loop below can draw them as runs.
    // Fading casters come last, so the program has to be switched only once.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const DrawItem& x = items[a].draw;
        const DrawItem& y = items[b].draw;
        bool dx = x.material->doubleSided(), dy = y.material->doubleSided();
        bool fx = x.material->mainColor().a < 1, fy = y.material->mainColor().a < 1; // the fading ones last
        return std::tie(fx, x.mesh, x.part, dx) < std::tie(fy, y.mesh, y.part, dy);
    });
    stats.shadowCasters += static_cast<int>(order.size());
    stats.shadowPasses++;
    instanceData.clear();
    // Pushed in sorted order, so that a run's start in `order` is also its first instance. Only
    // the alpha matters here, for the fading casters; the colour is plain white.
    for (uint32_t i : order)
        PushInstance(instanceData, items[i].draw.model,
                     Color{1, 1, 1, std::min(items[i].draw.material->mainColor().a, 1.0f)});

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // glClear respects the scissor rectangle and the depth mask, so both are set here for the
    // whole map to be cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // With no casters the cleared map is still a valid result: nothing in it stands between the
    // sun and a surface.
    if (!order.empty()) {
        UploadInstances(instanceData.data(), instanceData.size());
        glUseProgram(shadowProg);
        glUniformMatrix4fv(static_cast<GLint>(shadowViewProj), 1, GL_FALSE, glm::value_ptr(lightVP));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Back faces are culled here as in the main pass (it halves the triangle
        // setup work); double-sided materials cast from both sides.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the light, so that a lit surface does not
        // shadow itself through rounding and the coarse texels.
        glPolygonOffset(1.5f, 3.0f);
        size_t start = 0;
        bool fadeProgram = false;
        while (start < order.size()) {
            const DrawItem& first = items[order[start]].draw;
            size_t end = start + 1;
            const bool fading = first.material->mainColor().a < 1;
            if (fading && !fadeProgram) { // the rest are fading too
                glUseProgram(shadowFadeProg);
                glUniformMatrix4fv(static_cast<GLint>(shadowFadeViewProj), 1, GL_FALSE, glm::value_ptr(lightVP));
                fadeProgram = true;
            }
            // Extends the run while everything that needs a state change stays equal; these are
            // the same fields the sort used.
            while (end < order.size() && items[order[end]].draw.mesh == first.mesh &&
                   items[order[end]].draw.part == first.part &&
                   (items[order[end]].draw.material->mainColor().a < 1) == fading &&
                   items[order[end]].draw.material->doubleSided() == first.material->doubleSided())
                ++end;
            if (first.material->doubleSided()) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            BindInstanceAttribs(first.mesh->Vao(), start);
            DrawMesh(*first.mesh, first.part, static_cast<GLsizei>(end - start));
            start = end;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Maps clip coordinates from -1..1 to the 0..1 range of texture coordinates and stored depth:
    // each is halved and moved by 0.5, so -0.4 becomes 0.3.
    Mat4 bias(0.5f);
    bias[3] = Vec4(0.5f, 0.5f, 0.5f, 1.0f);
    return bias * lightVP;
}

// Fixes what all variants share during one camera pass. It must run after the shadow pass, whose
// matrix it takes, and before SortOpaque and SortBlended lead to draws, because ChooseLighting
// reads the light list made here.
void RenderServer::Impl::BeginSurfaceFrame(const CameraParams& cam, const Mat4& viewProj, const Mat4& shadowMatrix,
                                           bool shadowsOn) {
    // The counter is raised before its first use, so a newly built variant, whose `pass` is 0,
    // does not match and receives its uniforms.
    frame.pass++;
    frame.viewProj = viewProj;
    frame.shadowMatrix = shadowMatrix;
    frame.cameraPos = cam.position;
    frame.shadowsOn = shadowsOn;
    frame.softShadows = shadowsOn && hasSun && sun.softShadows;
    frame.fog = FogModeOf(env.fog);
    // The nearest point lights to the camera.
    std::vector<const PointLight*> pl;
    for (const auto& p : points) pl.push_back(&p);
    // Sorts by the distance to the edge of a light's range and not to its centre. A light 30 away
    // with range 25 scores 5 and goes before one 10 away with range 2, which scores 8.
    std::sort(pl.begin(), pl.end(), [&](const PointLight* a, const PointLight* b) {
        return glm::length(a->position - cam.position) - a->range < glm::length(b->position - cam.position) - b->range;
    });
    frame.lights.clear();
    // Lights beyond the limit are left out for the whole pass, even for items close to them. The
    // index in this list becomes the light's bit in the masks.
    for (size_t i = 0; i < pl.size() && i < size_t(kMaxPointLights); ++i) frame.lights.push_back(*pl[i]);
}

void RenderServer::Impl::ChooseLighting(BatchState& st, const Bounds& b, bool shadowsOn) const {
    // Outside the sun's shadow volume every shadow tap reads "lit": the
    // unshadowed variant draws the same.
    st.shadowed = shadowsOn && st.receiveShadows && st.mode != 1 && TestPlanesAABB(shadowPlanes, b);
    st.lights = 0;
    // Unlit items keep an empty mask, so nearby lights do not split their runs or ask for further
    // variants.
    if (st.mode == 1) return;
    // If the lights at indices 0 and 2 reach the item, the mask is 1 + 4 = 5. Items with different
    // masks cannot share a draw.
    for (size_t i = 0; i < frame.lights.size(); ++i)
        if (LightReaches(frame.lights[i], b)) st.lights |= 1u << i;
}

// Writes to the program in use, so `s` must already be bound. UseSurface calls it once per variant
// and pass.
void RenderServer::Impl::SetSurfaceFrameUniforms(const SurfaceProgram& s) {
    glUniformMatrix4fv(s.viewProj, 1, GL_FALSE, glm::value_ptr(frame.viewProj));
    glUniformMatrix4fv(s.shadowMatrix, 1, GL_FALSE, glm::value_ptr(frame.shadowMatrix));
    // The shader gets the direction towards the light, hence the minus sign. Without a sun it gets
    // a valid upward direction together with a black colour.
    Vec3 toLight = hasSun ? -SafeNormalize(sun.direction) : Vec3(0, 1, 0);
    Vec3 lc = hasSun ? LinearRgb(sun.color) * LinearRgb(env.sunTint) * sun.intensity : Vec3(0);
    glUniform3fv(s.lightDir, 1, glm::value_ptr(toLight));
    glUniform3fv(s.lightColor, 1, glm::value_ptr(lc));
    glUniform1f(s.shadowStrength, frame.shadowsOn ? std::clamp(sun.shadowStrength, 0.0f, 1.0f) : 0.0f);
    glUniform1f(s.shadowBias, sun.shadowBias);
    glUniform2f(s.shadowTexel, 1.0f / static_cast<float>(shadowSize), 1.0f / static_cast<float>(shadowSize));
    const float ai = env.ambientIntensity;
    const Vec3 as = LinearRgb(env.ambientSky) * ai, ag = LinearRgb(env.ambientGround) * ai;
    glUniform3fv(s.ambientSky, 1, glm::value_ptr(as));
    glUniform3fv(s.ambientGround, 1, glm::value_ptr(ag));
    glUniform3fv(s.cameraPos, 1, glm::value_ptr(frame.cameraPos));
    const FogSettings& f = env.fog;
    glUniform4f(s.fog, float(frame.fog), f.density, f.start, f.end);
    const Vec3 fc = LinearRgb(f.color);
    glUniform3fv(s.fogColor, 1, glm::value_ptr(fc));
}

// Packs the chosen lights into consecutive slots: mask 5 puts light 0 in slot 0 and light 2 in
// slot 1. The number filled equals the mask's popcount, which UseSurface has used to pick a
// variant with that many lights.
void RenderServer::Impl::SetSurfaceLights(SurfaceProgram& s, uint32_t mask) {
    if (s.lights == mask) return;
    s.lights = mask;
    // The lights reaching the draws, in the pass's order (the sum keeps its order).
    float pos[kMaxPointLights * 4] = {}, col[kMaxPointLights * 3] = {};
    int n = 0;
    for (size_t i = 0; i < frame.lights.size(); ++i) {
        if (!(mask & (1u << i))) continue;
        const PointLight& p = frame.lights[i];
        pos[n * 4 + 0] = p.position.x;
        pos[n * 4 + 1] = p.position.y;
        pos[n * 4 + 2] = p.position.z;
        pos[n * 4 + 3] = std::max(p.range, 1e-3f);
        const Vec3 c = LinearRgb(p.color) * p.intensity;
        col[n * 3 + 0] = c.x;
        col[n * 3 + 1] = c.y;
        col[n * 3 + 2] = c.z;
        ++n;
    }
    if (n == 0) return;
    glUniform4fv(s.pointPos, n, pos);
    glUniform3fv(s.pointColor, n, col);
}

// Must return true before SetSurfaceState is called, since that writes to the program bound here.
// When it returns false, the caller has to skip the draw.
bool RenderServer::Impl::UseSurface(const BatchState& st) {
    // Terrain counts as textured even without a texture, and the white texture then stands in. For
    // other modes the texture must also have a GL name.
    const int textured = st.mode == 2 || (st.texture && st.texture->GlId()) ? (st.boxMap ? 2 : 1) : 0;
    const int lights = std::popcount(st.lights);
    SurfaceProgram* s = BuildSurface(SurfaceKey(st.mode, textured, st.shadowed, lights, frame.fog) |
                                     (st.shadowed && frame.softShadows ? kSoftShadowBit : 0u));
    if (!s) return false;
    if (s != surface) glUseProgram(s->id);
    surface = s;
    // A program keeps its uniforms while others are in use, so each variant needs the pass's
    // values only the first time it is used in that pass.
    if (s->pass != frame.pass) {
        s->pass = frame.pass;
        // The same mask can mean other lights in a new pass, so the remembered one is thrown away
        // to force an upload.
        s->lights = ~0u;
        SetSurfaceFrameUniforms(*s);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        // Back to unit 0, because the code that binds the main texture does not select a unit
        // itself.
        glActiveTexture(GL_TEXTURE0);
    }
    SetSurfaceLights(*s, st.lights);
    return true;
}

// Sends what differs between runs and sets the culling for it. It uses `surface`, so it may be
// called only after a successful UseSurface.
void RenderServer::Impl::SetSurfaceState(const BatchState& st) {
    const SurfaceProgram& s = *surface;
    glUniform4fv(s.mainST, 1, glm::value_ptr(st.st));
    const Vec3 emission = LinearRgb({st.emission.x, st.emission.y, st.emission.z, 1}) * kEmissionHdr;
    const Vec3 dye = LinearRgb({st.dye.x, st.dye.y, st.dye.z, 1});
    glUniform3fv(s.emission, 1, glm::value_ptr(emission));
    glUniform3fv(s.dye, 1, glm::value_ptr(dye));
    glUniform1f(s.gloss, st.gloss);
    glUniform4fv(s.centre, 1, glm::value_ptr(st.centre));
    if (st.boxMap) {
        glUniform4fv(s.boxSide, 1, &st.box[0]);
        glUniform4fv(s.boxTop, 1, &st.box[4]);
        glUniform4fv(s.boxTiling, 1, &st.box[8]);
        glUniform4fv(s.boxLayout, 1, &st.box[12]);
    }
    GLuint tex = st.texture && st.texture->GlId() ? st.texture->GlId() : white->GlId();
    if (st.mode == 2) {
        const bool colourMap = st.farTexture && st.farTexture->GlId();
        glUniform4fv(s.farST, 1, glm::value_ptr(st.farST));
        // The first value tells the shader whether a real far texture is bound. Without one, unit
        // 2 gets the main texture, which is then read with the quarter tiling that StateOf chose.
        // The blend distance is kept above zero.
        glUniform2f(s.terrainParams, colourMap ? 1.0f : 0.0f, std::max(st.blendDistance, 1e-3f));
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, colourMap ? st.farTexture->GlId() : tex);
        glActiveTexture(GL_TEXTURE0);
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    if (st.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
}

// Drawn after the opaque items with the depth test on, so that it need not be shaded where they
// cover it. It writes no depth, and it sets depth writing and the depth test back for the blended
// items that follow.
void RenderServer::Impl::DrawSky(const Mat4& viewProj) {
    const SkySettings& s = env.sky;
    glUseProgram(skyProg);
    surface = nullptr; // a surface variant must be bound again after the sky
    Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(skyInvVP, 1, GL_FALSE, glm::value_ptr(inv));
    const Vec3 top = LinearRgb(s.top), horizon = LinearRgb(s.horizon), bottom = LinearRgb(s.bottom),
               sunColor = LinearRgb(s.sunColor) * 3.0f, fogColor = LinearRgb(env.fog.color); // the disc glows
    glUniform3fv(skyTop, 1, glm::value_ptr(top));
    glUniform3fv(skyHorizon, 1, glm::value_ptr(horizon));
    glUniform3fv(skyBottom, 1, glm::value_ptr(bottom));
    glUniform3fv(skySunColor, 1, glm::value_ptr(sunColor));
    // With fog on, the sky fades into the fog's colour towards the horizon,
    // where the farthest fogged ground meets it.
    glUniform3fv(skyFogColor, 1, glm::value_ptr(fogColor));
    glUniform1f(skyFogAmount, env.fog.enabled ? 1.0f : 0.0f);
    Vec3 toSun = hasSun ? -SafeNormalize(sun.direction) : Vec3(0, 1, 0);
    glUniform3fv(skySunDir, 1, glm::value_ptr(toSun));
    // The disc is given by the cosine of its angular size. A cosine cannot exceed 1, so 2 is a
    // threshold that no direction reaches and serves as "no disc".
    glUniform1f(skySunCos, hasSun && s.sunSize > 0 ? std::cos(s.sunSize * kDeg2Rad) : 2.0f);
    glUniform1f(skyStars, std::clamp(s.stars, 0.0f, 1.0f));
    glUniform1f(skyExponent, std::max(s.exponent, 0.01f));
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // GL_LEQUAL lets through fragments at exactly the cleared depth, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats.drawCalls++;
    stats.triangles += 1;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

RenderServer::RenderServer() : impl_(std::make_unique<Impl>()) {}
RenderServer::~RenderServer() { Shutdown(); }

// Can be called again to change the shadow map size, as it first gives up everything built before.
// Running without a GPU is not a failure: it returns true and HasGpu stays false.
bool RenderServer::Init(bool useGpu, int shadowMapSize) {
    Shutdown();
    impl_->shadowSize = std::clamp(shadowMapSize, 256, 8192);
    if (!useGpu || !gl::HasContext()) return true;
    if (!impl_->Build()) {
        Log::Error("RenderServer: GPU resources could not be built; drawing is off");
        impl_->gpu = true; // so Release deletes what was made
        impl_->Release();
        return false;
    }
    impl_->gpu = true;
    return true;
}

void RenderServer::Shutdown() {
    if (impl_) impl_->Release();
}

// Turns false by itself when the context is gone or replaced, so RenderCamera stops issuing GL
// calls with names from the old one.
bool RenderServer::HasGpu() const { return impl_->gpu && gl::HasContext() && gl::Generation() == impl_->generation; }

// The sun, the point lights and the shadow view must be set again every frame, while the
// environment settings persist. Clearing `shadowDrawn` makes the next camera that receives shadows
// draw a new map.
void RenderServer::BeginFrame() {
    impl_->items.clear();
    impl_->particles.clear();
    impl_->sprites.Clear();
    impl_->points.clear();
    impl_->hasSun = false;
    impl_->hasShadowView = impl_->shadowDrawn = false;
    impl_->stats = {};
}

// Fits the frame's shadow map to this view instead of that of the first camera that receives
// shadows. This is useful when several cameras share the map, since it is drawn only once. An
// aspect of zero or less counts as 1.
void RenderServer::SetShadowView(const CameraParams& cam, float aspect) {
    impl_->shadowView = cam;
    impl_->shadowAspect = aspect > 0 ? aspect : 1.0f;
    impl_->hasShadowView = true;
}

// Items without a mesh or material are ignored and not counted, which lets the later steps use
// both without checking. The mesh is kept as a plain pointer and must live until the lists are
// cleared.
void RenderServer::Submit(const DrawItem& item) {
    if (!item.mesh || !item.material) return;
    impl_->stats.submitted++;
    impl_->items.push_back({item, item.mesh->localBounds().Transformed(item.model)});
}

void RenderServer::SubmitSprite(const SpriteDraw& s) {
    if (!s.material) return;
    impl_->stats.submitted++;
    impl_->sprites.Submit(s);
}

// The particles themselves are read when a camera draws, not here, so the emitter has to stay
// alive until then.
void RenderServer::SubmitParticles(const ParticleDraw& p) {
    if (!p.emitter || p.emitter->count() == 0) return;
    impl_->particles.push_back(p);
}

void RenderServer::SetDirectionalLight(const DirectionalLight& light) {
    impl_->sun = light;
    impl_->hasSun = true;
}

void RenderServer::ClearDirectionalLight() { impl_->hasSun = false; }
void RenderServer::AddPointLight(const PointLight& light) { impl_->points.push_back(light); }
EnvironmentSettings& RenderServer::environment() { return impl_->env; }
const EnvironmentSettings& RenderServer::environment() const { return impl_->env; }
const RenderStats& RenderServer::stats() const { return impl_->stats; }
int RenderServer::shadowMapSize() const { return impl_->shadowSize; }
// Drops the submissions but leaves the statistics, which can be read until the next BeginFrame.
void RenderServer::EndFrame() {
    impl_->items.clear();
    impl_->particles.clear();
    impl_->sprites.Clear();
}

// The camera pass, step by step: cull, draw the frame's shadow map once, set
// up the target, sort, upload the instances, draw the opaque runs, the sky,
// the blended items and particles back to front, then the sprites.

void RenderServer::Impl::CullItems(CameraPass& p) {
    for (uint32_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        // One bit per layer: layer 5 tests bit value 32. The & 31 keeps the shift within the mask,
        // so layer 33 is treated like layer 1.
        if (!(p.cam.cullingMask & (1u << (it.draw.layer & 31)))) continue;
        if (!TestPlanesAABB(p.planes, it.bounds)) continue;
        (it.draw.material->effectiveBlend() == BlendMode::Opaque ? p.opaque : p.blended).push_back(i);
    }
}

// Sets the state the rest of the pass counts on, whatever the shadow pass or an earlier camera
// left behind.
void RenderServer::Impl::BeginTarget(const CameraPass& p) {
    const CameraParams& cam = p.cam;
    const GLuint fbo = p.target ? p.target->Framebuffer() : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const GLint vx = static_cast<GLint>(p.px.x), vy = static_cast<GLint>(p.px.y);
    const GLsizei vw = static_cast<GLsizei>(p.px.width), vh = static_cast<GLsizei>(p.px.height);
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but respects the scissor, so this keeps a camera that covers
    // part of the target from wiping the rest.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    // The masks also apply to glClear: with depth writing off, the old depths would survive.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (cam.clearFlags) {
    case ClearFlags::Skybox: {
        const Vec3 h = LinearRgb(env.fog.enabled ? env.fog.color : env.sky.horizon);
        glClearColor(h.x, h.y, h.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case ClearFlags::SolidColor: {
        const Vec3 bg = LinearRgb(cam.background);
        glClearColor(bg.x, bg.y, bg.z, cam.background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case ClearFlags::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
    case ClearFlags::Nothing: break;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
}

// Opaque: sorted by state (the shader variant's choices included), one
// instanced draw per run of equal state.
void RenderServer::Impl::SortOpaque(CameraPass& p) {
    // Sized for all items so that an item's index finds its state directly and sorting moves only
    // the indices.
    states.resize(items.size());
    for (uint32_t i : p.opaque) {
        states[i] = StateOf(items[i].draw);
        ChooseLighting(states[i], items[i].bounds, p.shadowsOn);
    }
    std::sort(p.opaque.begin(), p.opaque.end(), [&](uint32_t a, uint32_t b) { return states[a] < states[b]; });
}

// Blended items and particles: back to front (by box centre), drawn one by one after the sky.
void RenderServer::Impl::SortBlended(CameraPass& p) {
    for (uint32_t i : p.blended)
        p.backToFront.push_back({glm::length(items[i].bounds.Center() - p.cam.position), static_cast<int>(i)});
    for (size_t k = 0; k < particles.size(); ++k) {
        const ParticleDraw& pd = particles[k];
        if (!(p.cam.cullingMask & (1u << (pd.layer & 31)))) continue;
        Bounds b = pd.emitter->worldBounds();
        if (!TestPlanesAABB(p.planes, b)) continue;
        // Particles share the list with items by using negative numbers: particle 0 is stored as
        // -1 and particle 2 as -3, and -1 - idx gives the place back. Starting at -1 keeps
        // particle 0 apart from item 0.
        p.backToFront.push_back({glm::length(b.Center() - p.cam.position), -1 - static_cast<int>(k)});
    }
    // Farthest first, as blending needs what lies behind to be drawn already. The order of entries
    // at equal distance is not defined.
    std::sort(p.backToFront.begin(), p.backToFront.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
}

// Every instance of the pass in one buffer: the opaque runs, then the blended items.
void RenderServer::Impl::UploadPassInstances(const CameraPass& p) {
    instanceData.clear();
    for (uint32_t i : p.opaque) PushInstance(instanceData, items[i].draw.model, items[i].draw.material->mainColor());
    // Blended items follow the opaque ones in drawing order, and particles take no slot. With 3
    // opaque items and the list item 7, particle, item 2, the two items get instances 3 and 4.
    // DrawBlended counts in the same way, so both walks must stay alike.
    for (const auto& [d, idx] : p.backToFront)
        if (idx >= 0) {
            const DrawItem& di = items[static_cast<size_t>(idx)].draw;
            PushInstance(instanceData, di.model, di.material->mainColor());
        }
    UploadInstances(instanceData.data(), instanceData.size());
}

// Relies on SortOpaque having placed equal states side by side and on UploadPassInstances having
// used the same order, so a run's start is its first instance.
void RenderServer::Impl::DrawOpaque(const CameraPass& p) {
    size_t start = 0;
    while (start < p.opaque.size()) {
        const BatchState& st = states[p.opaque[start]];
        size_t end = start + 1;
        while (end < p.opaque.size() && states[p.opaque[end]] == st) ++end;
        // A run whose variant cannot be built is skipped, but `start` still moves on, so later
        // runs find their own instances.
        if (UseSurface(st)) {
            SetSurfaceState(st);
            BindInstanceAttribs(st.mesh->Vao(), start);
            DrawMesh(*st.mesh, st.part, static_cast<GLsizei>(end - start));
        }
        start = end;
    }
}

// Works out the state again, as `states` is filled for opaque items only. It draws a single
// instance, because joining neighbours could break the back-to-front order.
void RenderServer::Impl::DrawBlendedItem(const CameraPass& p, const Item& it, size_t instance) {
    const DrawItem& di = it.draw;
    BatchState st = StateOf(di);
    ChooseLighting(st, it.bounds, p.shadowsOn);
    // Additive items add to what is behind them, while the others also fade it by their alpha.
    glBlendFunc(GL_SRC_ALPHA, di.material->effectiveBlend() == BlendMode::Additive ? GL_ONE
                                                                                 : GL_ONE_MINUS_SRC_ALPHA);
    if (!UseSurface(st)) return;
    SetSurfaceState(st);
    BindInstanceAttribs(di.mesh->Vao(), instance);
    DrawMesh(*di.mesh, di.part, 1);
}

void RenderServer::Impl::DrawParticles(const CameraPass& p, const ParticleDraw& pd) {
    Mat3 camRot = glm::mat3_cast(p.cam.rotation);
    // The camera's own right and up axes, with which the shader can turn each quad to face the
    // view.
    Vec3 right = camRot[0], up = camRot[1];
    std::vector<float>& pdata = particleData;
    const ParticleEmitter& e = *pd.emitter;
    pdata.clear();
    const auto& pos = e.Positions();
    const auto& size = e.sizes();
    const auto& col = e.colors();
    for (int i = 0; i < e.count(); ++i) {
        size_t k = static_cast<size_t>(i);
        const Vec3 c = LinearRgb(col[k]);
        // Eight floats per particle: position and size in attribute 3, colour in attribute 4. The
        // pointers below use the same stride of 32 bytes.
        pdata.insert(pdata.end(), {pos[k].x, pos[k].y, pos[k].z, size[k], c.x, c.y, c.z, col[k].a});
    }
    // Particles have their own stream buffer, orphaned for every emitter.
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pdata.size() * sizeof(float)), pdata.data(),
                 GL_STREAM_DRAW);
    // The vertex array records the buffer bound when each pointer is set, so attributes 3 and 4
    // read from particleVbo while attribute 0 keeps the corner buffer.
    glBindVertexArray(quadVao);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(3, 1);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(4, 1);
    glUseProgram(particleProg);
    glUniformMatrix4fv(pViewProj, 1, GL_FALSE, glm::value_ptr(p.viewProj));
    glUniform3fv(pRight, 1, glm::value_ptr(right));
    glUniform3fv(pUp, 1, glm::value_ptr(up));
    const Material* mat = pd.material;
    const Texture* tex = mat ? mat->mainTexture().get() : nullptr;
    glUniform1i(pHasTex, tex && tex->GlId() ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, tex && tex->GlId() ? tex->GlId() : white->GlId());
    const Color tint = LinearColor(mat ? mat->mainColor() : Color{});
    glUniform4f(pTint, tint.r, tint.g, tint.b, tint.a);
    bool additive = mat && mat->effectiveBlend() == BlendMode::Additive;
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // A strip of four corners is two triangles, repeated for each particle.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, e.count());
    stats.drawCalls++;
    stats.particles += e.count();
    stats.triangles += 2LL * e.count();
    glBindVertexArray(0);
    surface = nullptr; // the particle program is bound now
}

void RenderServer::Impl::DrawBlended(const CameraPass& p) {
    if (p.backToFront.empty()) return;
    glEnable(GL_BLEND);
    // Blended draws are still hidden by opaque geometry but write no depth themselves, so they do
    // not cut holes into one another.
    glDepthMask(GL_FALSE);
    // The blended instances begin right after the opaque ones in the shared buffer. Only items
    // advance the counter.
    size_t instance = p.opaque.size();
    for (const auto& [d, idx] : p.backToFront) {
        if (idx >= 0) DrawBlendedItem(p, items[static_cast<size_t>(idx)], instance++);
        else DrawParticles(p, particles[static_cast<size_t>(-1 - idx)]);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void RenderServer::Impl::EndTarget() {
    // The element buffer binding is part of the vertex array, so leaving one bound would let later
    // buffer code change a mesh's indices.
    glBindVertexArray(0);
    glUseProgram(0);
    surface = nullptr;
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderServer::RenderCamera(const CameraParams& cam, RenderTarget* target, int defaultWidth, int defaultHeight) {
    auto t0 = std::chrono::steady_clock::now();
    Impl& m = *impl_;
    const int camIndex = m.stats.cameras++;
    // Writes the time in its destructor, so both the early return and the normal end are measured.
    // Cameras past the table's size are counted but not timed.
    struct CameraTimer {
        RenderStats& s;
        int index;
        std::chrono::steady_clock::time_point t0;
        ~CameraTimer() {
            if (index < RenderStats::kTimedCameras)
                s.cameraMs[index] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
    } timer{m.stats, camIndex, t0};
    Impl::CameraPass pass(cam);
    pass.target = target;
    const int tw = target ? target->width() : defaultWidth;
    const int th = target ? target->height() : defaultHeight;
    pass.px = cam.PixelRect(tw, th);
    const Rect& px = pass.px;
    pass.aspect = px.height > 0 ? px.width / px.height : 1.0f;
    pass.viewProj = cam.Projection(pass.aspect) * cam.View();
    pass.planes = CalculateFrustumPlanes(pass.viewProj);
    const FrustumPlanes& planes = pass.planes;

    // Culling (also counted when headless).
    m.CullItems(pass);
    m.stats.visible += static_cast<int>(pass.opaque.size() + pass.blended.size());
    // With no GPU or an empty rectangle the pass ends after culling, so that the visible counts
    // hold even when nothing is drawn. The sprites are counted here because their Draw is not
    // reached.
    if (!HasGpu() || px.width <= 0 || px.height <= 0) {
        m.stats.visible += static_cast<int>(m.sprites.Visible(cam, planes).size());
        m.stats.cpuMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return;
    }
    // The vertex arrays bound during the draws belong to the meshes, so the uploads have to come
    // before the first draw.
    for (uint32_t i : pass.opaque) m.items[i].draw.mesh->EnsureUploaded();
    for (uint32_t i : pass.blended) m.items[i].draw.mesh->EnsureUploaded();

    // The frame's shadow map: drawn by the first camera that receives shadows.
    pass.shadowsOn = m.hasSun && m.sun.shadows && m.sun.shadowStrength > 0 && cam.shadows;
    if (pass.shadowsOn && !m.shadowDrawn) {
        // Casters outside this camera's view can still throw shadows into it, so all items are
        // uploaded here and not just the visible ones.
        for (const Item& it : m.items) it.draw.mesh->EnsureUploaded();
        m.shadowMatrix = m.hasShadowView ? m.ShadowPass(m.shadowView, m.shadowAspect) : m.ShadowPass(cam, pass.aspect);
        m.shadowDrawn = true;
    }

    m.BeginTarget(pass);
    // Comes before the sorting, because the sort keys contain the lights chosen from this frame's
    // list. Without shadows the matrix is just the identity and the shadow strength is sent as 0.
    m.BeginSurfaceFrame(cam, pass.viewProj, pass.shadowsOn ? m.shadowMatrix : Mat4(1), pass.shadowsOn);
    m.SortOpaque(pass);
    m.SortBlended(pass);
    m.UploadPassInstances(pass);
    m.DrawOpaque(pass);
    if (cam.clearFlags == ClearFlags::Skybox) m.DrawSky(pass.viewProj);
    m.DrawBlended(pass);
    m.sprites.Draw(cam, pass.viewProj, planes, m.white->GlId(), m.stats);

    m.EndTarget();
    gl::CheckError("RenderServer::RenderCamera");
    m.stats.cpuMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace ic
