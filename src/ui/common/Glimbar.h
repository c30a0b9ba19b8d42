#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "kit/clock/Clock.h"

namespace tovik {

class GlimbarDelegate {
public:
    virtual ~GlimbarDelegate() = default;
    // The shown message was tapped; its dictionary.
    virtual void statusBarOverlayPressed(const nlohmann::json& message) = 0;
};

// The status-bar overlay: one message at a time over the status bar, given as a
// dictionary ("MessageText", "MessageImage", "MessageContactName",
// "MessageContactType", "MessageString", "MessageFunction", "MessageDuration" in
// seconds, 0 to stay). Least form: a new message replaces the shown one, which goes
// by itself once its duration has passed on kit::Clock. Main thread only.
class Glimbar {
public:
    static constexpr int kFunctionRecording = 5;

    static Glimbar& sharedInstance();

    void setDetailViewMode(int mode) { detailViewMode_ = mode; }
    int detailViewMode() const { return detailViewMode_; }
    void setDelegate(std::weak_ptr<GlimbarDelegate> delegate) { delegate_ = std::move(delegate); }

    void postFinishMessage(const std::string& text, double duration, bool animated, const std::string& imageName);
    void postFinishMessage(const std::string& text, bool animated, const std::string& imageName,
                           const std::string& contactName, int contactType);
    void postFinishMessage(const std::string& text, bool animated, const std::string& imageName,
                           const std::string& contactName, int contactType, double duration);
    void postFinishMessageWithStringData(const std::string& text, bool animated,
                                         const std::optional<std::string>& imageName, const std::string& stringData,
                                         int functionType, double duration);
    void postMessageDictionary(const nlohmann::json& message);
    void clear();

    // The message shown, or null.
    const nlohmann::json& shownMessage() const { return shown_; }
    bool isRecordShowing() const;
    // A tap on the shown message.
    void press();

private:
    Glimbar() = default;
    void show(nlohmann::json message);

    int detailViewMode_ = 0;
    std::weak_ptr<GlimbarDelegate> delegate_;
    nlohmann::json shown_;
    std::optional<kit::Clock::TimerId> expiry_;
};

}  // namespace tovik
