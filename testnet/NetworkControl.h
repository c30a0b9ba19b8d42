#pragma once

#include "control/ControlLineReader.h"
#include "testnet/LoginServerControl.h"

#include <functional>
#include <optional>

namespace tovik::testnet {

class TestNetwork;

// The ops of testnet --control: those of the login servers (LoginServerControl:
// "servers", "account", "login_server", whose "dead" stops and revives one) and
//   "fail_command"  answers every supernode request of "command" with {"error":
//                   "error"} from now on; "error" null takes it back
//   "close_pipe"    closes every TCP connection the supernode accepted
//   "push"          sends "body" to the client through the pipe as the supernode,
//                   with its signature when "signed" is true, else unsigned; with
//                   "to", through that user's own pipe
//   "link"          the switches of the packets relayed into user "to": "seed",
//                   "loss", "delay_ms", "jitter_ms", "reorder", "duplicate"
//                   (absent ones 0, the seed 1)
//   "link_counts"   what the switches into user "to" did: "packets", "lost",
//                   "duplicated", "retransmitted" (lost on his pipe, which
//                   delivers them later), "added_ms"
//   "offline_refusal"  requests kept for user "to" while offline are answered
//                   {"error": "error"} ("authorise", "inbox full", "no recipient")
//                   from now on; "error" null takes it back
//   "offline_alter" what the store hands user "to" is changed on its way ("altered")
//   "standby"       user "to", losing his last pipe, is shown standby at his relay
//                   location rather than offline ("standby" true or false; until
//                   set, a user is when his subscribe gave a push token)
//   "compare"       the 20 ms envelopes of the WAV files "reference" (said) and
//                   "output" (played), aligned: "correlation", "offset_ms" (where the
//                   reference starts in the output) and "longest_silence_ms" within speech
//   "channel"       puts channel "name" owned by "owner" into the login servers' directory
//                   and serves it from a location of its own (ServedChannels), voice
//                   passing on between the clients that subscribe to it; with
//                   "moderated" true as a moderated channel; with "password" it is
//                   a protected channel, served so, whose subscribe without that
//                   password is refused with "invalid password"; with "intro" true its
//                   profile carries a voice intro, a short tone
//   "reputation"    sets user "username"'s figures in channel "channel" (absent:
//                   service-wide), as the supernode answers them to the top users
//                   and reputation screens: "rep" and "rep6m" (the last six months),
//                   integers, and the optional ranks "rank" and "rank6m"
//   "records"       what the servers saw (TestNetwork::records), picture uploads
//                   and media-server requests among them
//   "keepalive_answers"  "on" false: supernode keep-alives go unanswered; true: answered
//   "break_pipe"    breaks user "to"'s pipe from the supernode's side: "fault"
//                   "garbage" sends next bytes that no parser takes for a packet,
//                   "cut" lets nothing more through to him (what he sends arrives)
//   "reconnect_answer"   "answer" "accept" (with the optional "reply" body: "clts",
//                   "cts"), "refuse" or "hang" for the client's "reconnect"
//   "web_lists"     how every web list answers: "answer" "listed", "status500",
//                   "empty", "notjson" or "slow" (until the network stops)
//   "voice_peer"    makes the third sender "username", a user who is no client
//                   (one per network): present with its key to everyone who names it
//   "voice_peer_talk"  the third sender talks the 16 kHz mono WAV "wav" to user "to"
//                   live through that user's relay, each 60 ms packet 0 to
//                   "lateness_ms" late ("seed" draws it); answers when it has ended:
//                   "packets", "added_ms" (the lateness of each)
//   "quit"          ends the program (quit)
//   "company"       makes user "username" with "password" a member of the company
//                   network "network" (a name without a dot, made when new), whose
//                   list holds the "colleagues" and "channels" (served, the member
//                   their owner) and the "settings" its server hands out (e.g.
//                   {"quickDial": true}); optional "full_name" and "job_title". A
//                   person signs in to it at work with that network name; answers
//                   the "domain" the client reads its servers configuration from
//   "device_push"   the push service to user "to": "kind" "voip" sends the wake-up
//                   push "check_user", "remote" a notification that "username" sent
//                   a "type" ("a" alert, "i" picture); answers the "port" it went to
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
