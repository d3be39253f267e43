// Registration of the match flow: level set-up, match controller, dialogs,
// timer, objectives and trigger volumes; the shot targets' kill reports go to
// the objective tracker.
#include "engine/core/engine.h"
#include "game/match/game_dialogs.h"
#include "game/match/game_manager1.h"
#include "game/match/level_setup.h"
#include "game/match/level_triggers.h"
#include "game/match/objective_handler.h"
#include "game/match/time_controller.h"
#include "packages/bullet_targets/as_bullet_hiter.h"
#include "packages/first_person/gun_handler.h"

namespace game {

void RegisterMatchTypes() {
    ObjectiveHandler::Register();
    GameManager1::Register();
    GameDialogs_GC02::Register();
    TimeController::Register();
    LevelManger::Register();
    ChangeEnviroment::Register();
    LevelIntro::Register();
    RegisterLevelTriggers();

    bullets::AS_BulletHiter::killReported = [] {
        if (ObjectiveHandler* tracker = ObjectiveHandler::instance.get()) tracker->EnemyKilled();
    };

    if (ic::Engine* e = ic::Engine::TryGet()) {
        e->RegisterStatic("TimeController", [] { return ic::Json{{"isTimeOver", TimeController::isTimeOver}}; });
        e->RegisterStatic("GameDialogs_GC02", [] { return ic::Json{{"rateUsFlag", GameDialogs_GC02::rateUsFlag}}; });
        e->RegisterStatic("GunHandler", [] { return ic::Json{{"drawGun", fps::GunHandler::drawGun}}; });
    }
}

} // namespace game
