#include "kit/log/Log.h"

#include <cstdio>
#include <cstring>

namespace {

void printHelp() {
    std::puts(
        "Usage: tovik [--help]\n"
        "\n"
        "The push-to-talk voice messaging client. It starts its main run loop, logs\n"
        "its start line with its version and ends.");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printHelp();
            return 0;
        }
        std::fprintf(stderr, "tovik: unknown option %s (try --help)\n", argv[i]);
        return 2;
    }
    tovik::kit::log::addLogger(tovik::kit::log::makeConsoleLogger());
    TLOG_INFO("[App] Tovik {} started", TOVIK_VERSION);
    tovik::kit::log::flush();
    return 0;
}
