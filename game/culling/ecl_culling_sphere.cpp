/*
 * Shows renderers that are both near the active camera and in its view, or in the view of an
 * optional orthographic side camera, and hides the others. Start finds the cameras, resets them to
 * the main one, registers what lies under the root and starts the passes. The camera methods share
 * m_activeCamera and m_orthoCamera with CullingPass, so a switch takes effect at the next pass.
 * The index m_activeCameraID is -1 for the main camera and otherwise a position in
 * m_additionalCamera.
 */
#include "game/culling/ecl_culling_sphere.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace game {

const char* const ECL_CullingSphere::kNoCamera =
    "You need to add this script to your MAIN CAMERA! \nIf you are not sure on how to set this up, pleaser refer to "
    "the manual!";
const char* const ECL_CullingSphere::kNoOrthoCamera =
    "You need to create an orthogonal camera and make it first child of MAIN CAMERA! \nIf you are not sure on how to "
    "set this up, pleaser refer to the manual!";
const char* const ECL_CullingSphere::kNoAdditionalCameras =
    "Use Additional Cameras is enabled but no additional camera was found in the list!";
const char* const ECL_CullingSphere::kNoRoot =
    "Parent Root Transform is missing! \n This field needs a root game object from your hierarchy, e.g. _World or "
    "_Scene";

// Just the first child is looked at, so a side camera placed second or deeper is not found. Null
// is accepted because SetActiveCamera may pass an empty camera slot.
ic::Camera* ECL_CullingSphere::FirstChildCamera(const ic::Component* c) {
    if (!c) return nullptr;
    ic::Transform* child = c->transform().GetChild(0);
    return child ? child->gameObject().GetComponent<ic::Camera>() : nullptr;
}

bool ECL_CullingSphere::TestPlanesAABB(const ic::FrustumPlanes& planes, const ic::Bounds& box) {
    return ic::TestPlanesAABB(planes, box);
}

void ECL_CullingSphere::Start() {
    m_transform = &transform();
    m_mainCamera = GetComponent<ic::Camera>();
    if (!m_mainCamera) return Fail(kNoCamera);
    if (m_useOrthoCamera) {
        m_orthoCamera = FirstChildCamera(this);
        if (!m_orthoCamera) return Fail(kNoOrthoCamera);
    }
    // An empty camera list is worth a warning but does not stop start-up, since the main camera
    // can still do the culling.
    if (m_useAdditionalCameras && m_additionalCamera.empty()) ic::Log::Warning(kNoAdditionalCameras);
    m_activeCameraID = -1;
    // This sets m_activeCamera, without which CullingPass returns at once, so it has to come
    // before the passes start.
    ResetCameras();
    if (!m_parentRootTransform) return Fail(kNoRoot);
    if (m_tagsToCull.empty()) m_tagsToCull = {"Untagged"};
    RegisterUnderRoot();
    StartPasses(0.5f);
}

void ECL_CullingSphere::CullingPass() {
    ic::Camera* cam = m_activeCamera.get();
    if (!cam) return;
    m_frustumPlanes = ic::CalculateFrustumPlanes(*cam);
    ic::Camera* ortho = m_useOrthoCamera ? m_orthoCamera.get() : nullptr;
    if (ortho) m_frustumPlanesOrtho = ic::CalculateFrustumPlanes(*ortho);
    // Squared anew in each pass, so a radius changed while the game runs counts from the next pass
    // on.
    m_sqrCullingRadius = m_cullingRadius * m_cullingRadius;
    // The centre follows the active camera, not this object, and m_offsetY moves it up or down
    // from there.
    const ic::Vec3 centre = cam->transform().position() + ic::Vec3(0, m_offsetY, 0);
    PruneRegistry();
    for (size_t i = 0; i < m_renderObjects.size(); ++i) {
        Entry& e = m_renderObjects[i];
        ic::Renderer* r = e.renderer.get();
        if (!r) continue;
        const ic::Bounds b = r->bounds();
        m_isMainCameraAABB = TestPlanesAABB(m_frustumPlanes, b);
        // Without an orthographic camera this is false before the planes are read, so planes kept
        // from an earlier pass cannot show anything.
        m_isOrthoCameraAABB = ortho && TestPlanesAABB(m_frustumPlanesOrtho, b);
        const float d2 = b.SqrDistance(centre);
        // The radius limits the active camera's view alone. With a radius of 50, an object 200
        // away is hidden even in plain view of that camera, yet shown if the orthographic camera
        // sees it.
        if ((d2 < m_sqrCullingRadius && m_isMainCameraAABB) || m_isOrthoCameraAABB) ShowEntry(e);
        else HideEntry(e, false);
    }
}

void ECL_CullingSphere::ResetCameras() {
    if (m_useAdditionalCameras) {
        for (const auto& c : m_additionalCamera) {
            if (!c) continue;
            // The extra cameras and their side cameras are turned off first, whichever was active,
            // and then the main camera is turned on. Empty slots in the list are skipped.
            c->setEnabled(false);
            if (ic::Camera* side = FirstChildCamera(c.get())) side->setEnabled(false);
        }
    }
    if (ic::Camera* main = m_mainCamera.get()) main->setEnabled(true);
    m_activeCamera = m_mainCamera;
    if (m_useOrthoCamera && m_orthoCamera) {
        m_orthoCamera = FirstChildCamera(m_mainCamera.get());
        if (m_orthoCamera) m_orthoCamera->setEnabled(true);
    }
}

// Steps through the cameras in a ring. With two extra cameras, calls starting from -1 give 0, then
// 1, then 2, which is out of range and brings back the main camera and -1.
void ECL_CullingSphere::SwitchActiveCamera() {
    if (!m_useAdditionalCameras) return;
    ++m_activeCameraID;
    SetActiveCamera(m_activeCameraID);
}

void ECL_CullingSphere::SetActiveCamera(int /*cameraID: the current m_activeCameraID is applied*/) {
    if (!m_useAdditionalCameras) return;
    const int count = static_cast<int>(m_additionalCamera.size());
    if (m_activeCameraID >= count || m_activeCameraID < 0) {
        m_activeCameraID = -1;
        ResetCameras();
        return;
    }
    const int id = m_activeCameraID;
    // Switching goes up by one, so the camera to turn off is the one just before the new index:
    // the main camera for index 0, otherwise the entry at id - 1. Its side camera goes off with
    // it.
    if (id == 0) {
        if (ic::Camera* main = m_mainCamera.get()) main->setEnabled(false);
        if (m_useOrthoCamera)
            if (ic::Camera* side = FirstChildCamera(m_mainCamera.get())) side->setEnabled(false);
    } else if (ic::Camera* prev = m_additionalCamera[size_t(id - 1)].get()) {
        prev->setEnabled(false);
        if (ic::Camera* side = FirstChildCamera(prev)) side->setEnabled(false);
    }
    ic::Camera* next = m_additionalCamera[size_t(id)].get();
    if (next) {
        next->setEnabled(true);
        if (ic::Camera* side = FirstChildCamera(next)) side->setEnabled(true);
    }
    // An empty slot leaves no active camera, and CullingPass then changes nothing until another
    // camera is chosen.
    m_activeCamera = next;
    if (m_useOrthoCamera) m_orthoCamera = FirstChildCamera(next);
}

// When extra cameras are not in use, the main camera is given directly, whatever m_activeCamera
// holds.
ic::Camera* ECL_CullingSphere::GetActiveCamera() const {
    return m_useAdditionalCameras ? m_activeCamera.get() : m_mainCamera.get();
}

void ECL_CullingSphere::Register() {
    ic::Registry::Get()
        .Component<ECL_CullingSphere>("ECL_CullingSphere")
        .Field("m_parentRootTransform", &ECL_CullingSphere::m_parentRootTransform)
        .Field("m_tagsToCull", &ECL_CullingSphere::m_tagsToCull)
        .Field("m_layerMask", &ECL_CullingSphere::m_layerMask)
        .Field("m_cullingRadius", &ECL_CullingSphere::m_cullingRadius)
        .Field("m_offsetY", &ECL_CullingSphere::m_offsetY)
        .Field("m_cullingCheckRateInSeconds", &ECL_CullingSphere::m_cullingCheckRateInSeconds)
        .Field("m_useOrthoCamera", &ECL_CullingSphere::m_useOrthoCamera)
        .Field("m_enableFading", &ECL_CullingSphere::m_enableFading)
        .Field("m_fadingInSpeed", &ECL_CullingSphere::m_fadingInSpeed)
        .Field("m_fadingOutSpeed", &ECL_CullingSphere::m_fadingOutSpeed)
        .Field("m_disableGameObject", &ECL_CullingSphere::m_disableGameObject)
        .Field("m_useAdditionalCameras", &ECL_CullingSphere::m_useAdditionalCameras)
        .Field("m_additionalCamera", &ECL_CullingSphere::m_additionalCamera)
        .Handler("ResetCameras", &ECL_CullingSphere::ResetCameras)
        .Handler("SwitchActiveCamera", &ECL_CullingSphere::SwitchActiveCamera)
        .Handler("SetActiveCamera", &ECL_CullingSphere::SetActiveCamera)
        .Handler("ForceQuit", &ECL_CullingSphere::ForceQuit)
        // What start-up would quit on, reported before the scene ships.
        .Check([](const ECL_CullingSphere& s) -> std::string {
            // Cameras are looked up afresh because m_mainCamera and m_orthoCamera are filled in by
            // Start. The order matches Start, so the first problem found is the one start-up would
            // stop on; an empty list of extra cameras is left out, as it only warns there.
            if (!s.GetComponent<ic::Camera>()) return kNoCamera;
            if (s.m_useOrthoCamera && !FirstChildCamera(&s)) return kNoOrthoCamera;
            if (!s.m_parentRootTransform) return kNoRoot;
            return {};
        });
}

} // namespace game
