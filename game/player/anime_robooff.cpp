/*
 * Turns animation events into calls: two toggle the dummy model, and two finish a bike or robot
 * switch on the Transformation that Target finds. The `GameManager` reference is shared, filled by
 * Start or by the first event that needs it.
 */
#include "game/player/anime_robooff.h"

#include "engine/core/log.h"

namespace game {

void AnimeRobooff::Start() {
    // A reference set in the scene wins over the tag lookup.
    if (!GameManager) GameManager = ic::FindWithTag("GameManger");
}

// The final event may arrive before this behaviour's start-up ran (the model
// shown and its clip stepped in one frame), so the lookup is repeated here.
Transformation* AnimeRobooff::Target() {
    // Once found, the object is kept, so later events skip the search.
    if (!GameManager) GameManager = ic::FindWithTag("GameManger");
    Transformation* t = GameManager ? GameManager->GetComponent<Transformation>() : nullptr;
    // Callers get null after this error and do nothing, so the switch is left unfinished.
    if (!t) ic::Log::Error("AnimeRobooff on '" + transform().path() + "': no Transformation on the game manager");
    return t;
}

void AnimeRobooff::OffAnimeRobo() {
    if (DummyRobo) DummyRobo->SetActive(false);
}

void AnimeRobooff::OnAnimeRobo() {
    if (DummyRobo) DummyRobo->SetActive(true);
}

void AnimeRobooff::biketransformation() {
    if (Transformation* t = Target()) t->CompleteTransformIntoBike();
}

void AnimeRobooff::RobotTransforfation() {
    if (Transformation* t = Target()) t->CompleteTransformIntoRobot();
    // Logged even when no Transformation was found.
    ic::Log::Info("after");
}

void AnimeRobooff::Register() {
    ic::Registry::Get()
        .Component<AnimeRobooff>("AnimeRobooff")
        .Field("DummyRobo", &AnimeRobooff::DummyRobo)
        .Field("GameManager", &AnimeRobooff::GameManager)
        .Handler("OffAnimeRobo", &AnimeRobooff::OffAnimeRobo)
        .Handler("OnAnimeRobo", &AnimeRobooff::OnAnimeRobo)
        .Handler("biketransformation", &AnimeRobooff::biketransformation)
        .Handler("RobotTransforfation", &AnimeRobooff::RobotTransforfation);
}

} // namespace game
