/*
 * Shows the state a scene was entered with, once at Start, on a text and in the log, and gives a
 * handler that returns to the main menu.
 */
#include "game/frontend/scene_entry.h"

#include "engine/core/log.h"
#include "game/core/global_scripts.h"
#include "game/core/stored_keys.h"

namespace game {

void SceneEntry::Start() {
    // Without a text the log line is skipped too.
    if (!readout) return;
    const int level = GlobalScripts::CurrLevelIndex;
    const int mode = keys::ReadInt(keys::kMode);
    const int env = keys::ReadInt(keys::kEnviroment);
    // Every mode other than kModeFreeBattle is labelled as missions.
    readout->text = "Level index " + std::to_string(level) + "\nContent index " + std::to_string(ContentIndex()) +
                    "\nMode " + std::to_string(mode) + (mode == kModeFreeBattle ? " (free battle)" : " (missions)") +
                    "\nEnvironment " + std::to_string(env);
    ic::Log::Info("entered " + ic::SceneManager::GetActiveScene().name + ": level index " + std::to_string(level) +
                  ", content index " + std::to_string(ContentIndex()) + ", Mode " + std::to_string(mode) +
                  ", Enviroment " + std::to_string(env));
}

void SceneEntry::GoHome() {
    // Normal speed is restored before the load, whatever time scale the scene was left with.
    ic::Time::setTimeScale(1);
    ic::SceneManager::LoadScene("Mainmenu_GC02");
}

void SceneEntry::Register() {
    ic::Registry::Get()
        .Component<SceneEntry>("SceneEntry")
        .Field("readout", &SceneEntry::readout)
        .Handler("GoHome", &SceneEntry::GoHome);
}

} // namespace game
