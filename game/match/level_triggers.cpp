/*
 * Turns physics contacts into match events: the tagged handlers log the name of what touched the
 * volume, compare its tag, and then call the dialog controller or the objective tracker, or switch
 * an object.
 */
#include "game/match/level_triggers.h"

#include "engine/core/log.h"
#include "game/match/game_dialogs.h"
#include "game/match/objective_handler.h"

namespace game {

// The name is logged before and after the tag test, so one line means the object was ignored and
// two mean it was accepted. Dia_Failed is called directly, without the delay of OnFailAfter; its
// diaCalled flag keeps further entries from opening the panel again.
void failcaller::OnTriggerEnter(ic::Collider& other) {
    const ic::GameObject& o = other.gameObject();
    ic::Log::Info(o.name);
    if (!o.CompareTag("Mech")) return;
    ic::Log::Info(o.name);
    if (GameDialogs_GC02* d = GameDialogs_GC02::instance.get()) d->Dia_Failed();
}

void successout::OnTriggerEnter(ic::Collider& other) {
    const ic::GameObject& o = other.gameObject();
    ic::Log::Info(o.name);
    if (!o.CompareTag("Player")) return;
    ic::Log::Info(o.name);
    if (ObjectiveHandler* tracker = ObjectiveHandler::instance.get()) tracker->EnemyKilled();
}

void triggerattack::OnTriggerEnter(ic::Collider& other) {
    const ic::GameObject& o = other.gameObject();
    ic::Log::Info(o.name);
    if (!o.CompareTag("Player")) return;
    ic::Log::Info(o.name);
    if (fireset) fireset->SetActive(true);
}

void triggerattack::OnTriggerExit(ic::Collider& other) {
    const ic::GameObject& o = other.gameObject();
    ic::Log::Info(o.name);
    if (!o.CompareTag("Player")) return;
    ic::Log::Info(o.name);
    if (fireset) fireset->SetActive(false);
}

void newsetter::OnTriggerEnter(ic::Collider&) {
    if (set) set->SetActive(true);
}

// Registers the four classes together, as they have no Register of their own. The two without a
// Field call have nothing to set in a scene.
void RegisterLevelTriggers() {
    auto& r = ic::Registry::Get();
    r.Component<failcaller>("failcaller");
    r.Component<successout>("successout");
    r.Component<triggerattack>("triggerattack").Field("fireset", &triggerattack::fireset);
    r.Component<newsetter>("newsetter").Field("set", &newsetter::set);
}

} // namespace game
