// The company networks' op on the network's control.
#include "testnet/NetworkControl.h"

#include "foundation/StringHelper.h"
#include "testnet/TestNetwork.h"

namespace tovik::testnet {

namespace {

// The texts of the array at key (absent: none); nullopt when it holds anything else.
std::optional<std::vector<std::string>> textsAt(const nlohmann::json& request, const char* key) {
    // An absent key and an empty array both give an empty list, while nullopt is kept for a wrong
    // kind of value, so the caller can refuse the one and accept the other.
    std::vector<std::string> texts;
    const auto it = request.find(key);
    if (it == request.end()) return texts;
    if (!it->is_array()) return std::nullopt;
    // One wrong element refuses the whole array: ["ann", 5] gives nullopt, not a list with "ann"
    // alone.
    for (const auto& value : *it) {
        if (!value.is_string()) return std::nullopt;
        texts.push_back(value.get<std::string>());
    }
    return texts;
}

}  // namespace

void NetworkControl::addCompanyOps() {
    reader_.addOp("company", [this](const nlohmann::json& request, const auto& reply) {
        const auto network = ControlLineReader::text(request, "network");
        const auto username = ControlLineReader::text(request, "username");
        const auto password = ControlLineReader::text(request, "password");
        // The name may hold no dot because it becomes the first label of the domain in the reply.
        // An empty password is accepted, an empty network or username is not.
        if (!network || network->empty() || network->find('.') != std::string::npos || !username ||
            username->empty() || !password)
            return reply->fail("\"network\" (a name without a dot), \"username\" and \"password\" must be texts");
        const auto colleagues = textsAt(request, "colleagues");
        const auto channels = textsAt(request, "channels");
        if (!colleagues || !channels) return reply->fail("\"colleagues\" and \"channels\" must be arrays of texts");
        // Absent settings leave the member's own default in place; a null or an array counts as
        // given and is refused.
        const auto settings = request.find("settings");
        if (settings != request.end() && !settings->is_object()) return reply->fail("\"settings\" must be an object");
        CompanyNetworks::Member member;
        member.network = *network;
        member.username = *username;
        member.passwordHash = StringHelper::md5hex(*password);
        member.fullName = ControlLineReader::text(request, "full_name").value_or("");
        member.jobTitle = ControlLineReader::text(request, "job_title").value_or("");
        // The op takes only names, so the second field of each colleague stays empty.
        for (const auto& colleague : *colleagues) member.colleagues.push_back({colleague, ""});
        member.channels = *channels;
        if (settings != request.end()) member.settings = *settings;
        // Reached only after every check above, so a refused op leaves the company networks as
        // they were.
        network_.companies().addMember(member);
        reply->succeed({{"domain", *network + "." + network_.companies().cloudDomain()}});
    });
}

}  // namespace tovik::testnet
