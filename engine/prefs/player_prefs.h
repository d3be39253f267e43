// The game's view of the preferences store, and the subsystem that flushes it
// at the end of every frame in which something changed, and at quit.
#pragma once

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"

#include <string>

namespace ic {

namespace PlayerPrefs {
int GetInt(const std::string& key, int defaultValue = 0);
void SetInt(const std::string& key, int value);
float GetFloat(const std::string& key, float defaultValue = 0);
void SetFloat(const std::string& key, float value);
std::string GetString(const std::string& key, const std::string& defaultValue = {});
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();
// Writes now (the engine also writes at the end of every frame that changed it).
void Save();
// The store behind these calls (an in-memory one until the subsystem opens a file).
Prefs& Store();
} // namespace PlayerPrefs

class PrefsSubsystem : public Subsystem {
  public:
    // Opens the store in `dataDir` (created when missing). Problems are logged;
    // the game then runs with defaults.
    explicit PrefsSubsystem(const std::string& dataDir);
    const char* name() const override { return "prefs"; }
    void EndFrame() override;
    void Shutdown() override;
    void Dump(Json& out) override;
};

} // namespace ic
