#include "requests/NetworkGetProfileData.h"

#include "wire/TovikProtocol.h"

namespace tovik {

NetworkGetProfileData::NetworkGetProfileData(std::shared_ptr<RequestClient> client,
                                             const std::vector<std::string>& users,
                                             const std::vector<std::string>& channels)
    : NetworkDialogueToProfileServer(std::move(client)) {
    setClassName("Tovik_NetworkGetProfileData");
    setShouldSign(false);
    nlohmann::json body = {{TovikProtocol::command(), TovikProtocol::getMetadata()}};
    if (!users.empty()) body[TovikProtocol::users()] = users;
    if (!channels.empty()) body[TovikProtocol::channels()] = channels;
    setJsonBody(body);
}

std::vector<nlohmann::json> NetworkGetProfileData::profiles() const {
    std::vector<nlohmann::json> profiles;
    for (const auto& key : {TovikProtocol::users(), TovikProtocol::channels()}) {
        const auto list = replyValue(key);
        if (list && list->is_array()) profiles.insert(profiles.end(), list->begin(), list->end());
    }
    return profiles;
}

}  // namespace tovik
