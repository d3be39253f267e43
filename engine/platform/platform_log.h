// Log lines of the platform-level libraries (platform, input, audio). They go to
// the engine log when the core library is part of the build, else to stderr.
#pragma once

#include <string>

namespace ic::platform_log {
void Info(const std::string& text);
void Warning(const std::string& text);
void Error(const std::string& text);
} // namespace ic::platform_log
