/*
 * Shows and hides sprites around a 2D camera. Each volume finds its camera in Start and hands it
 * to the shared StartUp, which checks the set-up, registers the sprites under the root and starts
 * the passes. A CullingPass then sets the camera's lens, takes the frustum planes from it and
 * gives Pass a test to run on the bounds of each registered renderer. Registration and the checks
 * made before a scene is used share one set of messages with start-up.
 */
#include "game/culling/ecl_culling_2d.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "game/culling/ecl_culling_sphere.h"

#include <algorithm>

namespace game {

const char* const ECL_CullingSphere2D::kNoCamera =
    "You need to add this script to your 2D PLAYER/SPRITE (NOT MAIN CAMERA)! \nIf you are not sure on how to set "
    "this up, pleaser refer to the manual!";
const char* const ECL_CullingBox2D::kNoCamera =
    "You need to add this script to your MAIN CAMERA! \nIf you are not sure on how to set this up, pleaser refer to "
    "the manual or watch the tutorial video!";

// Each failed check leaves through Fail before anything is registered or any pass is started. An
// empty tag list is no failure: it is replaced by "Untagged", before registration so that the tags
// are in place by then.
void ECL_Volume2D::StartUp(ic::Camera* camera, const char* noCameraMessage) {
    m_camera2D = camera;
    if (!m_camera2D) return Fail(noCameraMessage);
    if (!m_parentRootTransform) return Fail(ECL_CullingSphere::kNoRoot);
    if (m_tagsToCull.empty()) m_tagsToCull = {"Untagged"};
    RegisterUnderRoot();
    StartPasses(0);
}

// The template is defined in this source file, which works because both volumes that use it are
// here too; a caller in another file would not link.
template <class Inside> void ECL_Volume2D::Pass(const Inside& inside) {
    PruneRegistry();
    for (size_t i = 0; i < m_renderObjects.size(); ++i) {
        Entry& e = m_renderObjects[i];
        ic::Renderer* r = e.renderer.get();
        if (!r) continue;
        if (inside(r->bounds())) ShowEntry(e);
        else HideEntry(e, true);
    }
}

std::vector<ic::SpriteRenderer*> ECL_Volume2D::Visible() const {
    std::vector<ic::SpriteRenderer*> out;
    // The registry holds plain ic::Renderer pointers, so each is cast back to the sprite type and
    // anything else is dropped.
    for (ic::Renderer* r : VisibleRenderers())
        if (auto* s = dynamic_cast<ic::SpriteRenderer*>(r)) out.push_back(s);
    return out;
}

void ECL_CullingSphere2D::Start() {
    StartUp(GetComponentInChildren<ic::Camera>(), kNoCamera);
}

void ECL_CullingSphere2D::CullingPass() {
    ic::Camera* cam = m_camera2D.get();
    if (!cam) return;
    // The lens must be set before the planes are calculated, or this pass would test against the
    // view of the previous setting.
    cam->fieldOfView = std::clamp(m_FOV, 0.0f, 180.0f);
    const ic::FrustumPlanes planes = ic::CalculateFrustumPlanes(*cam);
    // Comparing squares avoids a square root: a radius of 30 gives 900. The test is strict, so a
    // sprite at exactly 30 is hidden.
    const float sqr = m_cullingRadius * m_cullingRadius;
    const ic::Vec3 centre = transform().position();
    Pass([&](const ic::Bounds& b) { return b.SqrDistance(centre) < sqr && ic::TestPlanesAABB(planes, b); });
}

void ECL_CullingBox2D::Start() { StartUp(GetComponent<ic::Camera>(), kNoCamera); }

void ECL_CullingBox2D::CullingPass() {
    ic::Camera* cam = m_camera2D.get();
    if (!cam) return;
    // An m_size of 400 is applied as 250, and a negative one as 0. There is no distance test here,
    // so the view alone decides.
    cam->orthographicSize = std::clamp(m_size, 0.0f, m_maxOrthoCameraSize);
    const ic::FrustumPlanes planes = ic::CalculateFrustumPlanes(*cam);
    Pass([&](const ic::Bounds& b) { return ic::TestPlanesAABB(planes, b); });
}

namespace {
// Being a template on the final class, this registers the shared fields under each volume's own
// type, then returns the builder so that the caller can add its own.
template <class T> ic::TypeBuilder<T> Common2D(const char* name) {
    auto b = ic::Registry::Get().Component<T>(name);
    b.Field("m_parentRootTransform", &T::m_parentRootTransform)
        .Field("m_tagsToCull", &T::m_tagsToCull)
        .Field("m_layerMask", &T::m_layerMask)
        .Field("m_cullingCheckRateInSeconds", &T::m_cullingCheckRateInSeconds)
        .Field("m_enableFading", &T::m_enableFading)
        .Field("m_fadingInSpeed", &T::m_fadingInSpeed)
        .Field("m_fadingOutSpeed", &T::m_fadingOutSpeed)
        .Field("m_disableGameObject", &T::m_disableGameObject)
        .Handler("ForceQuit", &T::ForceQuit);
    return b;
}
} // namespace

// What start-up would quit on, reported by --validate before the scene ships.
std::string ECL_Volume2D::SetupProblem(const ic::Camera* camera, const char* noCameraMessage) const {
    // The tests run in the same order as in StartUp, so with two problems the one reported is the
    // one start-up would meet first.
    if (!camera) return noCameraMessage;
    if (!m_parentRootTransform) return ECL_CullingSphere::kNoRoot;
    return {};
}

void ECL_CullingSphere2D::Register() {
    Common2D<ECL_CullingSphere2D>("ECL_CullingSphere2D")
        .Field("m_cullingRadius", &ECL_CullingSphere2D::m_cullingRadius)
        .Field("m_FOV", &ECL_CullingSphere2D::m_FOV)
        .Check([](const ECL_CullingSphere2D& s) {
            return s.SetupProblem(s.GetComponentInChildren<ic::Camera>(true), kNoCamera);
        });
}

void ECL_CullingBox2D::Register() {
    Common2D<ECL_CullingBox2D>("ECL_CullingBox2D")
        .Field("m_size", &ECL_CullingBox2D::m_size)
        .Check([](const ECL_CullingBox2D& s) { return s.SetupProblem(s.GetComponent<ic::Camera>(), kNoCamera); });
}

} // namespace game
