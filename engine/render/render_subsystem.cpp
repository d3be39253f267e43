/*
 * Turns the live scene into one picture a frame and owns what that takes: the window, the render
 * server, the post-processing and the GUI. Init brings these up in that order and Shutdown takes
 * them down in reverse. Within a frame, Frame moves the particles on, Render copies lights,
 * meshes, sprites, terrains and particles into the server's lists and draws the cameras, and
 * BeginGUI and EndGUI lay the interface over the result. EndGUI comes last because it also takes
 * the screenshot and swaps the buffers. Without a window the same calls work, but at most
 * statistics come out.
 */
#include "engine/render/render_subsystem.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_util.h"
#include "engine/render/global_illumination.h"
#include "engine/render/instance_list.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/sprite_pass.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ic {

namespace {
// The subsystem that TryGet and Screen answer for. The first one constructed takes the place, a
// later Init takes it over, and the destructor gives it up only if it still holds it, so
// destroying a second instance leaves the pointer intact.
RenderSubsystem* gCurrent = nullptr;

// A camera whose whole view a later one clears and draws over (in drawing
// order, on the same target) leaves nothing on screen: it is not drawn.
std::vector<Camera*> SeenCameras(const std::vector<Camera*>& cams) {
    // Clamps the corners, not the size, so only the on-screen part of a view counts: x = -0.5 with
    // width 1 becomes x = 0 with width 0.5.
    auto clamped = [](const Rect& r) {
        const float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
        const float x1 = std::clamp(r.x + r.width, 0.0f, 1.0f), y1 = std::clamp(r.y + r.height, 0.0f, 1.0f);
        return Rect{x0, y0, x1 - x0, y1 - y0};
    };
    std::vector<Camera*> seen;
    for (size_t i = 0; i < cams.size(); ++i) {
        const Rect a = clamped(cams[i]->rect);
        bool hidden = false;
        for (size_t j = i + 1; j < cams.size() && !hidden; ++j) {
            const Camera* c = cams[j];
            // A camera that keeps the colours already drawn lets the earlier view show through, so
            // it hides nothing.
            if (c->clearFlags != ClearFlags::Skybox && c->clearFlags != ClearFlags::SolidColor) continue;
            const Rect b = clamped(c->rect);
            // One later camera must cover the view alone. Two halves side by side that together
            // cover a full view do not hide it.
            hidden = b.x <= a.x && b.y <= a.y && b.x + b.width >= a.x + a.width && b.y + b.height >= a.y + a.height;
        }
        if (!hidden) seen.push_back(cams[i]);
    }
    return seen;
}

const char* ModeName(WindowMode m) {
    switch (m) {
    case WindowMode::Windowed: return "windowed";
    case WindowMode::Offscreen: return "offscreen";
    default: return "none";
    }
}
} // namespace

RenderSubsystem::RenderSubsystem(RenderConfig config) : config_(std::move(config)) {
    if (!gCurrent) gCurrent = this;
}

RenderSubsystem::~RenderSubsystem() {
    Shutdown();
    if (gCurrent == this) gCurrent = nullptr;
}

RenderSubsystem* RenderSubsystem::TryGet() { return gCurrent; }

// Stores a cleaned copy of the settings. The copy starts from the defaults and is filled field by
// field, so a field added to RenderQuality has no effect until it is copied here too.
void RenderSubsystem::SetQuality(const RenderQuality& q) {
    // std::clamp passes NaN through, since every comparison with it is false; hence this test
    // first. Infinity also gives the fallback, not the upper limit.
    auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    RenderQuality c;
    c.shadowMapSize = std::clamp(q.shadowMapSize, 256, 8192);
    c.shadowDistance = std::clamp(finite(q.shadowDistance, 60), 1.0f, 10000.0f);
    c.particleScale = std::clamp(finite(q.particleScale, 1), 0.0f, 1.0f);
    c.renderScale = std::clamp(finite(q.renderScale, 1), 0.25f, 1.0f);
    c.frameRateCap = std::clamp(q.frameRateCap, 0, 1000);
    c.softShadows = q.softShadows;
    c.bloom = q.bloom;
    c.antiAliasing = q.antiAliasing;
    c.exposure = std::clamp(finite(q.exposure, 1), 0.05f, 8.0f);
    if (c.shadowMapSize != server_.shadowMapSize()) {
        // The shadow map is part of the server's GPU resources: built again at the new size.
        if (!server_.Init(window_.HasContext(), c.shadowMapSize) && window_.HasContext())
            Log::Error("Render: shadow map of " + std::to_string(c.shadowMapSize) + " texels could not be built");
    }
    ParticleSystem::SetQualityScale(c.particleScale);
    quality_ = c;
}

// A missing window is not an error: the subsystem goes on in mode None. Only shaders that fail to
// build with a context present make this return false, and initialised_ then stays false, which
// turns Render and the GUI calls into no-ops.
bool RenderSubsystem::Init(std::string& error) {
    gCurrent = this;
    if (!window_.Create(config_.window)) {
        Log::Warning("Render: no window (" + std::string(ModeName(config_.window.mode)) +
                     " mode failed); running without drawing");
        WindowDesc headless = config_.window;
        headless.mode = WindowMode::None;
        window_.Create(headless);
    }
    if (!server_.Init(window_.HasContext(), config_.shadowMapSize) && window_.HasContext()) {
        error = "the renderer's shaders could not be built (see the log)";
        return false;
    }
    if (window_.HasContext() && !post_.Init())
        Log::Warning("Render: no post-processing; the 3D image is drawn straight to the window");
    gui_.Init(&window_);
    initialised_ = true;
    RenderSettings::Reset();
    return true;
}

int RenderSubsystem::screenWidth() const { return window_.pixelWidth(); }
int RenderSubsystem::screenHeight() const { return window_.pixelHeight(); }

// Only notes the path; EndGUI saves the picture once the frame is complete. A second request
// before then replaces the first, and an empty path cancels it.
void RenderSubsystem::RequestScreenshot(const std::string& path) { screenshotPath_ = path; }

void RenderSubsystem::Frame() {
    float dt = Engine::Get().deltaTime();
    // A disabled system that still has particles is simulated with a step of 0, so no time passes
    // for it; a disabled and empty one is skipped.
    for (ParticleSystem* p : InstanceList<ParticleSystem>::all())
        if (p->isActiveAndEnabled() || p->particleCount() > 0) p->Simulate(p->isActiveAndEnabled() ? dt : 0);
}

void RenderSubsystem::Render() {
    if (!initialised_) return;
    // This return comes before BeginFrame, so the server's frame is never left open.
    if (!server_.HasGpu() && !config_.cullWithoutGpu) {
        // Nothing can be drawn: no submission, no culling; the cameras are still counted.
        lastStats_ = {};
        lastStats_.cameras = static_cast<int>(Camera::allCameras().size());
        return;
    }
    server_.BeginFrame();

    bool haveSun = false;
    for (Light* l : InstanceList<Light>::all()) {
        if (!l->isActiveAndEnabled()) continue;
        if (l->type == LightType::Directional) {
            if (haveSun) continue; // the first directional light is the sun
            DirectionalLight d;
            d.direction = l->transform().forward();
            d.color = l->color;
            d.intensity = l->intensity;
            d.shadows = l->shadows != LightShadows::None;
            // Soft edges need both the light and the quality setting to ask for them.
            d.softShadows = l->shadows == LightShadows::Soft && quality_.softShadows;
            d.shadowStrength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
            // The shorter of the two distances wins, but at least 1 metre: a light asking for 150
            // under a quality limit of 60 gets 60.
            d.shadowDistance = std::max(std::min(l->shadowDistance, quality_.shadowDistance), 1.0f);
            server_.SetDirectionalLight(d);
            haveSun = true;
        } else {
            // Every light that is not directional lands here and shines in all directions as a
            // point light.
            server_.AddPointLight({l->transform().position(), l->color, l->intensity, l->range});
        }
    }
    // These share the list with the scene's own point lights, so they compete for the few nearest
    // ones the server uses.
    for (const PointLight& l : GlobalIllumination::EmissiveLights()) server_.AddPointLight(l);
    for (Renderer* r : InstanceList<Renderer>::all()) {
        // Mesh renderers are tried first, then sprites; a renderer of another kind is passed over.
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr) {
            auto* sr = dynamic_cast<SpriteRenderer*>(r);
            if (!sr || !sr->isDrawn() || !sr->drawMaterial()) continue;
            SpriteDraw s;
            s.model = sr->QuadMatrix();
            s.uvRect = sr->UVRect();
            s.material = sr->drawMaterial();
            s.layer = sr->gameObject().layer;
            s.order = sr->sortingOrder;
            s.bounds = sr->bounds();
            server_.SubmitSprite(s);
            continue;
        }
        if (!mr->isDrawn() || !mr->meshData() || !mr->drawMaterial()) continue;
        DrawItem d;
        // Mesh and material go in as bare pointers. They must outlive EndFrame at the bottom of
        // this function, so nothing in between may destroy them.
        d.mesh = mr->meshData();
        d.material = mr->drawMaterial();
        d.model = mr->transform().localToWorldMatrix();
        d.part = mr->part;
        d.layer = mr->gameObject().layer;
        d.castShadows = mr->castShadows;
        d.receiveShadows = mr->receiveShadows;
        server_.Submit(d);
    }
    for (Terrain* t : Terrain::activeTerrains()) {
        if (!t->mesh()) continue;
        DrawItem d;
        d.mesh = t->mesh();
        d.material = &t->materialTemplate();
        // Only the position is used: rotating or scaling a terrain's transform does not change how
        // it is drawn.
        d.model = TRS(t->transform().position(), Quat(1, 0, 0, 0), Vec3(1));
        d.layer = t->gameObject().layer;
        d.castShadows = t->castShadows;
        server_.Submit(d);
    }
    for (ParticleSystem* p : InstanceList<ParticleSystem>::all()) {
        // Tests the object, not the component, so a disabled system keeps showing the particles it
        // still has, in step with Frame.
        if (!p->gameObject().activeInHierarchy() || p->particleCount() == 0) continue;
        server_.SubmitParticles({&p->emitter(), &p->material(), p->gameObject().layer});
    }

    std::vector<Camera*> cams = Camera::allCameras();
    // The stable sort keeps cameras of equal depth in their listed order, so which one ends up on
    // top does not flicker between frames. SeenCameras relies on this order too.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    const bool draw = !window_.IsMinimized();
    const int w = window_.pixelWidth(), h = window_.pixelHeight();
    // With no camera nothing else would clear the window, and old contents could stay on screen.
    if (draw && cams.empty() && server_.HasGpu()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Size of the 3D image: a 1920-pixel width at scale 0.5 gives 960. The floor of 1 keeps the
    // target valid when the window has no area.
    const int sw = std::max(1, int(float(w) * quality_.renderScale)), sh = std::max(1, int(float(h) * quality_.renderScale));
    // One shadow map a frame, fitted to the camera the player looks through: the
    // main camera, or else the widest shadowed view (the later one on a tie).
    {
        Camera* shadowCam = Camera::main();
        if (shadowCam && !shadowCam->renderShadows) shadowCam = nullptr;
        float best = -1;
        for (Camera* c : cams) {
            // A main camera with shadows ends the search before it starts. Otherwise areas are
            // compared, so a full view (1) beats a half-width one (0.5).
            if (shadowCam || !c->renderShadows) continue;
            const float area = c->rect.width * c->rect.height;
            if (area >= best) best = area, shadowCam = c;
        }
        // shadowCam moves up as the loop runs, so each next candidate must lie deeper than the
        // last one taken; equal depth does not replace it.
        for (Camera* c : cams) // a full view drawn over the main one hides it: its view is the one seen
            if (shadowCam && c != shadowCam && c->renderShadows && c->depth > shadowCam->depth &&
                c->rect.width >= 1 && c->rect.height >= 1 && c->clearFlags != ClearFlags::DepthOnly &&
                c->clearFlags != ClearFlags::Nothing)
                shadowCam = c;
        if (shadowCam) {
            const CameraParams p = shadowCam->params();
            server_.SetShadowView(p, p.Aspect(sw, sh));
        }
    }
    // Every camera draws linear light into the scene target (at the render
    // scale); the post-processing brings it to the window's size, tone-mapped.
    RenderTarget* scene = draw && server_.HasGpu() && !cams.empty() ? post_.SceneTarget(sw, sh) : nullptr;
    // The target is null when minimised, without GL or cameras, or when post-processing cannot
    // supply one. With GL, the last case draws straight to the window at full size, without the
    // render scale.
    if (scene) {
        for (Camera* c : SeenCameras(cams)) server_.RenderCamera(c->params(), scene, w, h);
    } else if (draw) {
        // Without GL every camera is culled, for the statistics of what each would draw.
        for (Camera* c : server_.HasGpu() ? SeenCameras(cams) : cams) server_.RenderCamera(c->params(), nullptr, w, h);
    }
    // Copied before Resolve, which is handed this copy; copying afterwards would overwrite
    // anything it adds.
    lastStats_ = server_.stats();
    if (scene) {
        PostSettings ps;
        ps.exposure = quality_.exposure;
        ps.bloom = quality_.bloom;
        ps.antiAliasing = quality_.antiAliasing;
        post_.Resolve(ps, nullptr, w, h, &lastStats_);
    }
    // Reached when minimised as well, so each BeginFrame above has its EndFrame.
    server_.EndFrame();
}

void RenderSubsystem::BeginGUI() {
    if (!initialised_) return;
    if (server_.HasGpu()) {
        // The GUI covers the whole window, whatever framebuffer and viewport the last camera left
        // bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, window_.pixelWidth(), window_.pixelHeight());
    }
    if (pointerSource_) {
        Vec2 p{-1, -1};
        bool down = false;
        // A source that returns false counts as a released button, so a press cannot stay stuck
        // when the source drops out. Unless the source writes a position, it is (-1, -1), outside
        // the window.
        if (!pointerSource_(p, down)) down = false;
        // Only changes are passed on; a source at rest does not set the pointer again every frame.
        if (p != lastPointer_ || down != lastPointerDown_) gui_.SetPointer(p.x, p.y, down);
        lastPointer_ = p;
        lastPointerDown_ = down;
    }
    gui_.BeginFrame(Engine::Get().unscaledDeltaTime());
}

void RenderSubsystem::EndGUI() {
    if (!initialised_) return;
    float dt = Engine::Get().unscaledDeltaTime();
    // Moves a tenth of the way to the new frame time, which steadies the readout: from 16 ms, one
    // frame of 26 ms gives 17 ms.
    smoothedDt_ += (dt - smoothedDt_) * 0.1f;
    if (showStats) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "%.1f ms (%.0f fps)\ncameras %d  draws %d\nvisible %d / %d  particles %d\nrender cpu %.2f ms",
                      smoothedDt_ * 1000.0f, smoothedDt_ > 0 ? 1.0f / smoothedDt_ : 0.0f, lastStats_.cameras,
                      lastStats_.drawCalls, lastStats_.visible, lastStats_.submitted, lastStats_.particles,
                      lastStats_.cpuMs);
        const float w = static_cast<float>(gui_.screenWidth());
        // Keeps 4 pixels from the right edge: at a width of 1280 the box runs from 1030 to 1276.
        Rect box{w - 250, 4, 246, 70};
        Draw2D::FillRect(box, {0, 0, 0, 0.55f}, 4);
        TextStyle ts;
        ts.fontSize = 14;
        ts.color = {0.9f, 1, 0.9f, 1};
        Draw2D::Text({box.x + 6, box.y + 4, box.width - 12, box.height - 8}, text, ts);
    }
    gui_.EndFrame();
    // Must come after the GUI's EndFrame, to have the whole frame, and before the swap, after
    // which the back buffer's contents are undefined.
    if (!screenshotPath_.empty()) {
        std::string err;
        if (SaveScreenshot(screenshotPath_, window_.pixelWidth(), window_.pixelHeight(), err))
            Log::Info("Screenshot saved to " + screenshotPath_);
        else
            Log::Error("Screenshot failed: " + err);
        // Cleared after a failure too, so a bad path is tried once and not every frame.
        screenshotPath_.clear();
    }
    if (!window_.IsMinimized()) window_.SwapBuffers();
}

// Keeps one scene's sky, fog and emissive lights from carrying over into the next.
void RenderSubsystem::SceneUnloading() {
    RenderSettings::Reset();
    GlobalIllumination::Clear();
}

// Safe to repeat: the flag makes a second call, such as the destructor's, return at once. The
// window goes last because the GL context the others release their resources in belongs to it.
void RenderSubsystem::Shutdown() {
    if (!initialised_) return;
    initialised_ = false;
    gui_.Shutdown();
    post_.Release();
    server_.Shutdown();
    window_.Destroy();
}

// Writes everything under out["render"]. The environment values are the current ones, while the
// counts date from the last Render.
void RenderSubsystem::Dump(Json& out) {
    Json r;
    r["window"] = ModeName(window_.mode());
    r["screen"] = Json::array({window_.pixelWidth(), window_.pixelHeight()});
    r["sky"] = skyName_;
    const EnvironmentSettings& env = server_.environment();
    r["fog"] = env.fog.enabled;
    r["fog_color"] = Json::array({env.fog.color.r, env.fog.color.g, env.fog.color.b});
    r["fog_density"] = env.fog.density;
    r["ambient_sky"] = Json::array({env.ambientSky.r, env.ambientSky.g, env.ambientSky.b});
    r["sun_tint"] = Json::array({env.sunTint.r, env.sunTint.g, env.sunTint.b});
    r["cameras"] = lastStats_.cameras;
    r["submitted"] = lastStats_.submitted;
    r["visible"] = lastStats_.visible;
    r["drawCalls"] = lastStats_.drawCalls;
    r["particles"] = lastStats_.particles;
    r["emissive_lights"] = GlobalIllumination::EmissiveLights().size();
    out["render"] = r;
}

namespace Screen {
// Gives 0 while no subsystem exists, so callers that divide by the size must check for it.
int width() { return gCurrent ? gCurrent->screenWidth() : 0; }
int height() { return gCurrent ? gCurrent->screenHeight() : 0; }
} // namespace Screen

} // namespace ic
