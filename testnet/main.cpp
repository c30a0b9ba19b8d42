// The loopback test network as a program: plays the supernode's transport side on
// 127.0.0.1 until SIGINT or SIGTERM.
#include "kit/log/Log.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"
#include "testnet/SupernodeCommands.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

void printHelp() {
    std::puts(
        "Usage: testnet [--port N] [--udp-port N] [--tcp-port N] [--tls-port N --cert PEM --key PEM]\n"
        "               [--address-file FILE]\n"
        "\n"
        "Plays the supernode on 127.0.0.1 until interrupted. Ports default to ones the\n"
        "system chooses; without --udp-port the UDP port is the TCP port's number, so\n"
        "one \"127.0.0.1:PORT\" reaches both. --address-file receives that text once\n"
        "the supernode listens.");
}

bool readPort(const char* text, int& port) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tovik::testnet::SupernodeOptions options;
    bool udpGiven = false;
    std::string addressFile;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* given = nullptr;
        bool ok = true;
        if (option == "--help" || option == "-h") {
            printHelp();
            return 0;
        } else if (option == "--port" || option == "--tcp-port") {
            ok = (given = value()) && readPort(given, options.tcpPort);
        } else if (option == "--udp-port") {
            ok = (given = value()) && readPort(given, options.udpPort);
            udpGiven = ok;
        } else if (option == "--tls-port") {
            ok = (given = value()) && readPort(given, options.tlsPort);
        } else if (option == "--cert") {
            ok = (given = value()) != nullptr;
            if (ok) options.certificateChainFile = given;
        } else if (option == "--key") {
            ok = (given = value()) != nullptr;
            if (ok) options.privateKeyFile = given;
        } else if (option == "--address-file") {
            ok = (given = value()) != nullptr;
            if (ok) addressFile = given;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "testnet: bad option %s (try --help)\n", option.c_str());
            return 2;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts

    tovik::kit::log::addLogger(tovik::kit::log::makeConsoleLogger());
    if (!udpGiven) options.udpPort = tovik::testnet::SupernodeOptions::kSameAsTcp;
    std::unique_ptr<tovik::testnet::Supernode> supernode;
    std::string error;
    // With a system-chosen TCP port, its number may be taken for UDP: try again.
    for (int attempt = 0; attempt < 20 && !supernode; ++attempt) {
        auto made = std::make_unique<tovik::testnet::Supernode>(options);
        if (made->start(&error)) supernode = std::move(made);
        else if (options.tcpPort != 0) break;
    }
    if (!supernode) {
        std::fprintf(stderr, "testnet: cannot listen: %s\n", error.c_str());
        return 1;
    }
    // The subscribe first: its answer makes the connection the client's pipe, on
    // which the presence commands follow.
    tovik::testnet::SubscribeAnswerer subscriptions(*supernode);
    tovik::testnet::SupernodeCommands commands(*supernode);
    std::string address = supernode->host() + ":" + std::to_string(supernode->tcpPort());
    TLOG_INFO("[testnet] supernode on {} (udp {}, tcp {}, tls {})", address, supernode->udpPort(),
              supernode->tcpPort(), supernode->tlsPort());
    if (!addressFile.empty()) {
        std::string temporary = addressFile + ".part";
        std::ofstream(temporary) << address << "\n";
        std::rename(temporary.c_str(), addressFile.c_str());
    }
    int received = 0;
    sigwait(&signals, &received);
    TLOG_INFO("[testnet] stopping on signal {}", received);
    supernode->stop();
    tovik::kit::log::flush();
    return 0;
}
