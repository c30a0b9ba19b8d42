#pragma once

#include "testnet/LoginServer.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace tovik::testnet {

// The login servers' answers to the commands about a user's own account and
// lists, from the accounts of one network:
// - "get_buddy_list": {"status": "up to date"} when "listhash" is the MD5 hex of
//   the account's list text, else the list itself;
// - "get_conversation_list": "status" "success", "cts" and "conversations";
// - "get_user_info": "username", "email", "phone" and "phone_verified" (whether
//   the number's digits are the ones the user proved, see PhoneVerifier);
// - "update_info": e-mail and phone replaced when "auth" proves the password
//   with them and "ts";
// - "setpass": the password hash replaced by "passhash" when "auth" proves the
//   old password with it and "ts";
// - "remove_account": the account gone;
// - "check_username": "status" "in use" or "not in use" (ignoring case) and the
//   name asked under "username";
// - "find_username" with lists of addresses or numbers: those held by an
//   account (a number by its digits), and the accounts' names under "username",
//   each list holding one entry (the value asked, or "") a found account.
// A proof whose "ts" is more than kProofWindowSeconds from the server's time, or
// that does not match, gets "invalid password"; a user the network does not know
// gets "invalid username". Any thread.
class LoginAccountCommands {
public:
    static constexpr double kProofWindowSeconds = 600;

    explicit LoginAccountCommands(std::shared_ptr<LoginAccounts> accounts) : accounts_(std::move(accounts)) {}
    // The answer to one of the commands above from the user; nullopt for another command.
    std::optional<nlohmann::json> answer(const std::string& command, const nlohmann::json& body,
                                         const std::string& user);

private:
    using Json = nlohmann::json;
    Json updateInfo(const LoginAccount& account, const Json& body, const std::string& user);
    Json setPassword(const LoginAccount& account, const Json& body, const std::string& user);
    Json checkUsername(const Json& body) const;
    Json findByLists(const Json& body) const;

    const std::shared_ptr<LoginAccounts> accounts_;
};

}  // namespace tovik::testnet
