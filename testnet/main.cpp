// The loopback test network as a program: plays every server a client signs in
// to, on 127.0.0.1, until SIGINT or SIGTERM (or, under --control, the end of its
// input).
#include "control/ControlInput.h"
#include "kit/bundle/Bundle.h"
#include "kit/log/Log.h"
#include "kit/net/CryptoLibraryStart.h"
#include "kit/runloop/RunLoop.h"
#include "testnet/NetworkControl.h"
#include "testnet/NetworkControlOps.h"
#include "testnet/ResourcesFolder.h"
#include "testnet/TestNetwork.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

void printHelp() {
    std::fputs(
        "Usage: testnet [--resources-out FOLDER] [--login-servers N] [--control]\n"
        "               [--port N] [--udp-port N] [--tls-port N --cert PEM --key PEM]\n"
        "\n"
        "Plays on 127.0.0.1, until interrupted, the servers a client signs in to: N login\n"
        "servers (default 3: the first answers, the second is dead, the third slow, any\n"
        "more answer), the supernode with the subscribe, presence and pipe, the profile\n"
        "server, and the web side (backup address pages and the hotspot check). It writes\n"
        "into FOLDER a copy of the resources whose deployment.json names the network and\n"
        "the root its certificates come from, the file last: run the client with\n"
        "TOVIK_RESOURCES pointing there. Without --resources-out FOLDER is a new one under\n"
        "the data folder ($TOVIK_HOME/testnet/resources-XXXXXX), named in the log and the\n"
        "ready line.\n"
        "\n"
        "The supernode's ports default to ones the system chooses; without --udp-port the\n"
        "UDP port is the TCP port's number.\n"
        "\n"
        "--control reads JSON requests on stdin, one a line, and answers each on stdout\n"
        "({\"id\":..,\"ok\":true,...} or {\"id\":..,\"ok\":false,\"error\":\"..\"}); the first line out\n"
        "is {\"event\":\"ready\",\"supernode\":..,\"login_servers\":[..],\"resources\":..}.\n"
        "Requests (\"op\"):\n",
        stdout);
    std::fputs(tovik::testnet::networkControlOpsHelp().c_str(), stdout);
    std::fputs(
        "Requests run at once, without waiting for the answers before them; each reply\n"
        "names its request's \"id\".\n",
        stdout);
}

bool readPort(const char* text, int& port) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

bool readCount(const char* text, int& count) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || value < 1 || value > 16) return false;
    count = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tovik::testnet::TestNetwork::Options options;
    bool udpGiven = false;
    std::string resourcesOut;
    bool controlled = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* given = nullptr;
        bool ok = true;
        if (option == "--help" || option == "-h") {
            printHelp();
            return 0;
        } else if (option == "--port" || option == "--tcp-port") {
            ok = (given = value()) && readPort(given, options.supernode.tcpPort);
        } else if (option == "--udp-port") {
            ok = (given = value()) && readPort(given, options.supernode.udpPort);
            udpGiven = ok;
        } else if (option == "--tls-port") {
            ok = (given = value()) && readPort(given, options.supernode.tlsPort);
        } else if (option == "--cert") {
            ok = (given = value()) != nullptr;
            if (ok) options.supernode.certificateChainFile = given;
        } else if (option == "--key") {
            ok = (given = value()) != nullptr;
            if (ok) options.supernode.privateKeyFile = given;
        } else if (option == "--login-servers") {
            ok = (given = value()) && readCount(given, options.loginServers);
        } else if (option == "--resources-out") {
            ok = (given = value()) != nullptr;
            if (ok) resourcesOut = given;
        } else if (option == "--control") {
            controlled = true;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "testnet: bad option %s (try --help)\n", option.c_str());
            return 2;
        }
    }

    // Blocked before any thread starts, so that only the waiter below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    tovik::kit::log::addLogger(tovik::kit::log::makeConsoleLogger());
    if (!udpGiven) options.supernode.udpPort = tovik::testnet::SupernodeOptions::kSameAsTcp;
    tovik::testnet::TestNetwork network(options);
    std::string error;
    if (!network.start(&error)) {
        std::fprintf(stderr, "testnet: %s\n", error.c_str());
        return 1;
    }
    TLOG_INFO("[testnet] supernode on {}, login servers on {}", network.supernodeAddress(),
              network.loginServerAddresses().dump());
    const auto target = resourcesOut.empty() ? tovik::testnet::ResourcesFolder::makeOwn(&error)
                                             : std::filesystem::absolute(resourcesOut);
    if (target.empty()) {
        std::fprintf(stderr, "testnet: %s\n", error.c_str());
        return 1;
    }
    if (!tovik::testnet::ResourcesFolder::write(tovik::kit::Bundle::resourcesFolder(), target, network.deployment(),
                                                &error)) {
        std::fprintf(stderr, "testnet: %s\n", error.c_str());
        return 1;
    }
    TLOG_INFO("[testnet] resources for the client in {}", target.string());

    auto mainLoop = tovik::kit::RunLoop::main();
    const auto stop = [mainLoop] { mainLoop->stop(); };
    std::atomic<bool> ending{false};
    std::thread signalWaiter([&signals, &ending, mainLoop] {
        int received = 0;
        if (sigwait(&signals, &received) == 0 && !ending) TLOG_INFO("[testnet] stopping on signal {}", received);
        mainLoop->stop();
    });
    std::unique_ptr<tovik::testnet::NetworkControl> control;
    std::unique_ptr<tovik::ControlInput> input;
    if (controlled) {
        control = std::make_unique<tovik::testnet::NetworkControl>(network, [&input, stop] {
            TLOG_INFO("[testnet] stopping on quit");
            if (input) input->endOpen("ended by quit");
            stop();
        });
        const auto writer = tovik::ControlInput::standardOutput();
        writer(tovik::ControlReply::line({{"event", "ready"},
                                          {"supernode", network.supernodeAddress()},
                                          {"login_servers", network.loginServerAddresses()},
                                          {"resources", target.string()}}));
        input = std::make_unique<tovik::ControlInput>(STDIN_FILENO, control->reader(), writer, mainLoop, [stop] {
            TLOG_INFO("[testnet] stopping at the end of the control's input");
            stop();
        });
        input->start();
    }
    mainLoop->run();
    input.reset();
    // Wakes the waiter when the loop ended otherwise.
    ending = true;
    kill(getpid(), SIGTERM);
    signalWaiter.join();
    tovik::kit::log::flush();
    return 0;
}
