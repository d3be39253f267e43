// CustomAnalytics: builds the game's analytics event names and sends them,
// each as a bare name with no parameters, through the analytics client.
//
// Name rules:
//   logLevelStarted(level, levelNo)          "level_started_" + level + "_" + levelNo, unchanged
//   logLevelStarted(world, level, levelNo)   "level_started_" + level (spaces -> "_") + "_" + levelNo
//   logLevelFailed(...), logLevelCompleted(...)  the same with "level_failed_" / "level_completed_",
//                                                spaces in `level` replaced in both forms
//   logDesignEvent(eventName)                eventName, spaces -> "_"
//   logNotificationOpened(level)             "Open_" + level
// `world` is never used. Only spaces in `level` (and in a design event's name)
// are replaced; `levelNo` is passed unchanged. The game itself calls only the
// two-argument logLevelStarted, whose first argument keeps its spaces
// ("Play " gives "level_started_Play _MainMenu").
#pragma once

#include <string>

namespace game {

struct CustomAnalytics {
    // Consent level handed to analytics; -1 until getConsentValue reads the store.
    static inline int ConsentValue = -1;

    static void logLevelStarted(const std::string& level, const std::string& levelNo);
    static void logLevelStarted(const std::string& world, const std::string& level, const std::string& levelNo);
    static void logLevelFailed(const std::string& level, const std::string& levelNo);
    static void logLevelFailed(const std::string& world, const std::string& level, const std::string& levelNo);
    static void logLevelCompleted(const std::string& level, const std::string& levelNo);
    static void logLevelCompleted(const std::string& world, const std::string& level, const std::string& levelNo);
    static void logDesignEvent(const std::string& eventName);
    static void logNotificationOpened(const std::string& level);
    // Sends nothing. Below 2, ConsentValue is reloaded from the stored "ConsentValue" (0 when absent).
    static int getConsentValue();

    // The name rules alone (nothing is sent).
    static std::string SpacesToUnderscores(std::string text);
    static std::string LevelStartedName(const std::string& level, const std::string& levelNo);
    static std::string LevelStartedName(const std::string& world, const std::string& level,
                                        const std::string& levelNo);
    static std::string LevelFailedName(const std::string& level, const std::string& levelNo);
    static std::string LevelCompletedName(const std::string& level, const std::string& levelNo);
    static std::string DesignEventName(const std::string& eventName);
    static std::string NotificationOpenedName(const std::string& level);
};

} // namespace game
