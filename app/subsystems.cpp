#include "app/subsystems.h"

#include "engine/core/log.h"
#include "engine/core/spinner.h"

namespace ic::app {

void RegisterAllTypes() { Spinner::Register(); }

bool AddSubsystems(Engine& engine, RunContext& ctx, std::string& error) { return true; }

std::string DefaultFirstScene(const Engine& engine, RunContext&) {
    return engine.buildScenes().empty() ? std::string() : std::string("0");
}

bool PumpPlatform(Engine&, RunContext&) { return true; }

void AfterFrame(Engine&, RunContext&) {}

} // namespace ic::app
