#include "config/Customization.h"
#include "foundation/SystemHelper.h"
#include "foundation/Utils.h"
#include "hub/TovikClient.h"

namespace tovik {

std::optional<std::string> SystemHelper::getHistoryPath() {
    std::optional<std::string> documents = Utils::getSdPath();
    if (!documents || documents->empty()) return std::nullopt;
    std::string path = *documents;
    if (path.back() != '/') path += '/';
    return path + TovikClient::getCustomization()->appName() + "/history/";
}

}  // namespace tovik
