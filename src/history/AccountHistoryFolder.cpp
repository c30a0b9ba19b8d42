#include "history/AccountHistoryFolder.h"

#include "foundation/StringHelper.h"
#include "foundation/Utils.h"

namespace tovik {

std::string AccountHistoryFolder::usernameHash(const std::optional<std::string>& username,
                                               const std::optional<std::string>& network) {
    if (Utils::isNullOrEmpty(username)) return {};
    std::string key = Utils::toLowerCase(*username);
    if (!Utils::isNullOrEmpty(network)) key += "\n" + Utils::toLowerCase(*network);
    return StringHelper::md5hex(key);
}

std::optional<std::string> AccountHistoryFolder::path(const std::optional<std::string>& base,
                                                      const std::optional<std::string>& username,
                                                      const std::optional<std::string>& network) {
    if (Utils::isNullOrEmpty(base) || Utils::isNullOrEmpty(username)) return std::nullopt;
    std::string folder = *base;
    if (folder.back() != '/') folder += '/';
    return folder + usernameHash(username, network) + "/";
}

}  // namespace tovik
