#include "testnet/LoginAccountCommands.h"

#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "kit/clock/Clock.h"
#include "testnet/LoginBodies.h"

#include <algorithm>
#include <cmath>

namespace tovik::testnet {

namespace {

using Json = nlohmann::json;

using login_bodies::error;
using login_bodies::isList;
using login_bodies::textOf;

// The proof's "ts" as text when it is an integer near the server's time.
std::optional<std::string> freshTimestamp(const Json& body) {
    const auto it = body.find("ts");
    if (it == body.end() || !it->is_number_integer()) return std::nullopt;
    const auto ts = it->get<int64_t>();
    if (std::fabs(kit::Clock::now() - static_cast<double>(ts)) > LoginAccountCommands::kProofWindowSeconds)
        return std::nullopt;
    return std::to_string(ts);
}

// The account's number, its digits read whatever else is typed with them, is the
// one proved.
bool isVerified(const LoginAccount& account) {
    std::string digits;
    for (const char c : account.phone)
        if (c >= '0' && c <= '9') digits += c;
    return !digits.empty() && digits == account.verifiedPhone;
}

}  // namespace

std::optional<nlohmann::json> LoginAccountCommands::answer(const std::string& command, const nlohmann::json& body,
                                                           const std::string& user) {
    if (command == "check_username") return checkUsername(body);
    if (command == "find_username") {
        if (!isList(body, "email") && !isList(body, "phone")) return std::nullopt;
        return findByLists(body);
    }
    static const std::vector<std::string> kOwnCommands = {"get_buddy_list", "get_conversation_list", "get_user_info",
                                                          "update_info",    "setpass",               "remove_account"};
    if (std::find(kOwnCommands.begin(), kOwnCommands.end(), command) == kOwnCommands.end()) return std::nullopt;
    const auto account = accounts_->find(user);
    if (!account) return error("invalid username");
    if (command == "get_buddy_list") {
        if (textOf(body, "listhash") == StringHelper::md5hex(account->buddyList)) return Json{{"status", "up to date"}};
        auto list = Json::parse(account->buddyList, nullptr, false);
        return list.is_object() ? list : Json::object();
    }
    if (command == "get_conversation_list")
        return Json{{"status", "success"}, {"cts", account->cts}, {"conversations", account->conversations}};
    if (command == "get_user_info")
        return Json{{"username", user},
                    {"email", account->email},
                    {"phone", account->phone},
                    {"phone_verified", isVerified(*account)}};
    if (command == "update_info") return updateInfo(*account, body, user);
    if (command == "setpass") return setPassword(*account, body, user);
    accounts_->remove(user);
    return Json::object();
}

nlohmann::json LoginAccountCommands::updateInfo(const LoginAccount& account, const Json& body,
                                                const std::string& user) {
    const std::string email = textOf(body, "email");
    const std::string phone = textOf(body, "phone");
    const auto ts = freshTimestamp(body);
    if (!ts || textOf(body, "auth") != StringHelper::md5hex(account.passwordHash + email + phone + *ts))
        return error("invalid password");
    accounts_->update(user, [&](LoginAccount& stored) {
        stored.email = email;
        stored.phone = phone;
    });
    return Json::object();
}

nlohmann::json LoginAccountCommands::setPassword(const LoginAccount& account, const Json& body,
                                                 const std::string& user) {
    const std::string passhash = textOf(body, "passhash");
    const auto ts = freshTimestamp(body);
    if (passhash.empty() || !ts || textOf(body, "auth") != StringHelper::md5hex(account.passwordHash + passhash + *ts))
        return error("invalid password");
    accounts_->update(user, [&](LoginAccount& stored) { stored.passwordHash = passhash; });
    return Json::object();
}

nlohmann::json LoginAccountCommands::checkUsername(const Json& body) const {
    const std::string name = textOf(body, "username");
    if (name.empty()) return error("invalid username");
    const bool taken = !accounts_->namesMatching(name, "").empty();
    return Json{{"status", taken ? "in use" : "not in use"}, {"username", name}};
}

nlohmann::json LoginAccountCommands::findByLists(const Json& body) const {
    // The value asked that the account's own one is: an address exactly, a number by
    // its digits, whatever else either side typed with them; "" for none.
    const auto asked = [&](const char* key, const std::string& own, bool byDigits) -> std::string {
        if (own.empty() || !isList(body, key)) return "";
        const std::string mine = byDigits ? StringHelper::filterDigits(own) : own;
        for (const auto& value : body[key]) {
            if (!value.is_string()) continue;
            const std::string text = value.get<std::string>();
            if (!mine.empty() && (byDigits ? StringHelper::filterDigits(text) : text) == mine) return text;
        }
        return "";
    };
    // One entry a found account in each list, so that the client reads a name's
    // address and number at the name's index.
    Json names = Json::array(), emails = Json::array(), phones = Json::array();
    accounts_->forEach([&](const std::string& username, const LoginAccount& account) {
        const std::string email = asked("email", account.email, false);
        const std::string phone = asked("phone", account.phone, true);
        if (email.empty() && phone.empty()) return;
        names.push_back(username);
        emails.push_back(email);
        phones.push_back(phone);
    });
    Json reply = {{"username", names}};
    if (isList(body, "email")) reply["email"] = emails;
    if (isList(body, "phone")) reply["phone"] = phones;
    return reply;
}

}  // namespace tovik::testnet
