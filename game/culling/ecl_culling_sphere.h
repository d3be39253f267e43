// ECL_CullingSphere: on the main camera of a 3D scene. Registers the tagged
// renderers under m_parentRootTransform and, every m_cullingCheckRateInSeconds
// (the first pass 0.5 s after start-up), shows those inside the active
// camera's frustum within m_cullingRadius of the camera (raised by m_offsetY),
// or inside the frustum of the orthographic side camera (the main camera's
// first child), and hides the rest, fading them when m_enableFading is set.
// With m_useAdditionalCameras, SwitchActiveCamera cycles the main camera and
// the extra cameras of m_additionalCamera, each with its own side camera as
// first child.
#pragma once

#include "engine/render/camera.h"
#include "game/culling/ecl_volume.h"

namespace game {

class ECL_CullingSphere : public ECL_VolumeBase {
  public:
    float m_cullingRadius = 30;
    float m_offsetY = 0;
    bool m_useOrthoCamera = true;
    bool m_useAdditionalCameras = false;
    std::vector<ic::Ref<ic::Camera>> m_additionalCamera;

    void Start() override;

    std::vector<ic::Renderer*> GetRenderersInCullingSphere() const { return VisibleRenderers(); }
    bool IsRendererInCullingSphere(ic::Renderer* r) const { return IsVisibleRenderer(r); }
    static bool TestPlanesAABB(const ic::FrustumPlanes& planes, const ic::Bounds& box);

    void ResetCameras();
    void SwitchActiveCamera();
    void SetActiveCamera(int cameraID);
    ic::Camera* GetActiveCamera() const;
    int GetActiveCameraID() const { return m_activeCameraID; }
    ic::Camera* orthoCamera() const { return m_orthoCamera.get(); }

    // Messages Start logs before quitting (also reported by the scene check).
    static const char* const kNoCamera;
    static const char* const kNoOrthoCamera;
    static const char* const kNoAdditionalCameras;
    static const char* const kNoRoot;

    static void Register();

  protected:
    bool Accepts(const ic::Renderer&) const override { return true; }
    void CullingPass() override;

  public:
    static ic::Camera* FirstChildCamera(const ic::Component* c);
  private:
    ic::Transform* m_transform = nullptr;
    ic::Ref<ic::Camera> m_mainCamera;
    ic::Ref<ic::Camera> m_activeCamera;
    ic::Ref<ic::Camera> m_orthoCamera;
    ic::FrustumPlanes m_frustumPlanes{};
    ic::FrustumPlanes m_frustumPlanesOrtho{};
    int m_activeCameraID = -1;
    float m_sqrCullingRadius = 0;
    bool m_isMainCameraAABB = false;
    bool m_isOrthoCameraAABB = false;
};

} // namespace game
