#include "foundation/LocalLog.h"
#include "foundation/Version.h"
#include "kit/ThreadName.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"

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
    tovik::kit::setCurrentThreadName("Tovik_Main");
    tovik::kit::log::addLogger(tovik::kit::log::makeConsoleLogger());
    tovik::kit::log::addLogger(tovik::LocalLog::sharedInstance());

    // The launch runs as the main run loop's first work; with nothing after it yet,
    // it stops the loop again.
    auto mainLoop = tovik::kit::RunLoop::main();
    mainLoop->perform([mainLoop] {
        TLOG_INFO("[App] Tovik {} started", tovik::Version::getAppVersion());
        mainLoop->stop();
    });
    mainLoop->run();

    tovik::kit::log::flush();
    return 0;
}
