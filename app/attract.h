// Attract mode: on the main menu, after 30 seconds without a key, click,
// touch or mouse movement, the game plays a level by itself (the bot of
// autoplay.h) under a "DEMO" label; any key, click or touch returns to the
// main menu.
//
// A demo is nobody's play: the preferences store is unbound from its file for
// the demo's length (the level's writes stay in memory and are dropped when
// the file is read again on the way back), analytics events of the demo never
// reach the event log and are taken out of the in-memory list, and any ad the
// level puts up is taken down at once.
#pragma once

#include "app/autoplay.h"
#include "engine/core/engine.h"

#include <optional>
#include <string>
#include <vector>

namespace ic::app {

class Attract final : public Subsystem {
  public:
    static constexpr double kIdleSeconds = 30.0;
    static constexpr const char* kMenuScene = "Mainmenu_GC02";
    static constexpr const char* kDemoScene = "GamePlay_GC02";
    static constexpr const char* kLabel = "templates/ui/demo_label.json";

    Attract(Engine& engine, std::string dataDir, uint64_t seed);
    const char* name() const override { return "attract"; }
    void BeginFrame() override;
    void EndFrame() override;
    void SceneLoaded() override;
    void Shutdown() override;
    void Dump(Json& out) override;

    bool inDemo() const { return bot_.has_value(); }

  private:
    bool PlayerActed() const;
    void StartDemo();
    void EndDemo();
    void HideAds();

    Engine& engine_;
    std::string dataDir_;
    uint64_t seed_;
    double idleSince_ = 0;
    std::string lastScene_;
    std::optional<Autoplay> bot_;
    bool leaving_ = false;       // the way back to the menu was asked for
    size_t eventsBefore_ = 0;
    std::string analyticsFolder_;
    int demos_ = 0;
};

} // namespace ic::app
