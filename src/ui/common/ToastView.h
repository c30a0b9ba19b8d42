#pragma once

#include <memory>
#include <string>

namespace tovik {

namespace kit::ui {
class ViewController;
}

// The application's one toast: a short text over the screen on top. Least form: it
// keeps what it shows and the last text shown. Main thread only.
class ToastView {
public:
    void showToast(const std::string& text, const std::shared_ptr<kit::ui::ViewController>& over);
    void hideToastMessage() { showing_ = false; }
    bool isShowing() const { return showing_; }
    // The last text shown, until clearMessage.
    const std::string& getMessage() const { return message_; }
    void clearMessage() { message_.clear(); }
    std::shared_ptr<kit::ui::ViewController> shownOver() const { return over_.lock(); }

private:
    std::string message_;
    bool showing_ = false;
    std::weak_ptr<kit::ui::ViewController> over_;
};

}  // namespace tovik
