/*
 * Registers a callback with the supernode for as long as the object lives and claims requests that
 * have no addressee and carry the verification command; others get no value back. A claimed
 * request must pass two checks, the form of the code and the sender's account, before the account
 * is changed. Both failures give the same error reply.
 */
#include "testnet/PhoneVerifier.h"

#include "foundation/JsonHelper.h"
#include "foundation/StringHelper.h"
#include "kit/phone/PhoneVerificationKit.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <algorithm>
#include <cctype>

namespace tovik::testnet {

namespace {

using P = TovikProtocol;

// The digits the code vouches for; empty when it is not the kit's code.
std::string digitsOf(const std::string& code) {
    const std::string prefix = kit::PhoneVerificationKit::kCodePrefix;
    if (code.rfind(prefix, 0) != 0) return {};
    // For a code that is the bare prefix this is empty, and all_of holds for an empty range, so
    // the result is empty as well and the caller refuses it.
    const std::string digits = code.substr(prefix.size());
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    return allDigits ? digits : std::string();
}

}  // namespace

PhoneVerifier::PhoneVerifier(Supernode& supernode, Accounts accounts)
    : supernode_(supernode), accounts_(std::move(accounts)) {
    answerer_ = supernode_.addRequestAnswerer([this](const ReceivedRequest& request) { return answer(request); });
}

PhoneVerifier::~PhoneVerifier() { supernode_.removeRequestAnswerer(answerer_); }

std::optional<std::vector<std::vector<uint8_t>>> PhoneVerifier::answer(const ReceivedRequest& request) const {
    if (!request.to.empty()) return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which is no object, so the next
    // check passes the request by.
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || JsonHelper::stringForKey(body, P::command()).value_or("") != P::verifyPhone())
        return std::nullopt;
    // The account is chosen by the user name in the packet's header, not by anything in the body.
    ProtocolParser header;
    header.write(request.packet, 0, static_cast<int64_t>(request.packet.size()));
    const std::string user = header.username();
    const std::string digits = digitsOf(JsonHelper::stringForKey(body, P::code()).value_or(""));
    const auto accounts = accounts_();
    if (digits.empty() || !accounts || !accounts->find(user))
        return std::vector<std::vector<uint8_t>>{Supernode::replyTo(request, P::getErrorMessage(P::errorInvalid()))};
    // The number verified is the account's number from now on, also when the user
    // typed it into the check only and never saved it with his profile.
    accounts->update(user, [&](LoginAccount& account) {
        account.verifiedPhone = digits;
        // The comparison is by digits, so a phone kept as "+1 555-0100" stays as typed when
        // "15550100" is verified.
        if (StringHelper::filterDigits(account.phone) != digits) account.phone = digits;
    });
    const nlohmann::json reply{{"status", "success"}, {P::phone(), digits}};
    return std::vector<std::vector<uint8_t>>{Supernode::replyTo(request, reply.dump())};
}

}  // namespace tovik::testnet
