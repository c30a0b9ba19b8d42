#pragma once

#include <optional>
#include <string>

namespace tovik {

// What a row of an account form asks for; a cell showing the row carries it as its tag.
enum AccountRowType : int {
    AccountRowUsername = 0,
    AccountRowPassword = 1,
    AccountRowEmail = 2,
    AccountRowPhone = 3,
    AccountRowAtWork = 4,
    AccountRowNetwork = 5,
};

// One row of an account form: what it is, what the user typed and the error shown under it.
struct AccountRowEntry {
    int type = AccountRowUsername;
    std::string title;
    // Nothing until the user (or the form) sets it.
    std::optional<std::string> value;
    std::string placeHolderText;
    // Empty: the row has no error.
    std::string error;

    static AccountRowEntry initWithTitle(std::string title, int type, std::string placeHolder = {}) {
        return AccountRowEntry{type, std::move(title), std::nullopt, std::move(placeHolder), {}};
    }
};

}  // namespace tovik
