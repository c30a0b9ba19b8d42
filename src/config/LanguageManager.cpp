#include "config/LanguageManager.h"

#include "config/CustomizationInForce.h"
#include "foundation/SystemHelper.h"

#include <map>

namespace tovik {
namespace {

constexpr int64_t kUpdateRequired = 12;

struct ErrorTexts {
    const char* error;
    const char* hint;
};

ErrorTexts textsFor(int64_t code) {
    static const std::map<int64_t, ErrorTexts> table = {
        {0, {"error_sign_in_unavailable", "hint_try_again"}},
        {1, {"error_invalid_credentials", "error_invalid_credentials"}},
        {2, {"error_invalid_credentials", "error_invalid_credentials"}},
        {3, {"error_duplicate_username", "error_duplicate_username"}},
        {4, {"add_contact_duplicate", "add_contact_duplicate"}},
        {5, {"error_not_signed_in", "error_not_signed_in"}},
        {6, {"error_unknown", "hint_try_again"}},
        {7, {"error_sign_in_error", "hint_try_again"}},
        {8, {"error_sign_in_error", "hint_try_again"}},
        {9, {"error_supernode_unavailable", "hint_try_again"}},
        {10, {"error_supernode_unavailable", "hint_try_again"}},
        {11, {"error_kicked", "hint_dual_logon"}},
        {kUpdateRequired, {"error_update", "error_update_hint"}},
        {13, {"report_user_not_sent", "report_user_not_sent"}},
        {14, {"create_channel_duplicate", "create_channel_duplicate"}},
        {15, {"create_channel_duplicate", "create_channel_duplicate"}},
        {16, {"error_sign_in_busy", "hint_try_again"}},
        {17, {"error_no_connection", "error_no_connection"}},
        {20, {"error_wrong_network", "hint_contact_support"}},
        {21, {"error_network_suspended", "hint_contact_support"}},
        {22, {"remove_account_error", "hint_try_again"}},
        {26, {"error_duplicate_username", "hint_try_again"}},
        {38, {"error_invalid_credentials_max", "hint_invalid_credentials_max"}},
        {39, {"error_banned", "hint_banned"}},
        {42, {"login_server_invalid", "hint_login_server_invalid"}},
        {45, {"error_sign_in_unavailable", "hotspot_login_required"}},
    };
    auto found = table.find(code);
    return found != table.end() ? found->second : ErrorTexts{"error_unknown", "error_unknown"};
}

}  // namespace

std::string LanguageManager::getErrorString(int64_t code) {
    if (code < 0) return {};
    return SystemHelper::localize(textsFor(code).error);
}

std::string LanguageManager::getErrorDetailString(int64_t code) {
    if (code < 0) return {};
    if (code == kUpdateRequired)
        return SystemHelper::localize(textsFor(code).hint, "%link%", CustomizationInForce::current()->mainUrl());
    return SystemHelper::localize(textsFor(code).hint);
}

}  // namespace tovik
