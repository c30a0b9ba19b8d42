#include "app/AudioDeviceSetup.h"
#include "app/SupernodeProbe.h"
#include "foundation/LocalLog.h"
#include "foundation/Version.h"
#include "kit/ThreadName.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/UrlOpener.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "kit/ui/window/WindowBackend.h"

#include <cstdio>
#include <cstring>

namespace {

void printHelp() {
    std::puts(
        "Usage: tovik [--help] [--supernode HOST:PORT] [--window] [--audio-in FILE]\n"
        "             [--audio-out FOLDER] [--audio-device]\n"
        "\n"
        "The push-to-talk voice messaging client. It starts its main run loop, logs\n"
        "its start line with its version and ends. With --supernode it first checks\n"
        "its way to that supernode (UDP and TCP on PORT) with one request each way.\n"
        "With --window it shows its screens in a desktop window until that is closed:\n"
        "the mouse taps, the keys type, the space bar held talks.\n"
        "\n"
        "Audio runs on a virtual device unless --audio-device is given:\n"
        "  --audio-in FILE     the microphone plays this 16-bit PCM WAV file (else silence;\n"
        "                      also TOVIK_AUDIO_IN)\n"
        "  --audio-out FOLDER  what the client plays is written there, one WAV file per\n"
        "                      playback (also TOVIK_AUDIO_OUT)\n"
        "  --audio-device      record and play through the machine's sound card");
}

}  // namespace

int main(int argc, char** argv) {
    const char* supernode = nullptr;
    bool windowed = false;
    tovik::AudioDeviceChoice audio;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printHelp();
            return 0;
        }
        if (std::strcmp(argv[i], "--window") == 0) {
            windowed = true;
            continue;
        }
        if (std::strcmp(argv[i], "--supernode") == 0 && i + 1 < argc) {
            supernode = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--audio-in") == 0 && i + 1 < argc) {
            audio.inputFile = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--audio-out") == 0 && i + 1 < argc) {
            audio.outputFolder = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--audio-device") == 0) {
            audio.soundCard = true;
            continue;
        }
        std::fprintf(stderr, "tovik: unknown option %s (try --help)\n", argv[i]);
        return 2;
    }
    if (!audio.soundCard) audio.takeEnvironment();
    if (const auto error = tovik::setUpAudioDevice(audio)) {
        std::fprintf(stderr, "tovik: %s\n", error->c_str());
        return 2;
    }
    tovik::kit::setCurrentThreadName("Tovik_Main");
    tovik::kit::log::addLogger(tovik::kit::log::makeConsoleLogger());
    tovik::kit::log::addLogger(tovik::LocalLog::sharedInstance());

    std::shared_ptr<tovik::kit::ui::WindowBackend> backend;
    std::shared_ptr<tovik::kit::ui::Window> screen;
    if (windowed) {
        std::string error;
        backend = tovik::kit::ui::WindowBackend::open(error);
        if (backend == nullptr) {
            std::fprintf(stderr, "tovik: --window needs a display (%s)\n", error.c_str());
            return 1;
        }
        screen = std::make_shared<tovik::kit::ui::Window>();
        screen->backgroundColor = tovik::kit::Color::whiteColor();
        screen->makeKeyAndVisible();
        screen->setRootViewController(std::make_shared<tovik::kit::ui::ViewController>());
        backend->attach();
        // A person is at the desktop: web links may go to the browser.
        tovik::kit::ui::UrlOpener::setSystemOpening(true);
    }

    // The launch runs as the main run loop's first work; with nothing after it yet,
    // it stops the loop again unless a window keeps it running.
    auto mainLoop = tovik::kit::RunLoop::main();
    bool ok = true;
    mainLoop->perform([mainLoop, supernode, windowed, &ok] {
        TLOG_INFO("[App] Tovik {} started", tovik::Version::getAppVersion());
        if (supernode) ok = tovik::SupernodeProbe::run(supernode);
        if (!windowed) mainLoop->stop();
    });
    mainLoop->run();
    if (backend) backend->detach();

    tovik::kit::log::flush();
    return ok ? 0 : 1;
}
