/*
 * Ties objects with a limited life to the culling volumes. The timed behaviours look up what they
 * need in Start, wait in a coroutine, unregister their renderer and then destroy their object.
 * ECL_DynaCull2D instead acts from Awake and OnDestroy, and looks its box up afresh each time.
 */
#include "game/culling/ecl_registration.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"

namespace game {

namespace {
template <class T> T* OnMainCamera() {
    // Null when there is no main camera or it lacks a T; callers treat both as having no volume.
    ic::Camera* cam = ic::Camera::main();
    return cam ? cam->gameObject().GetComponent<T>() : nullptr;
}

// The int field "spawnMode" of a behaviour on the spawner's object, or -1.
int SpawnModeOf(const ic::Behaviour* spawner) {
    if (!spawner) return -1;
    // Reads the field through the type registry, so the spawner's class need not be known here. A
    // "spawnMode" that is not an integer is passed over and the search goes on.
    for (const auto& c : spawner->gameObject().components()) {
        if (!c->type()) continue;
        for (const ic::FieldInfo& f : c->type()->fields) {
            if (f.name != "spawnMode") continue;
            const ic::Json v = f.write(c.get(), ic::WriteContext{});
            if (v.is_number_integer()) return v.get<int>();
        }
    }
    return -1;
}
} // namespace

void ECL_AutoDestroyObject::Start() {
    cullingSphere = OnMainCamera<ECL_CullingSphere>();
    StartCoroutine(Run());
}

ic::Routine ECL_AutoDestroyObject::Run() {
    co_await ic::WaitForSeconds{destroyAfterSeconds};
    // The reference is tested after the wait, because the sphere may have gone in the meantime.
    // Unregistering comes before the destruction, while the renderer still exists to identify its
    // entry.
    if (auto* r = GetComponent<ic::Renderer>(); r && cullingSphere) cullingSphere->UnregisterObject(r);
    ic::Destroy(&gameObject(), ic::Time::deltaTime());
}

void ECL_AutoDestroyObject2D::Start() {
    cullingSphere = OnMainCamera<ECL_CullingSphere2D>();
    StartCoroutine(Run());
}

ic::Routine ECL_AutoDestroyObject2D::Run() {
    co_await ic::WaitForSeconds{destroyAfterSeconds};
    if (auto* r = GetComponent<ic::SpriteRenderer>(); r && cullingSphere) cullingSphere->UnregisterObject(r);
    ic::Destroy(&gameObject(), ic::Time::deltaTime());
}

void ECL_UnregisterAfterTime::Start() {
    // Read once, so a later change of the spawner's mode does not affect this object.
    spawnMode = SpawnModeOf(spawnManager.get());
    StartCoroutine(Run());
}

ic::Routine ECL_UnregisterAfterTime::Run() {
    co_await ic::WaitForSeconds{selfDestroyAfterSecs};
    switch (spawnMode) {
    case 2:
        if (auto* s = GetComponent<ic::SpriteRenderer>(); s && cullingBox2D) cullingBox2D->UnregisterObject(s);
        break;
    case 1:
        if (auto* r = GetComponent<ic::Renderer>(); r && cullingSphere3D) cullingSphere3D->UnregisterObject(r);
        break;
    case 0:
        if (auto* s = GetComponent<ic::SpriteRenderer>(); s && cullingSphere2D) cullingSphere2D->UnregisterObject(s);
        break;
    // Any other mode, including the -1 for no spawner or no such field, ends the routine here and
    // the object is not destroyed.
    default: co_return;
    }
    ic::Destroy(&gameObject(), ic::Time::deltaTime());
}

ECL_CullingBox2D* ECL_DynaCull2D::Box() {
    ECL_CullingBox2D* box = OnMainCamera<ECL_CullingBox2D>();
    // A disabled box counts as none, so sprites created meanwhile are not registered by Awake.
    return box && box->enabled() ? box : nullptr;
}

void ECL_DynaCull2D::Awake() {
    if (ECL_CullingBox2D* box = Box())
        for (ic::SpriteRenderer* s : gameObject().GetComponentsInChildren<ic::SpriteRenderer>(true))
            box->RegisterObject(s);
}

// Sprites that RegisterObject turned down need no special care, as UnregisterObject ignores
// renderers it does not hold.
void ECL_DynaCull2D::OnDestroy() {
    if (ECL_CullingBox2D* box = Box())
        for (ic::SpriteRenderer* s : gameObject().GetComponentsInChildren<ic::SpriteRenderer>(true))
            box->UnregisterObject(s);
}

void ECL_AutoDestroyObject::Register() {
    ic::Registry::Get()
        .Component<ECL_AutoDestroyObject>("ECL_AutoDestroyObject")
        .Field("destroyAfterSeconds", &ECL_AutoDestroyObject::destroyAfterSeconds);
}

void ECL_AutoDestroyObject2D::Register() {
    ic::Registry::Get()
        .Component<ECL_AutoDestroyObject2D>("ECL_AutoDestroyObject2D")
        .Field("destroyAfterSeconds", &ECL_AutoDestroyObject2D::destroyAfterSeconds);
}

// selfDestroyAfterSecs is not among the registered fields, so the delay stays at its initial 15
// seconds.
void ECL_UnregisterAfterTime::Register() {
    ic::Registry::Get()
        .Component<ECL_UnregisterAfterTime>("ECL_UnregisterAfterTime")
        .Field("cullingSphere2D", &ECL_UnregisterAfterTime::cullingSphere2D)
        .Field("cullingSphere3D", &ECL_UnregisterAfterTime::cullingSphere3D)
        .Field("cullingBox2D", &ECL_UnregisterAfterTime::cullingBox2D)
        .Field("spawnManager", &ECL_UnregisterAfterTime::spawnManager);
}

void ECL_DynaCull2D::Register() { ic::Registry::Get().Component<ECL_DynaCull2D>("ECL_DynaCull2D"); }

} // namespace game
