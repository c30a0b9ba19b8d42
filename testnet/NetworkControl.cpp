#include "testnet/NetworkControl.h"

#include "contacts/Channel.h"
#include "foundation/StringHelper.h"
#include "testnet/SmartSupernode.h"
#include "testnet/TestNetwork.h"
#include "testnet/ToneWav.h"

#include <map>
#include <string>

namespace tovik::testnet {

namespace {
// A channel's voice intro lasts as long as a short spoken one, so that a person sees
// its row play and can stop it.
constexpr double kIntroSeconds = 4;
}  // namespace

NetworkControl::NetworkControl(TestNetwork& network, std::function<void()> quit)
    : network_(network), loginServers_(network.loginServers(), reader_) {
    reader_.addOp("quit", [quit = std::move(quit)](const nlohmann::json&, const auto& reply) {
        reply->succeed();
        quit();
    });
    reader_.addOp("fail_command", [this](const nlohmann::json& request, const auto& reply) {
        const auto command = ControlLineReader::text(request, "command");
        const auto error = request.find("error");
        if (!command || command->empty() || error == request.end() || !(error->is_string() || error->is_null()))
            return reply->fail("\"command\" must be a text and \"error\" a text or null");
        network_.commands().failCommand(*command, error->is_null() ? std::nullopt
                                                                   : std::optional(error->get<std::string>()));
        reply->succeed();
    });
    reader_.addOp("close_pipe", [this](const nlohmann::json&, const auto& reply) {
        network_.supernode().closePipes();
        reply->succeed();
    });
    reader_.addOp("push", [this](const nlohmann::json& request, const auto& reply) { push(request, reply); });
    reader_.addOp("channel", [this](const nlohmann::json& request, const auto& reply) {
        const auto name = ControlLineReader::text(request, "name");
        const auto owner = ControlLineReader::text(request, "owner");
        if (!name || name->empty() || !owner || owner->empty())
            return reply->fail("\"name\" and \"owner\" must be texts, not empty");
        const auto moderatedFlag = request.find("moderated");
        if (moderatedFlag != request.end() && !moderatedFlag->is_boolean())
            return reply->fail("\"moderated\" must be true or false");
        const bool moderated = moderatedFlag != request.end() && moderatedFlag->get<bool>();
        const auto password = ControlLineReader::text(request, "password");
        if (request.contains("password") && (!password || password->empty()))
            return reply->fail("\"password\" must be a text, not empty");
        const auto introFlag = request.find("intro");
        if (introFlag != request.end() && !introFlag->is_boolean())
            return reply->fail("\"intro\" must be true or false");
        const bool intro = introFlag != request.end() && introFlag->get<bool>();
        if (intro) network_.profileServer().setVoice(*name, true, toneWav(*name, kIntroSeconds), "wav");
        LoginChannel channel;
        channel.owner = *owner;
        // The directory's type is the moderation ("protected" the moderated one); a
        // password is a hash of its own.
        if (moderated) channel.type = "protected";
        if (password) channel.passhash = StringHelper::md5hex(*password);
        const auto directory = network_.loginServers().channels();
        directory->add(*name, channel);
        // Every channel has a location of its own, which its members connect to, and
        // what its staff grant there is kept in the directory, moderated or not.
        const int options = (moderated ? ChannelOptionKurat : 0) | (password ? ChannelOptionPassword : 0);
        const auto location = network_.servedChannels().serve(*name, *owner, options);
        if (!location) return reply->fail("the channel's location cannot listen");
        location->keepDirectory(directory);
        reply->succeed();
    });
    reader_.addOp("records", [this](const nlohmann::json&, const auto& reply) {
        reply->succeed(network_.records());
    });
    addStayingOnlineOps();
    addWebListOps();
    addRelayOps();
    addVoicePeerOps();
    addDevicePushOps();
    addCompanyOps();
    addReputationOp();
}

void NetworkControl::addReputationOp() {
    reader_.addOp("reputation", [this](const nlohmann::json& request, const auto& reply) {
        const auto user = ControlLineReader::text(request, "username");
        if (!user || user->empty()) return reply->fail("\"username\" must be a text, not empty");
        const auto channel = ControlLineReader::text(request, "channel");
        if (request.contains("channel") && (!channel || channel->empty()))
            return reply->fail("\"channel\" must be a text, not empty, or absent for the service-wide figures");
        const auto rep = ControlLineReader::integer(request, "rep");
        const auto rep6m = ControlLineReader::integer(request, "rep6m");
        if (!rep || !rep6m) return reply->fail("\"rep\" and \"rep6m\" must be integers");
        Reputation figures{*rep, *rep6m, ControlLineReader::integer(request, "rank"),
                           ControlLineReader::integer(request, "rank6m")};
        if ((request.contains("rank") && !figures.rank) || (request.contains("rank6m") && !figures.rank6m))
            return reply->fail("\"rank\" and \"rank6m\" must be integers or absent");
        network_.lists().setReputation(channel.value_or(""), *user, figures);
        reply->succeed();
    });
}

void NetworkControl::addWebListOps() {
    reader_.addOp("web_lists", [this](const nlohmann::json& request, const auto& reply) {
        using Answer = ServicePages::ListAnswer;
        static const std::map<std::string, Answer> answers = {{"listed", Answer::Listed},
                                                              {"status500", Answer::Status500},
                                                              {"empty", Answer::EmptyBody},
                                                              {"notjson", Answer::NotJson},
                                                              {"slow", Answer::Slow}};
        const auto chosen = answers.find(ControlLineReader::text(request, "answer").value_or(""));
        if (chosen == answers.end())
            return reply->fail("\"answer\" must be \"listed\", \"status500\", \"empty\", \"notjson\" or \"slow\"");
        network_.contentPages().pages().setListAnswer(chosen->second);
        reply->succeed();
    });
}

void NetworkControl::addStayingOnlineOps() {
    reader_.addOp("keepalive_answers", [this](const nlohmann::json& request, const auto& reply) {
        const auto on = request.find("on");
        if (on == request.end() || !on->is_boolean()) return reply->fail("\"on\" must be true or false");
        network_.supernode().setKeepAliveAnswer(on->get<bool>() ? Supernode::KeepAliveRoute::Pipe
                                                                : Supernode::KeepAliveRoute::Nothing);
        reply->succeed();
    });
    reader_.addOp("break_pipe", [this](const nlohmann::json& request, const auto& reply) {
        using Fault = Supernode::PipeFault;
        const auto to = ControlLineReader::text(request, "to");
        const auto fault = ControlLineReader::text(request, "fault").value_or("");
        const std::optional<Fault> chosen = fault == "garbage" ? std::optional(Fault::Garbage)
                                            : fault == "cut"   ? std::optional(Fault::Cut)
                                                               : std::nullopt;
        if (!to || to->empty() || !chosen)
            return reply->fail("\"to\" must be a user name and \"fault\" \"garbage\" or \"cut\"");
        if (!network_.supernode().breakPipeOf(*to, *chosen)) return reply->fail("the user holds no pipe");
        reply->succeed();
    });
    reader_.addOp("reconnect_answer", [this](const nlohmann::json& request, const auto& reply) {
        using Answer = SubscribeAnswerer::ReconnectAnswer;
        const auto answer = ControlLineReader::text(request, "answer").value_or("");
        const std::optional<Answer> chosen = answer == "accept"   ? std::optional(Answer::Accept)
                                             : answer == "refuse" ? std::optional(Answer::Refuse)
                                             : answer == "hang"   ? std::optional(Answer::Hang)
                                                                  : std::nullopt;
        if (!chosen) return reply->fail("\"answer\" must be \"accept\", \"refuse\" or \"hang\"");
        const auto body = request.find("reply");
        if (body != request.end()) {
            if (!body->is_object()) return reply->fail("\"reply\" must be an object");
            network_.subscriptions().setReconnectReply(*body);
        }
        network_.subscriptions().setReconnectAnswer(*chosen);
        reply->succeed();
    });
}

void NetworkControl::push(const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply) {
    const auto body = request.find("body");
    const auto isSigned = ControlLineReader::flag(request, "signed");
    if (body == request.end() || !body->is_object() || !body->contains("command") || !isSigned)
        return reply->fail("\"body\" must be an object with a \"command\" and \"signed\" true or false");
    const std::string connectionId = "push-" + std::to_string(++pushes_);
    const auto packet = *isSigned ? network_.subscriptions().signedPacket(*body, connectionId, "", false)
                                  : SubscribeAnswerer::signedPacket(nullptr, network_.subscriptions().username(),
                                                                    connectionId, "", body->dump());
    const auto to = ControlLineReader::text(request, "to");
    if (to && !to->empty()) {
        if (!network_.supernode().sendToPipeOf(*to, packet)) return reply->fail("that user holds no pipe");
    } else if (!network_.supernode().sendToPipe(packet)) {
        return reply->fail("no client holds a pipe");
    }
    reply->succeed();
}

}  // namespace tovik::testnet
