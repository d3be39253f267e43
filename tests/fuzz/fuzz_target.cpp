// A libFuzzer target over one loader (IC_FUZZ_LOADER names it; see loaders.cpp).
#include "tests/fuzz/loaders.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ic::fuzz::Loader* loader = ic::fuzz::FindLoader(IC_FUZZ_LOADER);
    if (!loader) __builtin_trap();
    std::string error;
    bool ok = loader->load(std::string_view(reinterpret_cast<const char*>(data), size), error);
    // A refusal always says why.
    if (!ok && error.empty()) {
        std::fprintf(stderr, "%s: refused without a message\n", IC_FUZZ_LOADER);
        __builtin_trap();
    }
    return 0;
}
