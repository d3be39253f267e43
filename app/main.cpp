/*
 * Turns the command line into options and hands them to Run, whose result is the exit code; 0 also
 * means help, 2 bad arguments.
 */
#include "app/runner.h"

#include <cstdio>

int main(int argc, char** argv) {
    ic::app::Options options;
    std::string error;
    if (!ic::app::ParseOptions(argc, argv, options, error)) {
        if (error.empty()) { // --help: the usage is the asked-for output
            std::fputs(ic::app::Usage().c_str(), stdout);
            return 0;
        }
        std::fprintf(stderr, "ironclash: %s\n", error.c_str());
        std::fputs(ic::app::Usage().c_str(), stderr);
        return 2;
    }
    return ic::app::Run(options);
}
