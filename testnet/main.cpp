// The loopback test network as a program: plays the supernode's transport side and
// the login servers on 127.0.0.1 until SIGINT or SIGTERM (or, under --control, the
// end of its input).
#include "foundation/Deployment.h"
#include "kit/bundle/Bundle.h"
#include "kit/log/Log.h"
#include "testnet/LoginServer.h"
#include "testnet/LoginServerControl.h"
#include "testnet/ResourcesFolder.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"
#include "testnet/SupernodeCommands.h"
#include "testnet/TestRoot.h"
#include "testnet/WebServer.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void printHelp() {
    std::puts(
        "Usage: testnet [--port N] [--udp-port N] [--tcp-port N] [--tls-port N --cert PEM --key PEM]\n"
        "               [--address-file FILE] [--login-servers N] [--resources-out FOLDER]\n"
        "               [--web] [--control]\n"
        "\n"
        "Plays the supernode and N login servers (default 2) on 127.0.0.1 until\n"
        "interrupted. Ports default to ones the system chooses; without --udp-port the\n"
        "UDP port is the TCP port's number, so one \"127.0.0.1:PORT\" reaches both.\n"
        "--address-file receives that text once the supernode listens.\n"
        "\n"
        "The login servers take TLS and plain on one port each, with a certificate of\n"
        "a root made at the start. --resources-out writes a copy of the resources whose\n"
        "deployment.json names them, their key and that root: run the client with\n"
        "TOVIK_RESOURCES pointing there. --web also serves the backup address pages\n"
        "(HTTPS) and the hotspot check page (HTTP), which that deployment names.\n"
        "\n"
        "--control reads JSON requests on stdin, one a line, and answers each on\n"
        "stdout; the first line out is {\"event\":\"ready\",...}. Requests (\"op\"):\n"
        "  servers        the login servers' addresses\n"
        "  account        add \"username\" with \"password\" (optional \"email\", \"phone\")\n"
        "  login_server   switches of instance \"index\": \"dead\", \"silent\", \"garbage\",\n"
        "                 \"tls_refused\", \"slow\" (seconds), \"error\" (a text), and the\n"
        "                 \"rsa\", \"v\", \"tls\", \"f\", \"foff\" of its logon_init answer\n"
        "The end of stdin ends the program.");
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

// A folder of its own under the system's temporary folder, removed by the destructor.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "testnet-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The login servers, their test root and, with --web, the web side, running.
struct LoginSide {
    TemporaryFolder pki;
    std::optional<tovik::testnet::TestRoot> root;
    std::unique_ptr<tovik::testnet::LoginCluster> cluster;
    std::unique_ptr<tovik::testnet::WebServer> pages;
    std::unique_ptr<tovik::testnet::WebServer> checkPage;

    bool start(int count, bool web, std::string* error) {
        const auto& names = tovik::Deployment::get().serviceTlsNames;
        if (names.empty()) return (*error = "the deployment names no service TLS name", false);
        if (pki.path().empty() || !(root = tovik::testnet::TestRoot::make(pki.path(), names.front())))
            return (*error = "cannot make the test root", false);
        cluster = std::make_unique<tovik::testnet::LoginCluster>(count);
        if (!cluster->start(root->serverIdentity())) return (*error = "cannot start the login servers", false);
        if (!web) return true;
        pages = std::make_unique<tovik::testnet::WebServer>(cluster->at(0).hostAndPort());
        checkPage = std::make_unique<tovik::testnet::WebServer>(cluster->at(0).hostAndPort());
        if (!pages->start(root->webIdentity()) || !checkPage->start())
            return (*error = "cannot start the web side", false);
        return true;
    }

    tovik::testnet::NetworkDeployment deployment() const {
        tovik::testnet::NetworkDeployment made;
        made.loginServerHost = "127.0.0.1";
        made.loginServerPort = std::stoi(cluster->at(0).hostAndPort().substr(std::strlen("127.0.0.1:")));
        made.loginServerKey = cluster->at(0).ownKey();
        made.rootCertificateFile = root->rootDerFile();
        if (pages) {
            made.contentServer = checkPage->authority();
            made.consumerPages = {pages->url("/alternate/consumer.html")};
            made.enterprisePages = {pages->url("/alternate/enterprise.html")};
            made.webRootFile = root->rootPemFile();
        }
        return made;
    }
};

// Waits for a signal and, under the control, serves its lines until stdin ends.
int serve(int signals, tovik::testnet::LoginServerControl* control) {
    std::string pending;
    while (true) {
        pollfd watched[2] = {{signals, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(watched, control ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (watched[0].revents & POLLIN) {
            signalfd_siginfo received{};
            if (read(signals, &received, sizeof received) > 0)
                TLOG_INFO("[testnet] stopping on signal {}", received.ssi_signo);
            return 0;
        }
        if (!control || !(watched[1].revents & (POLLIN | POLLHUP))) continue;
        char chunk[4096];
        const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            TLOG_INFO("[testnet] stopping at the end of the control's input");
            return 0;
        }
        pending.append(chunk, static_cast<size_t>(count));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            std::cout << control->handle(line) << std::endl;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    tovik::testnet::SupernodeOptions options;
    bool udpGiven = false;
    std::string addressFile;
    int loginServers = 2;
    std::string resourcesOut;
    bool web = false;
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
        } else if (option == "--login-servers") {
            ok = (given = value()) && readCount(given, loginServers);
        } else if (option == "--resources-out") {
            ok = (given = value()) != nullptr;
            if (ok) resourcesOut = given;
        } else if (option == "--web") {
            web = true;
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

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts
    const int signalDescriptor = signalfd(-1, &signals, SFD_CLOEXEC);
    if (signalDescriptor < 0) {
        std::fprintf(stderr, "testnet: cannot wait for signals: %s\n", std::strerror(errno));
        return 1;
    }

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
    LoginSide login;
    if (!login.start(loginServers, web, &error)) {
        std::fprintf(stderr, "testnet: %s\n", error.c_str());
        return 1;
    }
    nlohmann::json servers = nlohmann::json::array();
    for (size_t i = 0; i < login.cluster->size(); ++i) servers.push_back(login.cluster->at(i).hostAndPort());
    TLOG_INFO("[testnet] login servers on {}", servers.dump());
    if (!resourcesOut.empty()) {
        const auto target = std::filesystem::absolute(resourcesOut);
        if (!tovik::testnet::ResourcesFolder::write(tovik::kit::Bundle::resourcesFolder(), target,
                                                    login.deployment(), &error)) {
            std::fprintf(stderr, "testnet: %s\n", error.c_str());
            return 1;
        }
        resourcesOut = target.string();
        TLOG_INFO("[testnet] resources for the client in {}", resourcesOut);
    }
    std::unique_ptr<tovik::testnet::LoginServerControl> control;
    if (controlled) {
        control = std::make_unique<tovik::testnet::LoginServerControl>(*login.cluster);
        nlohmann::json ready = {{"event", "ready"}, {"supernode", address}, {"login_servers", servers}};
        if (!resourcesOut.empty()) ready["resources"] = resourcesOut;
        std::cout << ready.dump() << std::endl;
    }
    const int status = serve(signalDescriptor, control.get());
    supernode->stop();
    tovik::kit::log::flush();
    return status;
}
