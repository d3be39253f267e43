/*
 * Counts a level's time limit down and asks for the failed dialog when it drops below zero. Start
 * loads the limit, Update spends it, and `isTimeOver` keeps the time-out from firing twice.
 * starton_failtime rearms the same countdown, while Delay is a separate path to failure that
 * leaves the timer alone.
 */
#include "game/match/time_controller.h"

#include "engine/core/log.h"
#include "game/core/global_scripts.h"
#include "game/match/game_manager1.h"
#include "game/match/match_rules.h"

namespace game {

void TimeController::Start() {
    remainder = ContentIndex();
    const int entry = TableEntryFor(remainder, timeToCompleteLevels.size(), "TimeController.timeToCompleteLevels");
    // An empty table gives a limit of 0, so time is up on the first update with a positive frame
    // time.
    timeToCompleteLevel = entry >= 0 ? float(timeToCompleteLevels[size_t(entry)]) : 0.0f;
    checkIt = false;
    // The flag is static and outlives the component; left set by an earlier match, it would
    // suppress this one's time-out.
    isTimeOver = false;
}

void TimeController::Update() {
    const float r = timeToCompleteLevel;
    // Subtraction stops once the value is negative: 0.01 s left and a 0.02 s frame leave -0.01,
    // which then stays. The label below uses `r`, the value before this frame.
    if (r >= 0) timeToCompleteLevel -= ic::Time::deltaTime();
    if (timeToCompleteLevel < 0 && !isTimeOver) {
        if (TimeUptext) {
            if (ic::Transform* panel = TimeUptext->transform().parent()) panel->gameObject().SetActive(true);
            TimeUptext->text = "Time's Up You Are Late ";
        }
        if (GameManager1* gm = GameManager1::instance.get()) gm->OnFailAfter(5);
        else ic::Log::Warning("TimeController: time is up but there is no match controller");
        // Set even without a match controller, so the warning is logged once.
        isTimeOver = true;
    }
    if (timecounterText) timecounterText->text = CountdownLabel(r);
}

// Grants 10 more seconds; clearing the flag lets a second time-out fire.
void TimeController::starton_failtime() {
    timeToCompleteLevel = 10;
    checkIt = false;
    isTimeOver = false;
}

void TimeController::Delay(float t) { StartCoroutine(DelayRoutine(t)); }

ic::Routine TimeController::DelayRoutine(float t) {
    co_await ic::WaitForSeconds{t};
    // Looked up after the wait, so the controller present at that moment gets the call.
    if (GameManager1* gm = GameManager1::instance.get()) gm->OnFail();
}

void TimeController::Register() {
    ic::Registry::Get()
        .Component<TimeController>("TimeController")
        .Field("timecounterText", &TimeController::timecounterText)
        .Field("TimeUptext", &TimeController::TimeUptext)
        .Field("timeToCompleteLevels", &TimeController::timeToCompleteLevels)
        .Field("timeToCompleteLevel", &TimeController::timeToCompleteLevel, ic::StateOnly())
        .Field("remainder", &TimeController::remainder, ic::StateOnly())
        .Field("checkIt", &TimeController::checkIt, ic::StateOnly())
        .Handler("starton_failtime", &TimeController::starton_failtime)
        .Handler("Delay", &TimeController::Delay);
}

} // namespace game
