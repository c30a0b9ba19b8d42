#pragma once

namespace tovik {

class TovikClient;

// The voice message engine. So far only its tie to the hub that made it, which
// outlives it.
class MessageManager {
public:
    explicit MessageManager(TovikClient& client) : client_(client) {}

    TovikClient& client() const { return client_; }

private:
    TovikClient& client_;
};

}  // namespace tovik
