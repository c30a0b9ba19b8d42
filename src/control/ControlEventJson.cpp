#include "control/ControlEventJson.h"

#include "app/ToastText.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "hub/events/SessionEvents.h"

namespace tovik {

std::string controlEventName(int type) {
    const auto name = eventTypeName(type);
    return name == "??" ? "EVENT_" + std::to_string(type) : std::string(name);
}

nlohmann::ordered_json controlEventJson(const Event& event) {
    nlohmann::ordered_json json;
    json["event"] = controlEventName(event.type());
    json["type"] = event.type();
    json["errorCode"] = event.errorCode();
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
    } else if (const auto* picture = dynamic_cast<const ImageMessageEvent*>(&event)) {
        json["command"] = picture->command();
        json["id"] = picture->guid();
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
    }
    return json;
}

}  // namespace tovik
