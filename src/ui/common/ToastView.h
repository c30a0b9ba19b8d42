#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/clock/Clock.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace tovik {

namespace kit::ui {
class ViewController;
}

// The box of the interface file "ToastView", with its text label as an outlet.
class ToastContentView : public kit::ui::View {
public:
    std::shared_ptr<kit::ui::Label> toastText;
};

// A short text in a rounded translucent box over a screen, 50 points above its
// middle, gone by itself kShowSeconds later; a new toast replaces the one shown and
// starts its time again. The box comes from the interface file "ToastView". Each
// base screen owns one, and so does the application shell. Main thread only; the
// text and the timer sit under the view's own lock.
class ToastView : public kit::ui::View {
public:
    static constexpr double kShowSeconds = 5.0;
    static constexpr double kAboveMiddle = 50;
    static constexpr const char* kNibName = "ToastView";

    // Keeps the frame given; the box is placed in the coordinates of the screen's view.
    static std::shared_ptr<ToastView> initWithFrame(kit::Rect frame = {});
    ~ToastView() override;

    // Black at alpha 0.7 with white text. Without a screen the text is kept and
    // timed but shown nowhere.
    void showToast(const std::string& text, const std::shared_ptr<kit::ui::ViewController>& over);
    void showToast(const std::string& text, const std::shared_ptr<kit::ui::ViewController>& over,
                   kit::Color background, kit::Color textColor);
    // Black and white as above, in the room given (points of the screen's view)
    // instead: the box spans the room's width less 5 points a side, its middle at the
    // room's. For a screen whose own controls lie where a toast goes elsewhere: they
    // would show through the translucent box.
    void showToast(const std::string& text, const std::shared_ptr<kit::ui::ViewController>& over, kit::Rect room);
    // Takes the toast off and empties its text.
    void hideToastMessage();
    // Takes the toast off but keeps its text.
    void removeCurrentMessage();
    // Whether the label holds a text (also after removeCurrentMessage alone).
    bool isToasting() const;
    // The last text shown, until clearMessage.
    std::string getMessage() const;
    void clearMessage();

    const std::shared_ptr<ToastContentView>& contentView() const { return contentView_; }
    const std::shared_ptr<kit::ui::Label>& toastText() const { return toastText_; }

private:
    void show(const std::string& text, const std::shared_ptr<kit::ui::ViewController>& over, kit::Color background,
              kit::Color textColor, std::optional<kit::Rect> room);
    void stopTimerLocked();
    void removeCurrentMessageLocked();

    mutable std::recursive_mutex mutex_;
    std::shared_ptr<ToastContentView> contentView_;
    std::shared_ptr<kit::ui::Label> toastText_;
    std::optional<kit::Clock::TimerId> toastTimer_;
    std::string toastMessage_;
};

}  // namespace tovik
