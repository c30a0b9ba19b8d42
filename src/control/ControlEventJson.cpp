#include "control/ControlEventJson.h"

#include "app/ToastText.h"
#include "contacts/Contact.h"
#include "foundation/SystemHelper.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "hub/events/SessionEvents.h"
#include "kit/clock/Clock.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <utility>

namespace tovik {

namespace {

// The numbers the bus sends that have no log name, named for what they announce.
constexpr std::pair<int, const char*> kUnloggedNames[] = {
    {EVENT_ADMIN_ADDED, "EVENT_ADMIN_ADDED"},
    {EVENT_NEW_PENDING_MESSAGES_COUNT, "EVENT_NEW_PENDING_MESSAGES_COUNT"},
    {EVENT_HISTORY_CHANGED, "EVENT_HISTORY_CHANGED"},
    {EVENT_CHANNEL_USER_REPUTATION, "EVENT_CHANNEL_USER_REPUTATION"},
    {EVENT_CHANNEL_TOP_USERS, "EVENT_CHANNEL_TOP_USERS"},
    {EVENT_CHANNEL_USERS_CHANGED, "EVENT_CHANNEL_USERS_CHANGED"},
    {EVENT_SIGN_IN_CANCELLED, "EVENT_SIGN_IN_CANCELLED"},
    {EVENT_CONTACTS_CHANGED, "EVENT_CONTACTS_CHANGED"},
    {EVENT_NETWORK_CONNECTIVITY_CHANGED, "EVENT_NETWORK_CONNECTIVITY_CHANGED"},
    {EVENT_PASSWORD_RECOVERY_ACCEPTED, "EVENT_PASSWORD_RECOVERY_ACCEPTED"},
};

std::string contactName(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("") : "";
}

// The kind's own members, after the envelope.
void addKindFields(const Event& event, nlohmann::ordered_json& json) {
    if (const auto* started = dynamic_cast<const SignInStartedEvent*>(&event)) {
        json["reconnecting"] = started->reconnecting();
    } else if (const auto* completed = dynamic_cast<const SignInCompletedEvent*>(&event)) {
        json["reconnecting"] = completed->reconnecting();
    } else if (const auto* signingOut = dynamic_cast<const SignOutStartedEvent*>(&event)) {
        json["reconnecting"] = signingOut->reconnecting();
    } else if (const auto* signedOut = dynamic_cast<const SignOutCompletedEvent*>(&event)) {
        json["soft"] = signedOut->soft();
        json["reconnecting"] = signedOut->reconnecting();
    } else if (const auto* countdown = dynamic_cast<const CountDownEvent*>(&event)) {
        json["seconds"] = countdown->secondsRemaining();
    } else if (const auto* error = dynamic_cast<const ErrorEvent*>(&event)) {
        if (const auto message = error->errorMessage(); !message.empty()) json["errorMessage"] = message;
        if (const auto text = error->errorText(); !text.empty()) json["errorText"] = text;
    } else if (const auto* info = dynamic_cast<const InfoEvent*>(&event)) {
        json["infoType"] = info->infoType();
        json["message"] = info->message();
        if (const auto text = SystemHelper::localize(info->message()); text != info->message()) json["text"] = text;
    } else if (const auto* picture = dynamic_cast<const ImageMessageEvent*>(&event)) {
        json["command"] = picture->command();
        json["picture"] = picture->guid();
    } else if (const auto* toast = dynamic_cast<const ToastEvent*>(&event)) {
        json["toastType"] = toast->toastType();
        if (const auto text = ToastText::textFor(*toast)) json["text"] = *text;
    } else if (const auto* history = dynamic_cast<const HistoryChangedEvent*>(&event)) {
        json["added"] = history->added().size();
        json["deleted"] = history->deleted().size();
        json["changed"] = history->changed().size();
    } else if (const auto* visual = dynamic_cast<const VisualEvent*>(&event)) {
        json["visualType"] = visual->visualType();
        if (const auto name = visual->stringData(); !name.empty()) json["contact"] = name;
        if (const auto text = visual->extraData(); !text.empty()) json["text"] = text;
    } else if (const auto* alert = dynamic_cast<const CallAlertEvent*>(&event)) {
        json["contact"] = alert->name();
        json["from"] = alert->author().empty() ? alert->name() : alert->author();
        json["text"] = alert->message();
        json["level"] = alert->level();
        json["history"] = alert->historyId();
        json["sent"] = controlWallTime(alert->ts());
    } else if (const auto* change = dynamic_cast<const ContactChangeEvent*>(&event)) {
        auto names = nlohmann::ordered_json::array();
        for (const auto& contact : change->contactsSet())
            if (contact) names.push_back(contactName(contact));
        json["contacts"] = std::move(names);
        json["statusChange"] = change->statusChange();
    } else if (const auto* search = dynamic_cast<const SearchResultEvent*>(&event)) {
        auto names = nlohmann::ordered_json::array();
        for (const auto& contact : search->contacts())
            if (contact) names.push_back(contactName(contact));
        json["contacts"] = std::move(names);
    }
    if (!json.contains("contact"))
        if (const auto contact = event.eventDataAs<std::shared_ptr<Contact>>()) json["contact"] = contactName(contact);
}

}  // namespace

std::string controlEventName(int type) {
    if (const auto name = eventTypeName(type); name != "??") return std::string(name);
    for (const auto& [number, name] : kUnloggedNames)
        if (number == type) return name;
    return "EVENT_" + std::to_string(type);
}

std::string controlWallTime(double secondsSince1970) {
    const double whole = std::floor(secondsSince1970);
    auto milliseconds = static_cast<int>(std::lround((secondsSince1970 - whole) * 1000));
    auto seconds = static_cast<std::time_t>(whole);
    if (milliseconds == 1000) {
        milliseconds = 0;
        ++seconds;
    }
    std::tm parts{};
    if (!gmtime_r(&seconds, &parts)) return "";
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts) == 0) return "";
    return fmt::format("{}.{:03d}Z", text, milliseconds);
}

std::string controlWallTimeOfMonotonic(double monotonic) {
    return controlWallTime(kit::Clock::now() - (kit::Clock::monotonic() - monotonic));
}

nlohmann::ordered_json controlEventJson(const Event& event) {
    nlohmann::ordered_json json;
    json["event"] = controlEventName(event.type());
    json["type"] = event.type();
    json["errorCode"] = event.errorCode();
    addKindFields(event, json);
    json["wallTime"] = controlWallTime(kit::Clock::now());
    json["monotonic"] = kit::Clock::monotonic();
    return json;
}

}  // namespace tovik
