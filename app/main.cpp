#include "app/runner.h"

#include <cstdio>

int main(int argc, char** argv) {
    ic::app::Options options;
    std::string error;
    if (!ic::app::ParseOptions(argc, argv, options, error)) {
        if (!error.empty()) std::fprintf(stderr, "ironclash: %s\n", error.c_str());
        std::fprintf(stderr, "%s", ic::app::Usage().c_str());
        return error.empty() ? 0 : 2;
    }
    return ic::app::Run(options);
}
