#pragma once

#include "requests/NetworkDialogueSupernodeOverTcp.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace tovik {

// Carries a phone verification's authorization code to the current supernode
// ("verify_phone") over the pipe, without connection-quality reports. The caller
// reads result() after completion: the answer's dictionary when the supernode
// accepted the code, else an empty one.
class NetworkVerifyPhone : public NetworkDialogueSupernodeOverTcp {
public:
    NetworkVerifyPhone(std::shared_ptr<RequestClient> client, const std::string& code);

    bool onReadComplete(const std::shared_ptr<Context>& context) override;
    nlohmann::json result() const;

private:
    mutable std::mutex resultMutex_;
    nlohmann::json result_ = nlohmann::json::object();
};

}  // namespace tovik
