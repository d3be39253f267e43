// Camera, Light, Renderer/MeshRenderer, ParticleSystem, Terrain,
// RenderSettings and SkySwitcher.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/instance_list.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_subsystem.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/terrain.h"

#include <algorithm>
#include <cmath>

namespace ic {

namespace {
// Names the object by its hierarchy path in log messages, so the message leads to one place in the
// scene.
std::string Where(const Component& c) { return "object '" + c.transform().path() + "'"; }
} // namespace

// ---------------------------------------------------------------------------
// Camera

Camera::Camera() { InstanceList<Camera>::Add(this); }
// The list holds raw pointers, so a camera must leave it when destroyed. Disabled cameras stay
// listed, which is why main() and allCameras() test isActiveAndEnabled().
Camera::~Camera() { InstanceList<Camera>::Remove(this); }

// Builds a new snapshot on each call, so changed fields or a moved transform show at the next call
// with no cache to refresh. The transform's scale is not passed on.
CameraParams Camera::params() const {
    CameraParams p;
    p.position = transform().position();
    p.rotation = transform().rotation();
    p.orthographic = orthographic;
    // Same limits as Projection(), so readers of the snapshot see the angle really used: 200
    // becomes 179.
    p.fieldOfView = std::clamp(fieldOfView, 0.01f, 179.0f);
    p.orthographicSize = orthographicSize;
    p.nearClip = nearClipPlane;
    p.farClip = farClipPlane;
    p.viewport = rect;
    p.depth = depth;
    p.clearFlags = clearFlags;
    p.background = backgroundColor;
    p.cullingMask = cullingMask.bits;
    p.shadows = renderShadows;
    return p;
}

int Camera::pixelWidth() const { return static_cast<int>(params().PixelRect(Screen::width(), Screen::height()).width); }
int Camera::pixelHeight() const {
    return static_cast<int>(params().PixelRect(Screen::width(), Screen::height()).height);
}
// The ratio of the viewport, not of the screen: the left half of 1920 x 1080 gives 960 / 1080,
// about 0.89. A viewport without height gives 1.
float Camera::aspect() const { return params().Aspect(Screen::width(), Screen::height()); }

// The ic:: is needed in these wrappers: a plain name would find the member function itself, which
// takes one argument, and the call would not compile.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    return ic::WorldToScreenPoint(params(), Screen::width(), Screen::height(), world);
}
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ic::ScreenToWorldPoint(params(), Screen::width(), Screen::height(), screen);
}
Ray Camera::ScreenPointToRay(Vec2 screen) const {
    return ic::ScreenPointToRay(params(), Screen::width(), Screen::height(), screen);
}
// Undoes the pixel step of the screen conversion: in a viewport 960 wide starting at pixel 960,
// screen x 1440 gives (1440 - 960) / 960 = 0.5. Points out of view can fall outside 0..1, and z
// stays the depth in metres.
Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    CameraParams p = params();
    Rect px = p.PixelRect(Screen::width(), Screen::height());
    Vec3 s = ic::WorldToScreenPoint(p, Screen::width(), Screen::height(), world);
    return {px.width > 0 ? (s.x - px.x) / px.width : 0, px.height > 0 ? (s.y - px.y) / px.height : 0, s.z};
}

// Searches on each call, so enabling, disabling and retagging take effect at once. The earliest
// match in the list wins.
Camera* Camera::main() {
    for (Camera* c : InstanceList<Camera>::all())
        if (c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

// The vector is a copy, but its pointers are not owned and hold only as long as the cameras live.
std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : InstanceList<Camera>::all())
        if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

// Uses the viewport's aspect, so the planes match what this camera's projection covers.
FrustumPlanes CalculateFrustumPlanes(const Camera& cam) {
    return CalculateFrustumPlanes(cam.params(), cam.aspect());
}

// ---------------------------------------------------------------------------
// Light

Light::Light() { InstanceList<Light>::Add(this); }
Light::~Light() { InstanceList<Light>::Remove(this); }

// ---------------------------------------------------------------------------
// Renderers

Renderer::Renderer() { InstanceList<Renderer>::Add(this); }
// The base class keeps the list, so derived renderers such as MeshRenderer share it without code
// of their own.
Renderer::~Renderer() { InstanceList<Renderer>::Remove(this); }

// Copies the shared material on first use, so a colour set through the result does not change
// shared_, which other renderers may use. Later calls return the same copy.
Material* Renderer::material() {
    if (!own_) own_ = std::make_shared<Material>(shared_ ? *shared_ : Material());
    return own_.get();
}

// material() prefers own_, so a copy of the earlier material would hide the new one if it were
// kept. Pointers taken from material() before this call may no longer be valid.
void Renderer::setSharedMaterial(MaterialPtr m) {
    shared_ = std::move(m);
    own_.reset();
}

// Leaves shared_ alone. Null clears the own material, and the next material() call copies the
// shared one again.
void Renderer::setMaterial(MaterialPtr m) { own_ = std::move(m); }

bool Renderer::isDrawn() const { return enabled() && gameObject().activeInHierarchy(); }

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::Awake() { Apply(); }

// Builds the mesh and material from the fields and can run again after they change. Each run ends
// in setSharedMaterial(), so earlier edits made through material() are lost.
void MeshRenderer::Apply() {
    PrimitiveType prim;
    // Primitive names are tried before asset paths, so a model with the same name as a primitive
    // cannot be reached here.
    if (mesh.empty()) {
        mesh_.reset();
    } else if (ParsePrimitiveName(mesh, prim)) {
        mesh_ = Mesh::Primitive(prim);
    } else {
        // The cast is unchecked: the type asked for in Load() and the type cast to must stay the
        // same. A failed load leaves mesh_ null, and bounds() copes with that.
        mesh_ = std::static_pointer_cast<Mesh>(Assets::Load(typeid(Mesh), mesh));
        if (!mesh_) Log::Error("MeshRenderer on " + Where(*this) + ": model '" + mesh + "' could not be loaded");
    }
    if (materialAsset) {
        if (auto m = materialAsset.get()) {
            // Must come before material() below, which copies the shared material; the other way
            // round, the tinted copy would be dropped.
            setSharedMaterial(m);
            // `color` tints the file's material: one look serves renderers of many colours.
            if (!(color == Color{})) {
                // Multiplies channel by channel, alpha included: red 0.8 with a tint of 0.5 gives
                // 0.4. The result goes to this renderer's own copy, so the file's material keeps
                // its colour.
                const Color c = m->mainColor();
                material()->SetColor("_Color", {c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a});
            }
            // Apart from `color`, the inline fields below are not read once the material file has
            // loaded.
            return;
        }
        Log::Error("MeshRenderer on " + Where(*this) + ": material '" + materialAsset.path +
                   "' could not be loaded; using the inline fields");
    }
    ShaderKind kind = ShaderKind::Standard;
    if (!ParseShaderKind(shader, kind))
        Log::Warning("MeshRenderer on " + Where(*this) + ": unknown shader '" + shader + "'; using Standard");
    auto m = std::make_shared<Material>(kind);
    m->SetColor("_Color", color);
    if (texture) m->SetTexture("_MainTex", texture.get());
    m->SetTextureScale("_MainTex", tiling);
    m->SetTextureOffset("_MainTex", offset);
    m->SetColor("_EmissionColor", emission);
    // Nothing has to switch the keyword off again, because the material is new on each Apply().
    if (emissionEnabled) m->EnableKeyword("_EMISSION");
    m->SetColor("_DyeColor", dyeColor);
    m->SetFloat("_Glossiness", glossiness);
    m->SetBlendMode(blend);
    m->SetDoubleSided(doubleSided);
    setSharedMaterial(m);
}

// Without a mesh this is a box of zero size at the object. It is still valid, so TestPlanesAABB
// treats it as a point instead of rejecting it as empty.
Bounds MeshRenderer::bounds() const {
    if (!mesh_) {
        Vec3 p = transform().position();
        return {p, p};
    }
    return mesh_->localBounds().Transformed(transform().localToWorldMatrix());
}

// ---------------------------------------------------------------------------
// ParticleSystem

ParticleSystem::ParticleSystem() { InstanceList<ParticleSystem>::Add(this); }
ParticleSystem::~ParticleSystem() { InstanceList<ParticleSystem>::Remove(this); }

namespace {
// Shared by all particle systems and kept within 0..1 by SetQualityScale().
float gParticleQuality = 1;
}

void ParticleSystem::SetQualityScale(float scale) {
    // Finiteness is tested first because std::clamp lets NaN through. NaN and infinity become 1,
    // while 1.7 is clamped to 1.
    scale = std::isfinite(scale) ? std::clamp(scale, 0.0f, 1.0f) : 1.0f;
    if (scale == gParticleQuality) return;
    gParticleQuality = scale;
    // Systems not set up yet are skipped; they read the new scale in their first ApplySettings().
    for (ParticleSystem* p : InstanceList<ParticleSystem>::all())
        if (p->settingsApplied_) p->ApplySettings();
}

float ParticleSystem::qualityScale() { return gParticleQuality; }

// Works from the component's fields and not from the emitter's current values, so quality changes
// do not add up: a rate of 100 is 50 at scale 0.5 and 100 again at 1.
void ParticleSystem::ApplySettings() {
    ParticleSettings& s = emitter_.settings();
    s.duration = std::max(duration, 0.01f);
    s.looping = looping;
    s.playOnAwake = playOnAwake;
    s.startLifetimeMin = startLifetime;
    // A maximum below the start value is raised to it: 2 with a maximum of 0 gives 2..2, so a
    // fixed value needs only the first field. Speed and size follow the same rule.
    s.startLifetimeMax = std::max(startLifetime, startLifetimeMax);
    s.startSpeedMin = startSpeed;
    s.startSpeedMax = std::max(startSpeed, startSpeedMax);
    s.startSizeMin = startSize;
    s.startSizeMax = std::max(startSize, startSizeMax);
    s.startColor = startColor;
    s.gravityModifier = gravityModifier;
    const float q = gParticleQuality;
    s.emissionRate = std::max(rateOverTime, 0.0f) * q;
    s.emissionPerMetre = std::max(rateOverDistance, 0.0f) * q;
    // Scaling and sorting work on this copy and leave the component's own list as it was written.
    s.bursts = bursts;
    // A burst keeps at least one particle: 3 at scale 0.1 rounds to 0 and becomes 1. A count of
    // zero or less stays silent with 0.
    for (ParticleBurst& b : s.bursts) b.count = b.count > 0 ? std::max(1, int(std::lround(b.count * q))) : 0;
    std::sort(s.bursts.begin(), s.bursts.end(),
              [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    // The field is limited before scaling as well, so 200000 at 0.5 gives 50000. Unlike a burst,
    // the cap can reach 0.
    s.maxParticles = std::clamp(int(std::lround(std::clamp(maxParticles, 0, 100000) * q)), 0, 100000);
    s.shape = shape;
    s.shapeAngle = shapeAngle;
    s.shapeRadius = shapeRadius;
    s.sizeOverLifeStart = 1;
    s.sizeOverLifeEnd = sizeOverLifetimeEnd;
    s.colorOverLifeStart = {1, 1, 1, 1};
    s.colorOverLifeEnd = colorOverLifetimeEnd;
    s.drag = drag;
    s.orbitalSpeed = orbitalSpeed;
    s.localSpace = localSpace;
    // Starts from a new material, so a texture from an earlier call does not linger after the
    // field is cleared.
    material_ = Material(ShaderKind::Particle);
    material_.SetBlendMode(additive ? BlendMode::Additive : BlendMode::AlphaBlend);
    if (texture) material_.SetTexture("_MainTex", texture.get());
    settingsApplied_ = true;
}

void ParticleSystem::Awake() {
    ApplySettings();
    if (playOnAwake) emitter_.Play();
}

// OnDisable() stops the emitter, so a system that is enabled again has to be started here.
void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { emitter_.Stop(true); }

// May be called before Awake(); the test makes sure the emitter has its settings before it plays.
void ParticleSystem::Play() {
    if (!settingsApplied_) ApplySettings();
    emitter_.Play();
}
void ParticleSystem::Stop() { emitter_.Stop(false); }
void ParticleSystem::StopAndClear() { emitter_.Stop(true); }
void ParticleSystem::Clear() { emitter_.Clear(); }

// Simulating zero seconds hands the emitter the object's present pose, so the particles do not
// start from the pose of the last Simulate().
void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    emitter_.Simulate(0, TRS(transform().position(), transform().rotation(), Vec3(1)));
    emitter_.Emit(count);
}

// The pose is built with scale 1, so the object's own scale does not enter it.
void ParticleSystem::Simulate(float dt) {
    emitter_.Simulate(dt, TRS(transform().position(), transform().rotation(), Vec3(1)));
}

// ---------------------------------------------------------------------------
// Terrain

namespace {
uint64_t gTerrainEnableCounter = 0;
struct TerrainOrder {
    Terrain* terrain;
    uint64_t order;
};
// Terrains in the order they were enabled, oldest first. The list is created on first use, so it
// does not depend on the start-up order of statics in other files.
std::vector<TerrainOrder>& TerrainEnables() {
    static std::vector<TerrainOrder> v;
    return v;
}
} // namespace

Terrain::Terrain() = default;
// Erases here as well as in OnDisable(), since the list must not keep a pointer to a destroyed
// terrain. Erasing an absent entry does nothing.
Terrain::~Terrain() {
    auto& v = TerrainEnables();
    v.erase(std::remove_if(v.begin(), v.end(), [this](const TerrainOrder& t) { return t.terrain == this; }), v.end());
}

// A terrain already built by an earlier Rebuild() is not built twice.
void Terrain::Awake() {
    if (!built_) Rebuild();
}

// Erasing first keeps one entry per terrain and moves it to the end: enabling A, B and then A
// again leaves B, A.
void Terrain::OnEnable() {
    auto& v = TerrainEnables();
    v.erase(std::remove_if(v.begin(), v.end(), [this](const TerrainOrder& t) { return t.terrain == this; }), v.end());
    v.push_back({this, ++gTerrainEnableCounter});
}

void Terrain::OnDisable() {
    auto& v = TerrainEnables();
    v.erase(std::remove_if(v.begin(), v.end(), [this](const TerrainOrder& t) { return t.terrain == this; }), v.end());
}

// Searches from the back, so the terrain enabled last wins; when it is disabled, the one enabled
// before it takes over. Null if there is none.
Terrain* Terrain::activeTerrain() {
    auto& v = TerrainEnables();
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (it->terrain->isActiveAndEnabled()) return it->terrain;
    return nullptr;
}

std::vector<Terrain*> Terrain::activeTerrains() {
    std::vector<Terrain*> out;
    for (const auto& t : TerrainEnables())
        if (t.terrain->isActiveAndEnabled()) out.push_back(t.terrain);
    return out;
}

void Terrain::Rebuild() {
    if (resolution < 2 || resolution > 1025)
        Log::Warning("Terrain on " + Where(*this) + ": resolution " + std::to_string(resolution) +
                     " is outside 2..1025; clamped");
    data_ = TerrainData(resolution, size);
    // A heightmap takes precedence over generated hills. If it cannot be loaded, the error is
    // logged and no hills are made in its place.
    if (heightmap) {
        if (auto img = heightmap.get()) data_.SetHeightsFromImage(*img);
        else Log::Error("Terrain on " + Where(*this) + ": heightmap '" + heightmap.path + "' could not be loaded");
    } else if (hillsAmplitude > 0) {
        data_.GenerateHills(static_cast<uint32_t>(hillsSeed), hillsAmplitude, hillsFeatureSize);
    }
    // Must follow the height steps above, as the mesh is built from data_. Changing the fields
    // later has no effect on it until the next Rebuild().
    mesh_ = std::make_shared<Mesh>(data_.BuildMesh(), "terrain");
    // Keep properties set at run time (such as "_CentrePoint"); refresh the ones from fields.
    material_.SetShader(ShaderKind::Terrain);
    material_.SetColor("_Color", color);
    if (texture) material_.SetTexture("_MainTex", texture.get());
    material_.SetTextureScale("_MainTex", tiling);
    if (farTexture) material_.SetTexture("_FarTex", farTexture.get());
    material_.SetTextureScale("_FarTex", farTiling);
    material_.SetFloat("_BlendDistance", blendDistance);
    built_ = true;
}

// Samples relative to the terrain's position and adds its height back: local height 3 on a terrain
// at y 10 gives 13. Rotation and scale are not taken into account.
float Terrain::SampleHeight(Vec3 world) const {
    Vec3 origin = transform().position();
    return data_.SampleHeight(world.x - origin.x, world.z - origin.z) + origin.y;
}

Vec3 Terrain::GetNormal(Vec3 world) const {
    Vec3 origin = transform().position();
    return data_.SampleNormal(world.x - origin.x, world.z - origin.z);
}

// Shifts by position only, like SampleHeight(), where MeshRenderer uses the full matrix. Before
// the first build it is a single point.
Bounds Terrain::bounds() const {
    Vec3 o = transform().position();
    if (!mesh_) return {o, o};
    Bounds b = mesh_->localBounds();
    return {b.min + o, b.max + o};
}

// ---------------------------------------------------------------------------
// RenderSettings

namespace {
std::string gSkyName = "Default";
// Stands in while there is no render subsystem, so the static setters work without one.
EnvironmentSettings& FallbackEnvironment() {
    static EnvironmentSettings env;
    return env;
}
} // namespace

// The reference can point to the subsystem's settings or to the fallback, so fetch it anew rather
// than keep it.
EnvironmentSettings& RenderSettings::environment() {
    RenderSubsystem* r = RenderSubsystem::TryGet();
    return r ? r->environment() : FallbackEnvironment();
}

const std::string& RenderSettings::currentSky() {
    RenderSubsystem* r = RenderSubsystem::TryGet();
    return r ? r->skyName() : gSkyName;
}

// The lookup comes first, so an unknown name changes nothing. A known one overwrites the sky, both
// ambient colours and the fog colour; the other fog settings and the ambient intensity stay.
bool RenderSettings::SetSky(const std::string& name) {
    SkySettings s;
    if (!SkyPresets::Find(name, s)) {
        Log::Warning("RenderSettings: no sky named '" + name + "'");
        return false;
    }
    EnvironmentSettings& env = environment();
    env.sky = s;
    env.ambientSky = s.ambient;
    // The ground gets 55% of the sky's ambient light: 0.6 becomes 0.33. Alpha is fixed at 1.
    env.ambientGround = {s.ambient.r * 0.55f, s.ambient.g * 0.55f, s.ambient.b * 0.55f, 1};
    env.fog.color = s.fogColor;
    if (RenderSubsystem* r = RenderSubsystem::TryGet()) r->setSkyName(name);
    else gSkyName = name;
    return true;
}

void RenderSettings::SetFog(bool on) { environment().fog.enabled = on; }
bool RenderSettings::fogEnabled() { return environment().fog.enabled; }
void RenderSettings::SetFogColor(Color c) { environment().fog.color = c; }
void RenderSettings::SetFogDensity(float d) { environment().fog.density = std::max(d, 0.0f); }
void RenderSettings::SetAmbient(Color sky, Color ground, float intensity) {
    EnvironmentSettings& env = environment();
    env.ambientSky = sky;
    env.ambientGround = ground;
    env.ambientIntensity = std::max(intensity, 0.0f);
}

// Restores default values directly instead of calling SetSky(), so no preset is looked up.
void RenderSettings::Reset() {
    environment() = EnvironmentSettings{};
    if (RenderSubsystem* r = RenderSubsystem::TryGet()) r->setSkyName("Default");
    else gSkyName = "Default";
}

void RenderSettings::OnEnable() { Apply(); }

void RenderSettings::Apply() const {
    // Has to come before the lines below: SetSky() writes the ambient and fog colours, and the
    // component's own fields are meant to win. An unknown sky does not stop the rest from being
    // applied.
    if (!SetSky(sky)) Log::Warning("RenderSettings on " + Where(*this) + ": sky '" + sky + "' unknown; kept the current sky");
    EnvironmentSettings& env = environment();
    env.fog.enabled = fog;
    env.fog.mode = fogMode;
    env.fog.color = fogColor;
    env.fog.density = std::max(fogDensity, 0.0f);
    env.fog.start = fogStartDistance;
    env.fog.end = fogEndDistance;
    env.ambientSky = ambientSkyColor;
    env.ambientGround = ambientGroundColor;
    env.ambientIntensity = std::max(ambientIntensity, 0.0f);
    env.sunTint = sunTint;
}

// ---------------------------------------------------------------------------
// SkySwitcher

void SkySwitcher::Start() {
    // An index outside the list is passed over silently here, while SwitchToIndex() logs a
    // warning. A negative index thus leaves the scene's sky alone.
    if (applyOnStart && firstSceneIndex >= 0 && static_cast<size_t>(firstSceneIndex) < skies.size())
        SwitchTo(skies[static_cast<size_t>(firstSceneIndex)]);
}

void SkySwitcher::SwitchTo(std::string name) {
    // current_ changes only on success, so it keeps the last sky this component really set.
    if (RenderSettings::SetSky(name)) current_ = name;
}

void SkySwitcher::SwitchToIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= skies.size()) {
        // The cast to int comes before the subtraction, so an empty list prints -1 and not a huge
        // unsigned number.
        Log::Warning("SkySwitcher on " + Where(*this) + ": sky index " + std::to_string(index) + " is outside 0.." +
                     std::to_string(static_cast<int>(skies.size()) - 1));
        return;
    }
    SwitchTo(skies[static_cast<size_t>(index)]);
}

// ---------------------------------------------------------------------------
// Registration

void RegisterRenderTypes() {
    RegisterRenderAssetLoaders();
    Registry& r = Registry::Get();
    // The strings are separate from the C++ names and need not match them: "Depth" stands for
    // DepthOnly, and further down "material" is the field materialAsset.
    r.Enum<ClearFlags>("CameraClearFlags", {{"Skybox", ClearFlags::Skybox},
                                            {"SolidColor", ClearFlags::SolidColor},
                                            {"Depth", ClearFlags::DepthOnly},
                                            {"Nothing", ClearFlags::Nothing}});
    r.Enum<LightType>("LightType",
                      {{"Spot", LightType::Spot}, {"Directional", LightType::Directional}, {"Point", LightType::Point}});
    r.Enum<LightShadows>("LightShadows",
                         {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});
    r.Enum<BlendMode>("BlendMode",
                      {{"Opaque", BlendMode::Opaque}, {"AlphaBlend", BlendMode::AlphaBlend}, {"Additive", BlendMode::Additive}});
    r.Enum<EmitterShape>("ParticleShape",
                         {{"Cone", EmitterShape::Cone}, {"Sphere", EmitterShape::Sphere}, {"Point", EmitterShape::Point}});
    r.Enum<FogMode>("FogMode", {{"Linear", FogMode::Linear},
                                {"Exponential", FogMode::Exponential},
                                {"ExponentialSquared", FogMode::ExponentialSquared}});
    r.Record<ParticleBurst>("ParticleBurst").Field("time", &ParticleBurst::time, AtLeast(0).Unit("s")).Field("count", &ParticleBurst::count, AtLeast(0));

    // C++ code can write these public fields without passing through the limits given here, so
    // params() clamps the field of view itself.
    r.Component<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView, InRange(1, 179).Unit("degrees"))
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize, Above(0).Unit("m"))
        .Field("nearClipPlane", &Camera::nearClipPlane, Above(0).Unit("m"))
        .Field("farClipPlane", &Camera::farClipPlane, Above(0).Unit("m"))
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("rect", &Camera::rect)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("renderShadows", &Camera::renderShadows);

    r.Component<Light>("Light")
        .Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity, AtLeast(0))
        .Field("range", &Light::range, AtLeast(0).Unit("m"))
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength, InRange(0, 1))
        .Field("shadowDistance", &Light::shadowDistance, AtLeast(0).Unit("m"));

    r.Component<MeshRenderer>("MeshRenderer")
        .Field("mesh", &MeshRenderer::mesh)
        .Field("part", &MeshRenderer::part)
        .Field("material", &MeshRenderer::materialAsset)
        .Field("shader", &MeshRenderer::shader)
        .Field("color", &MeshRenderer::color)
        .Field("texture", &MeshRenderer::texture)
        .Field("tiling", &MeshRenderer::tiling)
        .Field("offset", &MeshRenderer::offset)
        .Field("emissionEnabled", &MeshRenderer::emissionEnabled)
        .Field("emission", &MeshRenderer::emission)
        .Field("dyeColor", &MeshRenderer::dyeColor)
        .Field("glossiness", &MeshRenderer::glossiness, InRange(0, 1))
        .Field("blend", &MeshRenderer::blend)
        .Field("doubleSided", &MeshRenderer::doubleSided)
        .Field("castShadows", &Renderer::castShadows)
        .Field("receiveShadows", &Renderer::receiveShadows);
    RegisterSpriteRenderer();

    // The Max fields go without a lower limit, since ApplySettings() raises them to their start
    // values. Changes to the fields reach the emitter only through that call.
    r.Component<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration, AtLeast(0).Unit("s"))
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime, AtLeast(0).Unit("s"))
        .Field("startLifetimeMax", &ParticleSystem::startLifetimeMax)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSpeedMax", &ParticleSystem::startSpeedMax)
        .Field("startSize", &ParticleSystem::startSize, AtLeast(0).Unit("m"))
        .Field("startSizeMax", &ParticleSystem::startSizeMax)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("rateOverTime", &ParticleSystem::rateOverTime, AtLeast(0).Unit("per s"))
        .Field("rateOverDistance", &ParticleSystem::rateOverDistance, AtLeast(0).Unit("per m"))
        .Field("bursts", &ParticleSystem::bursts)
        .Field("maxParticles", &ParticleSystem::maxParticles, AtLeast(0))
        .Field("shape", &ParticleSystem::shape)
        .Field("shapeAngle", &ParticleSystem::shapeAngle, InRange(0, 90).Unit("degrees"))
        .Field("shapeRadius", &ParticleSystem::shapeRadius, AtLeast(0).Unit("m"))
        .Field("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd, AtLeast(0))
        .Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd)
        .Field("drag", &ParticleSystem::drag, AtLeast(0).Unit("1/s"))
        .Field("orbitalSpeed", &ParticleSystem::orbitalSpeed, InRange(-3600, 3600).Unit("degrees per s"))
        .Field("localSpace", &ParticleSystem::localSpace)
        .Field("texture", &ParticleSystem::texture)
        .Field("additive", &ParticleSystem::additive)
        .Handler("Play", &ParticleSystem::Play)
        .Handler("Stop", &ParticleSystem::Stop)
        .Handler("Clear", &ParticleSystem::Clear)
        .Handler("Emit", &ParticleSystem::Emit);

    // hillsAmplitude has no limit: zero or less means that Rebuild() generates no hills.
    r.Component<Terrain>("Terrain")
        .Field("size", &Terrain::size, AtLeast(0).Unit("m"))
        .Field("resolution", &Terrain::resolution, InRange(2, 1025))
        .Field("heightmap", &Terrain::heightmap)
        .Field("hillsSeed", &Terrain::hillsSeed)
        .Field("hillsAmplitude", &Terrain::hillsAmplitude)
        .Field("hillsFeatureSize", &Terrain::hillsFeatureSize, Above(0).Unit("m"))
        .Field("color", &Terrain::color)
        .Field("texture", &Terrain::texture)
        .Field("tiling", &Terrain::tiling)
        .Field("farTexture", &Terrain::farTexture)
        .Field("farTiling", &Terrain::farTiling)
        .Field("blendDistance", &Terrain::blendDistance, Above(0).Unit("m"))
        .Field("castShadows", &Terrain::castShadows);

    // These fields act only when Apply() copies them to the environment, which OnEnable() does.
    r.Component<RenderSettings>("RenderSettings")
        .Field("sky", &RenderSettings::sky)
        .Field("fog", &RenderSettings::fog)
        .Field("fogMode", &RenderSettings::fogMode)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogDensity", &RenderSettings::fogDensity, AtLeast(0).Unit("per m"))
        .Field("fogStartDistance", &RenderSettings::fogStartDistance, AtLeast(0).Unit("m"))
        .Field("fogEndDistance", &RenderSettings::fogEndDistance, AtLeast(0).Unit("m"))
        .Field("ambientSkyColor", &RenderSettings::ambientSkyColor)
        .Field("ambientGroundColor", &RenderSettings::ambientGroundColor)
        .Field("ambientIntensity", &RenderSettings::ambientIntensity, AtLeast(0))
        .Field("sunTint", &RenderSettings::sunTint);

    // Both handlers end in SetSky(), so an unknown name or a bad index leaves the sky as it is.
    r.Component<SkySwitcher>("SkySwitcher")
        .Field("skies", &SkySwitcher::skies)
        .Field("firstSceneIndex", &SkySwitcher::firstSceneIndex)
        .Field("applyOnStart", &SkySwitcher::applyOnStart)
        .Handler("SwitchTo", &SkySwitcher::SwitchTo)
        .Handler("SwitchToIndex", &SkySwitcher::SwitchToIndex);
}

} // namespace ic
