#include "testnet/LoginServerControl.h"

#include "control/ControlLineReader.h"
#include "foundation/StringHelper.h"
#include "testnet/LoginServer.h"

#include <optional>

namespace tovik::testnet {

namespace {

constexpr double kSlowestSeconds = 60;

nlohmann::json failure(std::string text) { return {{"ok", false}, {"error", std::move(text)}}; }

// Gives an outcome of the form {"ok":true,...} or {"ok":false,"error":..} as the reply.
void answer(const nlohmann::json& outcome, const std::shared_ptr<ControlReply>& reply) {
    if (!outcome.value("ok", false)) return reply->fail(outcome.value("error", ""));
    reply->succeed(outcome);
}

}  // namespace

LoginServerControl::LoginServerControl(LoginCluster& cluster, ControlLineReader& reader) : cluster_(cluster) {
    reader.addOp("servers", [this](const nlohmann::json&, const auto& reply) { answer(servers(), reply); });
    reader.addOp("account", [this](const nlohmann::json& request, const auto& reply) {
        answer(addAccount(request), reply);
    });
    reader.addOp("login_server", [this](const nlohmann::json& request, const auto& reply) {
        answer(switchServer(request), reply);
    });
}

nlohmann::json LoginServerControl::servers() const {
    nlohmann::json names = nlohmann::json::array();
    for (size_t i = 0; i < cluster_.size(); ++i) names.push_back(cluster_.at(i).hostAndPort());
    return {{"ok", true}, {"servers", names}};
}

nlohmann::json LoginServerControl::addAccount(const nlohmann::json& request) {
    const auto username = ControlLineReader::text(request, "username");
    const auto password = ControlLineReader::text(request, "password");
    if (!username || username->empty() || !password) return failure("\"username\" and \"password\" must be texts");
    LoginAccount account;
    account.passwordHash = StringHelper::md5hex(*password);
    account.email = ControlLineReader::text(request, "email").value_or("");
    account.phone = ControlLineReader::text(request, "phone").value_or("");
    cluster_.accounts()->add(*username, std::move(account));
    return {{"ok", true}};
}

nlohmann::json LoginServerControl::switchServer(const nlohmann::json& request) {
    const auto index = request.find("index");
    if (index == request.end() || !index->is_number_unsigned() || index->get<uint64_t>() >= cluster_.size())
        return failure("\"index\" must name an instance, 0 to " + std::to_string(cluster_.size() - 1));
    LoginServer& server = cluster_.at(index->get<size_t>());
    LoginServer::Behaviour behaviour = server.behaviour();
    std::optional<bool> dead, refuseTls;
    // Checked whole before anything changes.
    for (const auto& [key, value] : request.items()) {
        const auto flag = [&](bool& field) {
            if (!value.is_boolean()) return false;
            field = value.get<bool>();
            return true;
        };
        const auto optionalFlag = [&](std::optional<bool>& field) {
            if (value.is_null()) field.reset();
            else if (value.is_boolean()) field = value.get<bool>();
            else return false;
            return true;
        };
        const auto number = [&](std::optional<int64_t>& field) {
            if (value.is_null()) field.reset();
            else if (value.is_number_integer()) field = value.get<int64_t>();
            else return false;
            return true;
        };
        bool valid = true;
        bool switchValue = false;
        if (key == "id" || key == "op" || key == "index" || key == "timeout") continue;
        if (key == "silent") valid = flag(behaviour.silent);
        else if (key == "garbage") valid = flag(behaviour.garbage);
        else if (key == "dead") {
            valid = flag(switchValue);
            dead = switchValue;
        } else if (key == "tls_refused") {
            valid = flag(switchValue);
            refuseTls = switchValue;
        }
        else if (key == "error") valid = value.is_string() && (behaviour.errorText = value.get<std::string>(), true);
        else if (key == "slow")
            valid = value.is_number() && value.get<double>() >= 0 && value.get<double>() <= kSlowestSeconds &&
                    (behaviour.delaySeconds = value.get<double>(), true);
        else if (key == "rsa") valid = number(behaviour.rsa);
        else if (key == "v") valid = number(behaviour.v);
        else if (key == "f") valid = number(behaviour.f);
        else if (key == "foff") valid = number(behaviour.foff);
        else if (key == "tls") valid = optionalFlag(behaviour.tls);
        else return failure("unknown switch " + key);
        if (!valid) return failure("bad value for " + key);
    }
    server.setBehaviour(std::move(behaviour));
    if (dead) server.setDead(*dead);
    if (refuseTls) server.setRefuseTls(*refuseTls);
    return {{"ok", true}};
}

}  // namespace tovik::testnet
