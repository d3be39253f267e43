// Engine log: levelled lines to stderr, to a file in the data folder, and kept
// in memory (the last few thousand) for the headless dump.
#pragma once

#include <string>
#include <vector>

namespace ic {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

namespace Log {
void Write(LogLevel level, const std::string& text);
inline void Debug(const std::string& t) { Write(LogLevel::Debug, t); }
inline void Info(const std::string& t) { Write(LogLevel::Info, t); }
inline void Warning(const std::string& t) { Write(LogLevel::Warning, t); }
inline void Error(const std::string& t) { Write(LogLevel::Error, t); }

// Opens (appends to) a log file; pass an empty path to stop writing a file.
void SetFile(const std::string& path);
// Lines below this level are dropped everywhere (default Debug).
void SetMinLevel(LogLevel level);
// Lines below this level are not printed to stderr (default Info; tests raise it).
void SetStderrLevel(LogLevel level);
// The text of every line kept so far (without level prefix), oldest first.
const std::vector<std::string>& Lines();
void ClearLines();
} // namespace Log

} // namespace ic
