#pragma once

#include <memory>

namespace tovik {

class QualityOfService;
class TovikClient;

// The supernode stage of the sign-in, made by the command thread as it starts.
// So far only what it is made with: the hub (held weakly: the hub owns the
// stage) and the hub's connection-quality meter.
class Supernodes {
public:
    Supernodes(std::weak_ptr<TovikClient> client, std::shared_ptr<QualityOfService> qos)
        : client_(std::move(client)), qos_(std::move(qos)) {}

    std::shared_ptr<TovikClient> client() const { return client_.lock(); }
    const std::shared_ptr<QualityOfService>& qos() const { return qos_; }

private:
    const std::weak_ptr<TovikClient> client_;
    const std::shared_ptr<QualityOfService> qos_;
};

}  // namespace tovik
