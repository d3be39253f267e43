// Every file loader of the game behind one signature, for the fuzz targets and the
// tests that replay hostile and once-crashing inputs. Each call feeds the bytes to
// the same code the game runs on such a file and returns what that code returned.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ic::fuzz {

struct Loader {
    const char* name;        // "scene", "template", "model", ...
    const char* seedFolder;  // shipped files of this format, under assets/
    const char* seedSuffix;  // which of them ("" for all)
    bool (*load)(std::string_view bytes, std::string& error);
};

const std::vector<Loader>& Loaders();
const Loader* FindLoader(std::string_view name);

} // namespace ic::fuzz
