// Platform services: the quit request, the packaged read-only data folder and
// the writable data folder.
//
// Read-only data (assets/) is looked for, first match wins:
//   1. the environment variable IC_ASSETS_DIR;
//   2. "../assets" next to the executable (installed and build-tree layouts);
//   3. the source tree's assets/ folder, baked in at build time.
// Writable data: the --data-dir argument, else $XDG_DATA_HOME/ironclash (when it
// is an absolute path), else ~/.local/share/ironclash. It is created on demand.
#pragma once

#include <string>

namespace ic {

// Quit request: set by the window (close button), the game (exit confirmed) or
// a script; the main loop ends its frame and leaves.
void RequestQuit();
bool IsQuitRequested();
void ClearQuitRequest();

// The packaged data folder (no trailing slash), empty when none was found (logged once).
const std::string& AssetsDir();
// Overrides the lookup (tests, tools). An empty path starts the lookup again.
void SetAssetsDir(const std::string& dir);

// The writable data folder, created if missing. Empty (logged) when it cannot be created.
std::string DataDir();
// Overrides the folder (the --data-dir argument). An empty path restores the default.
void SetDataDir(const std::string& dir);
// Where the writable folder is, without creating it.
std::string DataDirPath();

// Reads "--data-dir <path>" or "--data-dir=<path>" from the command line and
// applies it. Returns false (logged) when the option is given without a path.
bool ApplyDataDirArgument(int argc, const char* const* argv);

// Folder of the running executable, empty when unknown.
std::string ExecutableDir();

} // namespace ic
