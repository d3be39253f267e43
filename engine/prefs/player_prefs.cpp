/*
 * Gives the game one shared preferences store through free functions, and ties that store to a
 * file and to the engine's frame loop. Setters only change memory; the subsystem's EndFrame and
 * Shutdown flush what changed.
 */
#include "engine/prefs/player_prefs.h"
#include "engine/core/log.h"

namespace ic {

namespace PlayerPrefs {
Prefs& Store() {
    static Prefs prefs;
    return prefs;
}
int GetInt(const std::string& k, int d) { return Store().GetInt(k, d); }
void SetInt(const std::string& k, int v) { Store().SetInt(k, v); }
float GetFloat(const std::string& k, float d) { return Store().GetFloat(k, d); }
void SetFloat(const std::string& k, float v) { Store().SetFloat(k, v); }
std::string GetString(const std::string& k, const std::string& d) { return Store().GetString(k, d); }
void SetString(const std::string& k, const std::string& v) { Store().SetString(k, v); }
bool HasKey(const std::string& k) { return Store().HasKey(k); }
void DeleteKey(const std::string& k) { Store().DeleteKey(k); }
void DeleteAll() { Store().DeleteAll(); }
void Save() { Store().Save(); }
} // namespace PlayerPrefs

PrefsSubsystem::PrefsSubsystem(const std::string& dataDir) {
    // Installed before Open, so that messages about loading already reach the engine log.
    SetPrefsLogSink([](int level, const std::string& text) { Log::Write(LogLevel(level), text); });
    Prefs& p = PlayerPrefs::Store();
    // Close comes first: it flushes pending changes to the old file and unbinds it. Clearing the
    // entries before that would make the flush write an empty store over the old one.
    p.Close();
    p.DeleteAll();
    PrefsOpenResult r = p.Open(dataDir);
    Log::Info(std::string("preferences: ") + ToString(r) + " " + p.filePath().string());
}

void PrefsSubsystem::EndFrame() { PlayerPrefs::Store().Flush(); }
void PrefsSubsystem::Shutdown() { PlayerPrefs::Store().Flush(); }

void PrefsSubsystem::Dump(Json& out) {
    // Starts as an object, so an empty store is dumped as {} and not as null.
    Json prefs = Json::object();
    for (auto& [k, v] : PlayerPrefs::Store().entries()) {
        if (auto i = std::get_if<int>(&v)) prefs[k] = *i;
        else if (auto f = std::get_if<float>(&v)) prefs[k] = *f;
        else if (auto s = std::get_if<std::string>(&v)) {
            // Stored bytes need not be UTF-8; the dump is JSON text.
            try {
                (void)Json(*s).dump();
                prefs[k] = *s;
            } catch (const std::exception&) {
                prefs[k] = "<binary>";
            }
        }
    }
    out["prefs"] = prefs;
}

} // namespace ic
