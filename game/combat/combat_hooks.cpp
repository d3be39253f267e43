/*
 * Carries combat events to the match flow, HUD and camera by trying the matching function in
 * CombatHooks first. Kills and game over fall back to an active scene component found by its
 * registered type name, so combat needs no header of those types. Hits, scores and shakes are
 * dropped when their hook is empty. Field changes go through the registry, which reads and writes
 * a value as JSON by field name.
 */
#include "game/combat/combat_hooks.h"

#include "engine/core/log.h"

namespace game {

ic::Component* FindComponentByTypeName(const std::string& typeName) {
    // An unregistered name returns null here, before the walk over the scene's objects.
    if (!ic::Registry::Get().Find(typeName)) return nullptr;
    for (ic::GameObject* o : ic::Engine::Get().allObjects()) {
        if (!o->activeInHierarchy()) continue;
        if (ic::Component* c = o->GetComponent(typeName)) return c;
    }
    return nullptr;
}

void ReportEnemyKilled() {
    if (CombatHooks::enemyKilled) {
        CombatHooks::enemyKilled();
        return;
    }
    if (ic::Component* tracker = FindComponentByTypeName("ObjectiveHandler")) ic::CallHandler(*tracker, "EnemyKilled");
}

void ReportHit(const HitReport& report) {
    if (CombatHooks::hit) CombatHooks::hit(report);
}

void ReportScore(ic::Vec3 position, int score) {
    if (CombatHooks::scored) CombatHooks::scored(position, score);
}

namespace {

// Writes one registered field of a component from JSON; false when the type
// has no such field or the value does not fit.
bool WriteField(ic::Component& c, const std::string& field, const ic::Json& value) {
    const ic::FieldInfo* f = c.type() ? c.type()->FindField(field) : nullptr;
    if (!f) return false;
    ic::ReadContext ctx;
    ctx.file = "combat";
    ctx.objectPath = c.transform().path();
    try {
        // A LoadError becomes a logged warning and false, so the caller's hit handling carries on.
        f->read(static_cast<void*>(&c), value, ctx);
    } catch (const ic::LoadError& e) {
        ic::Log::Warning(e.what());
        return false;
    }
    return true;
}

} // namespace

void ShowGameOver() {
    if (CombatHooks::gameOver) {
        CombatHooks::gameOver();
        return;
    }
    if (ic::Component* hud = FindComponentByTypeName("GameUI")) WriteField(*hud, "Mode", 1);
}

bool AddImageFill(ic::GameObject* obj, float delta) {
    if (!obj) return false;
    ic::Component* image = obj->GetComponent("Image");
    if (!image || !image->type()) return false;
    const ic::FieldInfo* f = image->type()->FindField("fillAmount");
    if (!f) return false;
    const ic::Json now = f->write(static_cast<const void*>(image), ic::WriteContext{});
    if (!now.is_number()) return false;
    // A hit of 100 on the player passes -0.025, so a fill of 0.75 becomes 0.725.
    return WriteField(*image, "fillAmount", now.get<float>() + delta);
}

void ShakeCamera(ic::Vec3 position, float strength, float reach) {
    if (CombatHooks::shake) CombatHooks::shake(position, strength, reach);
}

} // namespace game
