#include "hub/TovikClient.h"

namespace tovik {

namespace {
CommandValue::List listOf(const std::vector<std::string>& texts) {
    CommandValue::List list;
    for (const auto& text : texts) list.emplace_back(text);
    return list;
}
}  // namespace

int64_t TovikClient::findUsersWithEmailAddresses(const std::optional<std::vector<std::string>>& emailAddresses,
                                                 const std::optional<std::vector<std::string>>& phoneNumbers) {
    const int64_t requestId = ++lastFindUsersRequestId_;
    CommandValue::Dictionary data{{"requestid", requestId}};
    if (emailAddresses) data["emailaddresses"] = listOf(*emailAddresses);
    if (phoneNumbers) data["phonenumbers"] = listOf(*phoneNumbers);
    queueCommand(std::make_shared<Command>(InternalCommandId::FIND_USERS, std::move(data)));
    return requestId;
}

}  // namespace tovik
