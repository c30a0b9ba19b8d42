/*
 * Chooses a localized name for a failed command, then puts it into the failure text. The data's
 * own keys are looked at before the command's name, and buddy-list edits go on to buddyListEdit,
 * which decides by the item's kind and the fields present. A missing name at either stage means no
 * text.
 */
#include "app/SmartSupernodeErrorText.h"

#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

using nlohmann::json;

std::optional<std::string> localized(const char* key) { return SystemHelper::localize(key); }

std::optional<std::string> buddyListEdit(const json& data) {
    const auto item = data.find("item");
    const auto value = data.find("value");
    if (item == data.end() || !item->is_string() || value == data.end() || !value->is_object()) return std::nullopt;
    const std::string kind = item->get<std::string>();
    if (text::equalsIgnoreCase(kind, "user")) {
        if (value->contains("full_name")) return localized("menu_rename_contact");
        return std::nullopt;
    }
    if (text::equalsIgnoreCase(kind, "channel")) {
        // A value with both fields is named for the password, which is tested first; one with
        // neither falls through to none.
        if (value->contains("passwordOnlyHash")) return localized("change_password_title");
        if (value->contains("images")) return localized("channel_allow_images");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> SmartSupernodeErrorText::nameOf(const std::string& command, const json& data) {
    // Without an object there are no keys to read, so even edit_buddy_list comes back as its raw
    // name.
    if (!data.is_object()) return command;
    // Keys count by presence, whatever their value; data holding both is named an unmute.
    if (data.contains("unmute")) return localized("menu_unmute_user");
    if (data.contains("mute")) return localized("menu_mute_user");
    if (text::equalsIgnoreCase(command, "add_contact")) return localized("menu_add_contact");
    if (text::equalsIgnoreCase(command, "remove_contact")) return localized("menu_delete_contact");
    if (text::equalsIgnoreCase(command, "rename_contact")) return localized("menu_rename_contact");
    if (text::equalsIgnoreCase(command, "edit_buddy_list")) return buddyListEdit(data);
    if (text::equalsIgnoreCase(command, "edit_list")) {
        TLOG_ERROR("[QAD] edit buddy list failed");
        return std::nullopt;
    }
    return command;
}

std::optional<std::string> SmartSupernodeErrorText::textFor(const std::string& command, const json& data) {
    const auto name = nameOf(command, data);
    // An empty command comes back from nameOf as an empty name and is caught here with the missing
    // ones.
    if (!name || name->empty()) return std::nullopt;
    return SystemHelper::localize("command_failed", "%name%", *name);
}

}  // namespace tovik
