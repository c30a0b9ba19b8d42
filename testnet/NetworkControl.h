#pragma once

#include "control/ControlLineReader.h"
#include "testnet/LoginServerControl.h"

namespace tovik::testnet {

class TestNetwork;

// The ops of testnet --control: those of the login servers (LoginServerControl:
// "servers", "account", "login_server", whose "dead" stops and revives one) and
//   "fail_command"  answers every supernode request of "command" with {"error":
//                   "error"} from now on; "error" null takes it back
//   "close_pipe"    closes every TCP connection the supernode accepted
//   "records"       what the servers saw (TestNetwork::records)
//   "keepalive_answers"  "on" false: supernode keep-alives go unanswered; true: answered
//   "reconnect_answer"   "answer" "accept" (with the optional "reply" body: "clts",
//                   "cts"), "refuse" or "hang" for the client's "reconnect"
// Made once the network has started; one caller at a time; must not outlive the
// network.
class NetworkControl {
public:
    explicit NetworkControl(TestNetwork& network);

    const ControlLineReader& reader() const { return reader_; }

private:
    void addStayingOnlineOps();

    TestNetwork& network_;
    ControlLineReader reader_;
    LoginServerControl loginServers_;
};

}  // namespace tovik::testnet
