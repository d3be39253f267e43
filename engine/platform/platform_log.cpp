/*
 * Forwards each message to the engine log when IC_HAVE_CORE_LOG is set, and otherwise prints it to
 * stderr with its level in brackets. The choice is made at build time, so callers stay the same.
 */
#include "engine/platform/platform_log.h"

#if IC_HAVE_CORE_LOG
#include "engine/core/log.h"
#else
#include <cstdio>
#endif

namespace ic::platform_log {

#if IC_HAVE_CORE_LOG
void Info(const std::string& text) { Log::Info(text); }
void Warning(const std::string& text) { Log::Warning(text); }
void Error(const std::string& text) { Log::Error(text); }
#else
static void Print(const char* level, const std::string& text) {
    std::fprintf(stderr, "[%s] %s\n", level, text.c_str());
}
void Info(const std::string& text) { Print("info", text); }
void Warning(const std::string& text) { Print("warning", text); }
void Error(const std::string& text) { Print("error", text); }
#endif

} // namespace ic::platform_log
