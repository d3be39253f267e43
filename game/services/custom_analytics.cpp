/*
 * Builds event names from level, world and notification texts and passes them to the analytics
 * client. Each log method has a matching name builder without side effects, and all events leave
 * through Send, which writes a debug line first. The consent value is separate from this path:
 * getConsentValue only reads and caches it, and Send does not consult it.
 */
#include "game/services/custom_analytics.h"

#include "engine/core/log.h"
#include "game/core/stored_keys.h"
#include "packages/analytics/analytics_client.h"

namespace game {

namespace {
// `operation` appears only in the debug line; the client receives `name` alone.
void Send(const char* operation, const std::string& name) {
    ic::Log::Debug(std::string("CustomAnalytics.") + operation + ": " + name);
    analytics::Client::SendEvent(name);
}
} // namespace

// Works on its own copy of the text, so the caller's string stays unchanged. Each space is
// replaced singly and the length is kept: "Level  3 " with two inner spaces gives "Level__3_".
// Tabs and other white space stay.
std::string CustomAnalytics::SpacesToUnderscores(std::string text) {
    for (char& c : text)
        if (c == ' ') c = '_';
    return text;
}

// The number of arguments selects the rule. With two, "Level 2" and "5" give "level_started_Level
// 2_5"; with three, the same level and number give "level_started_Level_2_5". Adding a world to a
// call therefore changes the event's name.
std::string CustomAnalytics::LevelStartedName(const std::string& level, const std::string& levelNo) {
    return "level_started_" + level + "_" + levelNo;
}
std::string CustomAnalytics::LevelStartedName(const std::string&, const std::string& level,
                                              const std::string& levelNo) {
    return "level_started_" + SpacesToUnderscores(level) + "_" + levelNo;
}
std::string CustomAnalytics::LevelFailedName(const std::string& level, const std::string& levelNo) {
    return "level_failed_" + SpacesToUnderscores(level) + "_" + levelNo;
}
std::string CustomAnalytics::LevelCompletedName(const std::string& level, const std::string& levelNo) {
    return "level_completed_" + SpacesToUnderscores(level) + "_" + levelNo;
}
std::string CustomAnalytics::DesignEventName(const std::string& eventName) { return SpacesToUnderscores(eventName); }
std::string CustomAnalytics::NotificationOpenedName(const std::string& level) { return "Open_" + level; }

void CustomAnalytics::logLevelStarted(const std::string& level, const std::string& levelNo) {
    Send("logLevelStarted", LevelStartedName(level, levelNo));
}
void CustomAnalytics::logLevelStarted(const std::string& world, const std::string& level, const std::string& levelNo) {
    Send("logLevelStarted", LevelStartedName(world, level, levelNo));
}
void CustomAnalytics::logLevelFailed(const std::string& level, const std::string& levelNo) {
    Send("logLevelFailed", LevelFailedName(level, levelNo));
}
// The world is dropped before the name is built, so both forms send the same event: level "Level
// 2" and number "5" give "level_failed_Level_2_5" whatever the world is.
void CustomAnalytics::logLevelFailed(const std::string&, const std::string& level, const std::string& levelNo) {
    Send("logLevelFailed", LevelFailedName(level, levelNo));
}
void CustomAnalytics::logLevelCompleted(const std::string& level, const std::string& levelNo) {
    Send("logLevelCompleted", LevelCompletedName(level, levelNo));
}
void CustomAnalytics::logLevelCompleted(const std::string&, const std::string& level, const std::string& levelNo) {
    Send("logLevelCompleted", LevelCompletedName(level, levelNo));
}
void CustomAnalytics::logDesignEvent(const std::string& eventName) {
    Send("logDesignEvent", DesignEventName(eventName));
}
void CustomAnalytics::logNotificationOpened(const std::string& level) {
    Send("logNotificationOpened", NotificationOpenedName(level));
}

int CustomAnalytics::getConsentValue() {
    // Values below 2 are read again at every call, so a change in the store is noticed. Once 2 or
    // more has been read, the cached value stays for the rest of the run, even if the store later
    // holds less.
    if (ConsentValue < 2) ConsentValue = keys::ReadInt(keys::kConsentValue);
    ic::Log::Debug("CustomAnalytics.getConsentValue: " + std::to_string(ConsentValue));
    return ConsentValue;
}

} // namespace game
