// The 2D culling volumes, over sprite renderers, fading on by default, passes
// from start-up on:
//   ECL_CullingSphere2D on the 2D player object: a sprite is shown within
//     m_cullingRadius of the object and inside the frustum of the first camera
//     on the object or among its children (whose field of view each pass sets to
//     m_FOV, clamped to 0..180);
//   ECL_CullingBox2D on an orthographic main camera: a sprite is shown inside the
//     camera's view box (each pass sets the orthographic size to m_size, clamped
//     to 0..250).
#pragma once

#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "game/culling/ecl_volume.h"

namespace game {

class ECL_Volume2D : public ECL_VolumeBase {
  public:
    ECL_Volume2D() { m_enableFading = true; }
    void RegisterObject(ic::SpriteRenderer* r) { ECL_VolumeBase::RegisterObject(r); }
    void UnregisterObject(ic::SpriteRenderer* r) { ECL_VolumeBase::UnregisterObject(r); }
    ic::Camera* camera2D() const { return m_camera2D.get(); }
    std::string SetupProblem(const ic::Camera* camera, const char* noCameraMessage) const;

  protected:
    bool Accepts(const ic::Renderer& r) const override { return dynamic_cast<const ic::SpriteRenderer*>(&r); }
    // Start-up shared by both: camera (or the message and quit), root, tags, registration, passes.
    void StartUp(ic::Camera* camera, const char* noCameraMessage);
    // Shows the sprites `inside` accepts and hides the rest.
    template <class Inside> void Pass(const Inside& inside);
    std::vector<ic::SpriteRenderer*> Visible() const;
    ic::Ref<ic::Camera> m_camera2D;
};

class ECL_CullingSphere2D : public ECL_Volume2D {
  public:
    float m_cullingRadius = 30;
    float m_FOV = 60;

    void Start() override;
    std::vector<ic::SpriteRenderer*> GetRenderersInCullingSphere() const { return Visible(); }
    bool IsRendererInCullingSphere(ic::SpriteRenderer* r) const { return IsVisibleRenderer(r); }

    static const char* const kNoCamera;
    static void Register();

  protected:
    void CullingPass() override;
};

class ECL_CullingBox2D : public ECL_Volume2D {
  public:
    float m_size = 10;

    void Start() override;
    std::vector<ic::SpriteRenderer*> GetRenderersInCullingBox() const { return Visible(); }
    bool IsRendererInCullingBox(ic::SpriteRenderer* r) const { return IsVisibleRenderer(r); }

    static const char* const kNoCamera;
    static void Register();

  protected:
    void CullingPass() override;

  private:
    float m_maxOrthoCameraSize = 250;
};

} // namespace game
