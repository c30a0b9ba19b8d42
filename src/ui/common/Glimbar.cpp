#include "ui/common/Glimbar.h"

#include "kit/dispatch/DispatchQueue.h"

namespace tovik {

using nlohmann::json;

namespace {

double numberOf(const json& message, const char* key) {
    auto found = message.is_object() ? message.find(key) : message.end();
    return found != message.end() && found->is_number() ? found->get<double>() : 0;
}

}  // namespace

Glimbar& Glimbar::sharedInstance() {
    static auto* instance = new Glimbar();  // lives for the process
    return *instance;
}

void Glimbar::postFinishMessage(const std::string& text, double duration, bool, const std::string& imageName) {
    show({{"MessageText", text}, {"MessageImage", imageName}, {"MessageDuration", duration}});
}

void Glimbar::postFinishMessage(const std::string& text, bool animated, const std::string& imageName,
                                const std::string& contactName, int contactType) {
    postFinishMessage(text, animated, imageName, contactName, contactType, 0);
}

void Glimbar::postFinishMessage(const std::string& text, bool, const std::string& imageName,
                                const std::string& contactName, int contactType, double duration) {
    show({{"MessageText", text},
          {"MessageImage", imageName},
          {"MessageContactName", contactName},
          {"MessageContactType", contactType},
          {"MessageFunction", 0},
          {"MessageDuration", duration}});
}

void Glimbar::postFinishMessageWithStringData(const std::string& text, bool,
                                              const std::optional<std::string>& imageName,
                                              const std::string& stringData, int functionType, double duration) {
    show({{"MessageText", text},
          {"MessageImage", imageName.value_or("")},
          {"MessageString", stringData},
          {"MessageFunction", functionType},
          {"MessageDuration", duration}});
}

void Glimbar::postMessageDictionary(const json& message) { show(message); }

void Glimbar::show(json message) {
    if (expiry_) kit::Clock::cancel(*expiry_);
    expiry_.reset();
    const double duration = numberOf(message, "MessageDuration");
    shown_ = std::move(message);
    if (duration <= 0) return;
    expiry_ = kit::DispatchQueue::main()->after(duration, [this] {
        expiry_.reset();
        shown_ = json();
    });
}

void Glimbar::clear() {
    if (expiry_) kit::Clock::cancel(*expiry_);
    expiry_.reset();
    shown_ = json();
}

bool Glimbar::isRecordShowing() const {
    return numberOf(shown_, "MessageFunction") == kFunctionRecording;
}

void Glimbar::press() {
    if (!shown_.is_object()) return;
    if (auto delegate = delegate_.lock()) delegate->statusBarOverlayPressed(shown_);
}

}  // namespace tovik
