// Behaviours that register and unregister objects made or removed at run time:
//   ECL_AutoDestroyObject (ECL_AutoDestroyObject2D): destroyAfterSeconds after
//     start-up, takes its renderer (sprite) out of the 3D (2D) sphere on the main
//     camera and destroys its object one frame later;
//   ECL_UnregisterAfterTime: after selfDestroyAfterSecs, takes its sprite out of
//     the 2D box (spawn mode 2), its renderer out of the 3D sphere (1) or its
//     sprite out of the 2D sphere (0), read from the spawner's "spawnMode"
//     field at start-up, and destroys its object one frame later;
//   ECL_DynaCull2D: when created, registers the sprites under its object with
//     the enabled 2D box on the main camera; when destroyed, unregisters them.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scheduler.h"
#include "game/culling/ecl_culling_2d.h"
#include "game/culling/ecl_culling_sphere.h"

namespace game {

class ECL_AutoDestroyObject : public ic::Behaviour {
  public:
    float destroyAfterSeconds = 5;
    void Start() override;
    static void Register();

  private:
    ic::Routine Run();
    ic::Ref<ECL_CullingSphere> cullingSphere;
};

class ECL_AutoDestroyObject2D : public ic::Behaviour {
  public:
    float destroyAfterSeconds = 5;
    void Start() override;
    static void Register();

  private:
    ic::Routine Run();
    ic::Ref<ECL_CullingSphere2D> cullingSphere;
};

class ECL_UnregisterAfterTime : public ic::Behaviour {
  public:
    ic::Ref<ECL_CullingSphere2D> cullingSphere2D;
    ic::Ref<ECL_CullingSphere> cullingSphere3D;
    ic::Ref<ECL_CullingBox2D> cullingBox2D;
    // The spawner that made this object; its int field "spawnMode" says which volume holds it.
    ic::Ref<ic::Behaviour> spawnManager;

    void Start() override;
    int mode() const { return spawnMode; }
    static void Register();

  private:
    ic::Routine Run();
    float selfDestroyAfterSecs = 15;
    int spawnMode = -1;
};

class ECL_DynaCull2D : public ic::Behaviour {
  public:
    void Awake() override;
    void OnDestroy() override;
    static void Register();

  private:
    static ECL_CullingBox2D* Box();
};

} // namespace game
