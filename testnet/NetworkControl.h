#pragma once

#include "control/ControlLineReader.h"
#include "testnet/LoginServerControl.h"

#include <functional>
#include <optional>

namespace tovik::testnet {

class TestNetwork;

// The ops of testnet --control: those of the login servers (LoginServerControl)
// and the supernode's, the network's and the voice peer's below. networkControlOps()
// names each with what it does, for --help; every op added here has its entry there.
// Made once the network has started; one caller at a time; must not outlive the
// network.
class NetworkControl {
public:
    // quit: ends the program, on "quit"; by default nothing.
    explicit NetworkControl(TestNetwork& network, std::function<void()> quit = [] {});

    const ControlLineReader& reader() const { return reader_; }

private:
    // The number at key, def when absent; nullopt for another kind or one outside
    // [0, most].
    static std::optional<double> numberAt(const nlohmann::json& request, const char* key, double most, double def = 0);
    void push(const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply);
    void addStayingOnlineOps();
    void addWebListOps();
    void addRelayOps();
    void addDevicePushOps();
    void addVoicePeerOps();
    void addCompanyOps();
    void addReputationOp();

    TestNetwork& network_;
    ControlLineReader reader_;
    LoginServerControl loginServers_;
    int pushes_ = 0;
    int32_t voicePeerMessages_ = 0;
};

}  // namespace tovik::testnet
