// In-process fixture for game unit tests: a fresh engine with the engine's UI
// and audio types and every game type registered, an in-memory preferences
// store, cleared analytics and ads state, and scenes built from JSON text.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_subsystem.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/ui.h"
#include "game/register.h"
#include "packages/ads/mediation.h"
#include "packages/analytics/analytics_client.h"
#include "packages/push/messaging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace gametest {

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        tmp_ = std::filesystem::temp_directory_path() /
               ("ic_gameunit_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(tmp_);
        std::filesystem::create_directories(tmp_);
        ic::SetDataDir(tmp_.string());
        ic::Log::SetStderrLevel(ic::LogLevel::Error);
        ic::Log::ClearLines();
        ic::PlayerPrefs::Store().Close();
        ic::PlayerPrefs::DeleteAll();
        ads::Mediation::Get().Reset();
        push::Messaging::Get().Reset();
        analytics::Client::ClearEvents();
        engine_ = std::make_unique<ic::Engine>();
        ic::ui::RegisterUITypes();
        ic::RegisterAudioTypes();
        RegisterGameTypes();
        AddGameServices(*engine_);
        engine_->AddSubsystem(std::make_unique<ic::ui::UISubsystem>(*engine_));
    }
    void TearDown() override {
        engine_.reset();
        ic::SetDataDir("");
        analytics::Client::SetOutputFolder("");
        std::filesystem::remove_all(tmp_);
    }

    // Loads a scene from text and runs `frames` frames of 1/60 s.
    void Load(const std::string& json, int frames = 1) {
        std::string err;
        ASSERT_TRUE(engine_->LoadSceneFromText(json, "Test", err)) << err;
        Tick(frames);
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->Tick(1.0f / 60);
    }
    static bool LogHas(const std::string& needle) {
        for (auto& l : ic::Log::Lines())
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
    template <class T> T* Find() { return engine_->FindObjectOfType<T>(true); }

    std::filesystem::path tmp_;
    std::unique_ptr<ic::Engine> engine_;
};

} // namespace gametest
