#include "app/AudioDeviceSetup.h"
#include "app/TovikAppDelegate.h"
#include "control/ClientControl.h"
#include "control/ControlInput.h"
#include "foundation/LocalLog.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "kit/LeakSuppressions.h"
#include "kit/ThreadName.h"
#include "kit/app/Application.h"
#include "kit/app/ProcessEnd.h"
#include "kit/bluetooth/FakeCentral.h"
#include "kit/clock/Clock.h"
#include "kit/clock/ManualClockFollower.h"
#include "kit/log/Log.h"
#include "kit/net/CryptoLibraryStart.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/UrlOpener.h"
#include "kit/ui/Window.h"
#include "kit/ui/window/WindowBackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void printHelp() {
    std::puts(
        "Usage: tovik [--help] [--home FOLDER] [--control | --script FILE] [--manual-clock]\n"
        "             [--window] [--ble-button NAME] [--audio-in FILE] [--audio-out FOLDER]\n"
        "             [--audio-device]\n"
        "\n"
        "The push-to-talk voice messaging client. It launches on its main run loop\n"
        "(signing the stored account in again when it was online), logs its start line\n"
        "with its version (logs go to stderr) and ends, unless it is driven or shows a\n"
        "window.\n"
        "\n"
        "  --home FOLDER    keeps its data there (else $TOVIK_HOME, else\n"
        "                   ~/.local/share/tovik)\n"
        "  --control        reads one JSON request a line on stdin until \"quit\" or the\n"
        "                   end of the input; writes each reply, {\"id\":..,\"ok\":true} or\n"
        "                   {\"id\":..,\"ok\":false,\"error\":\"..\"}, and every event, e.g.\n"
        "                   {\"event\":\"EVENT_SIGN_IN_COMPLETED\",\"type\":1,...}, one a line\n"
        "                   on stdout. A request runs as soon as it is read, so replies may\n"
        "                   come in any order; \"id\" (a number or text) comes back in\n"
        "                   its reply; a line holds at most 1 MiB. Ops (\"op\"):\n"
        "                     register      \"username\", \"password\" (\"email\", \"phone\")\n"
        "                     signin        \"username\", \"password\"; none: the active account\n"
        "                     signout, softsignout, cancel\n"
        "                     status        \"status\": 1 available, 2 busy, 3 away, 4 headphones\n"
        "                     customstatus  \"text\"\n"
        "                     state         the session's flags and last error\n"
        "                     wait          \"event\" (name or number, \"errorCode\"), \"timeout\"\n"
        "                                   real seconds (10)\n"
        "                     advance       \"seconds\" of the manual clock\n"
        "                     clock         \"shift\": sets the device's date by seconds\n"
        "                     network       \"state\": up, wifi, mobile or down (\"radio\")\n"
        "                     background, foreground, resign, active  the transitions\n"
        "                     push          \"kind\": voip or remote, \"payload\" (an object)\n"
        "                     add, remove, block, unblock  \"username\"\n"
        "                     channeladd    \"channel\" (\"password\")\n"
        "                     channelconnect, channeldisconnect  \"channel\"\n"
        "                     channelmute   \"username\" in a \"channel\" (\"duration\" seconds)\n"
        "                     conversationcreate  \"users\"\n"
        "                     conversationrename  \"conversation\", \"name\"\n"
        "                     conversationleave   \"conversation\"\n"
        "                     alert         \"text\" to a \"user\", or a \"channel\" (\"level\")\n"
        "                     location      the next position to a \"user\"\n"
        "                     alertlevel    \"channel\" (\"level\" 0 to 3 sets it)\n"
        "                     picture       \"user\" or \"channel\", \"file\" (PNG or JPEG);\n"
        "                                   the reply names its \"picture\"\n"
        "                     review        \"picture\" (a channel picture), \"approve\" true/false\n"
        "                     url           a \"url\" of the tovik scheme, as a link opens it\n"
        "                     answer        the \"button\" (0 first) of the dialog shown\n"
        "                     select        the active contact: a \"user\" or \"channel\"\n"
        "                                   (a channel's answer says whether one is \"muted\")\n"
        "                     accept        the waiting contact request of \"username\"\n"
        "                     history       each entry of the open history as a line (\"user\"\n"
        "                                   or \"channel\"); \"enable\" true/false: the switch\n"
        "                     profile       the stored profile of a \"user\"; \"fetch\" true asks\n"
        "                                   the profile server for it again first\n"
        "                     talk          presses push-to-talk to a \"user\" or \"channel\";\n"
        "                                   answered once its message began\n"
        "                     release       lets go; the microphone timeline's start and each\n"
        "                                   written output segment come as event lines\n"
        "                     quit          the application terminates (signs out); replies\n"
        "                                   still open say \"ended by quit\"\n"
        "                   Signed out, the ops that need the service (all but register,\n"
        "                   signin, signout, softsignout, cancel, state, wait, advance, clock,\n"
        "                   network, the transitions, push, remove, conversationleave,\n"
        "                   answer, select, history, release and quit) are refused.\n"
        "                   Passwords pass only this way, never as arguments.\n"
        "  --script FILE    the same requests, read from FILE\n"
        "  --manual-clock   time stands still but for \"advance\"\n"
        "  --window         shows the screens in a desktop window until it is closed\n"
        "                   (which quits as \"quit\" does): the mouse taps, the keys\n"
        "                   type, the space bar held talks\n"
        "  --ble-button NAME  a Bluetooth LE push-to-talk button of that name is in reach\n"
        "                   of a radio of its own (there is none else)\n"
        "\n"
        "Audio runs on a virtual device unless --audio-device is given:\n"
        "  --audio-in FILE     the microphone plays this 16-bit PCM WAV file (else silence;\n"
        "                      also TOVIK_AUDIO_IN)\n"
        "  --audio-out FOLDER  what the client plays is written there, one WAV file per\n"
        "                      playback (also TOVIK_AUDIO_OUT)\n"
        "  --audio-device      record and play through the machine's sound card");
}

}  // namespace

// The libraries' own holdings are not this program's leaks.
extern "C" const char* __lsan_default_suppressions() { return tovik::kit::kThirdPartyLeakSuppressions; }
extern "C" const char* __tsan_default_suppressions() { return tovik::kit::kThirdPartyRaceSuppressions; }

int main(int argc, char** argv) {
    bool windowed = false;
    bool controlled = false;
    bool manualClock = false;
    const char* script = nullptr;
    const char* home = nullptr;
    const char* bleButton = nullptr;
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
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
            home = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--control") == 0) {
            controlled = true;
            continue;
        }
        if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            script = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--manual-clock") == 0) {
            manualClock = true;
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
        if (std::strcmp(argv[i], "--ble-button") == 0 && i + 1 < argc) {
            bleButton = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--audio-device") == 0) {
            audio.soundCard = true;
            continue;
        }
        std::fprintf(stderr, "tovik: unknown option %s (try --help)\n", argv[i]);
        return 2;
    }
    if (controlled && script) {
        std::fprintf(stderr, "tovik: --control and --script both name the requests' source; give one\n");
        return 2;
    }
    int requests = controlled ? STDIN_FILENO : -1;
    if (script && (requests = open(script, O_RDONLY | O_CLOEXEC)) < 0) {
        std::fprintf(stderr, "tovik: --script %s: %s\n", script, std::strerror(errno));
        return 2;
    }
    // Before anything reads a stored value.
    if (home && setenv("TOVIK_HOME", home, 1) != 0) {
        std::fprintf(stderr, "tovik: --home %s: %s\n", home, std::strerror(errno));
        return 2;
    }
    if (manualClock) tovik::kit::Clock::useManualTime();
    // Before the hub makes its Bluetooth central.
    if (bleButton) tovik::kit::bluetooth::FakeCentral::installWithButton(bleButton);
    if (!audio.soundCard) audio.takeEnvironment();
    if (const auto error = tovik::setUpAudioDevice(audio)) {
        std::fprintf(stderr, "tovik: %s\n", error->c_str());
        return 2;
    }
    tovik::kit::setCurrentThreadName("Tovik_Main");
    tovik::kit::log::addLogger(tovik::kit::log::makeConsoleLogger());
    tovik::kit::log::addLogger(tovik::LocalLog::sharedInstance());

    std::shared_ptr<tovik::kit::ui::WindowBackend> backend;
    if (windowed) {
        std::string error;
        backend = tovik::kit::ui::WindowBackend::open(error);
        if (backend == nullptr) {
            std::fprintf(stderr, "tovik: --window needs a display (%s)\n", error.c_str());
            return 1;
        }
        // The application's own window on its root screen: the welcome stack.
        auto& app = tovik::TovikAppDelegate::sharedInstance();
        app.window()->backgroundColor = tovik::kit::Color::whiteColor();
        app.showWelcomeScreen();
        app.window()->makeKeyAndVisible();
        // Closing the window quits the application: its termination saves the
        // recents, the settings and the accounts, and signs out, as a quit does.
        backend->setCloseHandler([] { tovik::kit::Application::terminate(); });
        backend->attach();
        // A person is at the desktop: web links may go to the browser.
        tovik::kit::ui::UrlOpener::setSystemOpening(true);
    }

    // The launch runs as the main run loop's first work. The control keeps the loop
    // running until "quit" or the end of its input, a window until it is closed;
    // with neither the loop stops again.
    auto mainLoop = tovik::kit::RunLoop::main();
    std::unique_ptr<tovik::ClientControl> control;
    std::unique_ptr<tovik::ControlInput> input;
    mainLoop->perform([&] {
        TLOG_INFO("[App] Tovik {} started", tovik::Version::getAppVersion());
        tovik::kit::Application::setTerminationHandler([mainLoop] { mainLoop->stop(); });
        const auto& delegate = tovik::TovikAppDelegate::sharedInstance().handle();
        tovik::kit::Application::launch(delegate, nlohmann::json::object(), false);
        if (requests < 0) {
            if (!windowed) mainLoop->stop();
            return;
        }
        const auto writer = tovik::ControlInput::standardOutput();
        const auto quit = [&input] {
            if (input) input->endOpen("ended by quit");
            tovik::kit::Application::terminate();
        };
        control = std::make_unique<tovik::ClientControl>(tovik::Tovik::getClient(), writer, quit);
        input = std::make_unique<tovik::ControlInput>(requests, control->reader(), writer, mainLoop,
                                                      [] { tovik::kit::Application::terminate(); });
        input->start();
    });
    mainLoop->run();
    // Nobody advances a manual clock once the control has gone: a request still
    // waiting on it would hold the exit for ever instead of timing out.
    const tovik::kit::ManualClockFollower clockAfterTheControl;
    input.reset();
    // What other threads still hand the main thread is dropped from now on, so the
    // command thread can finish its current command without waiting for it.
    mainLoop->finish();
    tovik::kit::ProcessEnd::run();
    if (backend) backend->detach();
    if (script) close(requests);

    tovik::kit::log::flush();
    return 0;
}
