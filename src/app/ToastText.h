#pragma once

#include <optional>
#include <string>

namespace tovik {

class ToastEvent;

// The text a toast event shows: the localized text of its type with its placeholders
// filled in (a placeholder whose value is unknown stays as it is), or nothing for
// the types and cases that show no toast.
class ToastText {
public:
    static std::optional<std::string> textFor(const ToastEvent& event);
    // A talk time (seconds) from which the too-short press is no longer explained.
    static constexpr int kPttPromptTalkTimeSeconds = 300;

    ToastText() = delete;
};

}  // namespace tovik
