#pragma once

#include "testnet/LoginServer.h"
#include "testnet/Supernode.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik::testnet {

// The supernode's answer to "verify_phone": the desktop verification kit's code
// names the number it vouches for (kit::PhoneVerificationKit::authorizationCodeFor),
// which becomes the sender's verified number, and his number, among the login servers' accounts,
// answered {"status": "success", "phone": the digits}. A code of another form, or
// a sender the accounts do not know, gets {"error": "invalid"}. Answers on the
// supernode's I/O thread; the accounts are looked up when a request comes, as the
// login side starts after the supernode. Goes before the supernode.
class PhoneVerifier {
public:
    using Accounts = std::function<std::shared_ptr<LoginAccounts>()>;
    PhoneVerifier(Supernode& supernode, Accounts accounts);
    ~PhoneVerifier();
    PhoneVerifier(const PhoneVerifier&) = delete;
    PhoneVerifier& operator=(const PhoneVerifier&) = delete;

    std::optional<std::vector<std::vector<uint8_t>>> answer(const ReceivedRequest& request) const;

private:
    Supernode& supernode_;
    Accounts accounts_;
    int answerer_ = 0;
};

}  // namespace tovik::testnet
