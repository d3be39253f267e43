// The render server: GPU state, per-frame draw lists and camera rendering.
// It knows nothing of scene objects; components submit to it every frame.
//
// Frame protocol:
//   server.BeginFrame();
//   server.Submit(...), SubmitParticles(...), SetDirectionalLight(...), AddPointLight(...);
//   server.RenderCamera(cameraA); server.RenderCamera(cameraB); ...   // in depth order
//   server.EndFrame();                                                // drops the lists
// Pointers passed to Submit must stay valid until EndFrame.
//
// Headless: with no GL context (Init(false) or no window) every call is
// accepted, nothing is drawn, and statistics still count the submissions.
//
// Drawing order per camera: clear (by the camera's flags), shadow map of the
// directional light (once per frame, see SetShadowView), opaque items in instanced batches (same mesh, part,
// texture, emission and dye share one draw call; "_Color" goes per instance),
// sky, then alpha-blended items and particles back to front, then sprites (sorting order, then back to front).
#pragma once

#include "engine/render/camera_math.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particles.h"
#include "engine/render/sky.h"

#include <memory>
#include <vector>

namespace ic {

struct DirectionalLight {
    Vec3 direction{0.3f, -1.0f, 0.5f}; // direction the light travels (world)
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    bool shadows = true;
    bool softShadows = false;    // blurred shadow edges (more taps) instead of the one filtered tap
    float shadowStrength = 0.8f; // 0 = no darkening, 1 = black shadows
    float shadowDistance = 60;   // metres from the camera covered by the shadow map
    float shadowBias = 0.0015f;  // depth bias in shadow-map units
};

struct PointLight {
    Vec3 position{0};
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10; // metres; no light beyond
};

struct EnvironmentSettings {
    SkySettings sky;
    FogSettings fog;
    Color ambientSky{0.45f, 0.5f, 0.6f, 1};    // ambient from above
    Color ambientGround{0.25f, 0.23f, 0.2f, 1}; // ambient from below
    float ambientIntensity = 1;
    Color sunTint{1, 1, 1, 1}; // multiplies the directional light's colour (an environment's daylight or moonlight)
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    Mat4 model{1};
    int part = -1;           // -1 = every part of the mesh
    int layer = 0;           // 0..31, checked against the camera's culling mask
    bool castShadows = true;
    bool receiveShadows = true;
};

struct SpriteDraw; // engine/render/sprite_pass.h

struct ParticleDraw {
    const ParticleEmitter* emitter = nullptr;
    const Material* material = nullptr; // null: soft white dots, alpha-blended
    int layer = 0;
};

struct RenderStats {
    int submitted = 0;      // items this frame
    int visible = 0;        // items that passed camera culling, summed over cameras
    int drawCalls = 0;
    int shadowCasters = 0;
    int particles = 0;      // particles drawn
    int cameras = 0;
    int shadowPasses = 0;   // shadow maps drawn
    long long triangles = 0; // triangles submitted to the GPU (shadow passes included)
    double cpuMs = 0;       // CPU time spent in RenderCamera this frame
    static constexpr int kTimedCameras = 4;
    double cameraMs[kTimedCameras] = {}; // CPU time of the first cameras, in drawing order
};

// Colour formats of a render target: 8-bit display colour, or the linear
// light of the 3D image (half floats, packed floats, 10-bit fixed point).
enum class TargetFormat { Rgba8, Rgba16F, R11G11B10F, Rgb10A2 };

// An offscreen colour (+ depth) framebuffer.
class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    // False (logged unless quiet) when the GPU cannot draw into that format.
    bool Create(int width, int height, TargetFormat format = TargetFormat::Rgba8, bool depth = true,
                bool quiet = false);
    TargetFormat format() const { return format_; }
    void Release();
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t Framebuffer() const { return fbo_; }
    uint32_t ColorTexture() const { return color_; }
    // Reads the colour buffer (RGBA8, first row at the top).
    bool ReadPixels(Image& out) const;

private:
    uint32_t fbo_ = 0, color_ = 0, depth_ = 0, generation_ = 0;
    int width_ = 0, height_ = 0;
    TargetFormat format_ = TargetFormat::Rgba8;
};

class RenderServer {
public:
    RenderServer();
    ~RenderServer();
    RenderServer(const RenderServer&) = delete;
    RenderServer& operator=(const RenderServer&) = delete;

    // Builds the GPU resources when a GL context is current (and useGpu).
    // Returns false only when a context exists but a shader failed to build.
    bool Init(bool useGpu = true, int shadowMapSize = 2048);
    void Shutdown();
    bool HasGpu() const;

    void BeginFrame();
    void Submit(const DrawItem& item);
    void SubmitParticles(const ParticleDraw& p);
    void SubmitSprite(const SpriteDraw& s); // drawn after the blended items, see sprite_pass.h
    void SetDirectionalLight(const DirectionalLight& light);
    void ClearDirectionalLight();
    void AddPointLight(const PointLight& light); // the 8 nearest to the camera are used
    EnvironmentSettings& environment();
    const EnvironmentSettings& environment() const;

    // The view the frame's one shadow map is fitted to (normally the main
    // camera). Without one, the first camera drawn with shadows is used.
    void SetShadowView(const CameraParams& cam, float aspect);

    // Draws the submitted items as seen by `cam` into `target` (null = the
    // default framebuffer of `defaultWidth` x `defaultHeight` pixels). The
    // sun's shadow map is drawn once per frame, by the first camera that
    // receives shadows; later cameras reuse it.
    void RenderCamera(const CameraParams& cam, RenderTarget* target, int defaultWidth, int defaultHeight);
    void EndFrame();

    const RenderStats& stats() const;
    int shadowMapSize() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ic
