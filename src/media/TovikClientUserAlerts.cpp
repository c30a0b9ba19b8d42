#include "hub/TovikClient.h"
#include "kit/log/Log.h"

namespace tovik {

// Least form: the text-alert sender comes with the text-alert messages; until then a
// send is only logged.
void TovikClient::sendUserAlert(const std::string& username, const std::string& message) {
    TLOG_INFO("[TC] sendUserAlert to {} ({} bytes)", username, message.size());
}

}  // namespace tovik
