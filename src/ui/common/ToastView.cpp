/*
 * Shows one text at a time in a box that it adds to a screen's view and takes off again when a
 * timer fires. The showToast() forms meet in show(), which clears the toast before, measures the
 * text, places box and label and starts the timer. The label's text tells whether a toast counts
 * as shown, while a separate copy keeps the last message after the label is emptied. Methods
 * ending in Locked expect their caller to hold the lock.
 */
#include "ui/common/ToastView.h"

#include "foundation/SystemHelper.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace tovik {

namespace {

// The interface file: a clear box holding the text label. A theme or a test may
// register its own under the name first.
void registerInterfaceFile() {
    // Each new toast view comes through here, but only the first finds the name free.
    if (kit::ui::NibRegistry::hasNib(ToastView::kNibName)) return;
    kit::ui::NibRegistry::registerNib(ToastView::kNibName, [] {
        auto box = std::make_shared<ToastContentView>();
        box->toastText = std::make_shared<kit::ui::Label>();
        box->toastText->font = kit::Font::systemFont(15);
        box->toastText->textAlignment = kit::ui::TextAlignment::Center;
        box->addSubview(box->toastText);
        return box;
    });
}

const kit::Color kToastBackground = kit::Color::rgb255(0, 0, 0, 0.7);

}  // namespace

std::shared_ptr<ToastView> ToastView::initWithFrame(kit::Rect frame) {
    registerInterfaceFile();
    auto toast = std::make_shared<ToastView>();
    toast->setFrame(frame);
    toast->contentView_ = kit::ui::NibRegistry::load<ToastContentView>(kNibName);
    // Content registered elsewhere may fail to load or bring no label. Both are made up for here,
    // so contentView_ and toastText_ are set from now on and the other methods use them unchecked.
    if (!toast->contentView_) toast->contentView_ = std::make_shared<ToastContentView>();
    toast->toastText_ = toast->contentView_->toastText;
    if (!toast->toastText_) {
        toast->toastText_ = std::make_shared<kit::ui::Label>();
        toast->contentView_->addSubview(toast->toastText_);
    }
    toast->addSubview(toast->contentView_);
    toast->backgroundColor = kit::Color::clearColor();
    toast->contentView_->backgroundColor = kit::Color::clearColor();
    auto& label = *toast->toastText_;
    label.cornerRadius = 5;
    label.clipsToBounds = true;
    label.numberOfLines = 0;
    label.text.clear();
    label.backgroundColor = kToastBackground;
    label.textColor = kit::Color::whiteColor();
    return toast;
}

ToastView::~ToastView() {
    // The timer's block holds only a weak pointer, so cancelling it here just spares a call that
    // would do nothing.
    std::lock_guard lock(mutex_);
    stopTimerLocked();
}

void ToastView::showToast(const std::string& text, const std::shared_ptr<kit::ui::ViewController>& over) {
    showToast(text, over, kToastBackground, kit::Color::whiteColor());
}

void ToastView::showToast(const std::string& text, const std::shared_ptr<kit::ui::ViewController>& over,
                          kit::Color background, kit::Color textColor) {
    show(text, over, background, textColor, std::nullopt);
}

void ToastView::showToast(const std::string& text, const std::shared_ptr<kit::ui::ViewController>& over,
                          kit::Rect room) {
    show(text, over, kToastBackground, kit::Color::whiteColor(), room);
}

void ToastView::show(const std::string& text, const std::shared_ptr<kit::ui::ViewController>& over,
                     kit::Color background, kit::Color textColor, std::optional<kit::Rect> room) {
    std::lock_guard lock(mutex_);
    // Taking off a toast that is still on a screen also cancels its timer, which would otherwise
    // empty the new text before its time.
    removeCurrentMessageLocked();
    toastText_->backgroundColor = background;
    toastText_->textColor = textColor;
    toastMessage_ = text;
    toastText_->text = text;

    // The box spans the application's frame (or the room) less 5 points a side; the
    // label is 12 points in from each side with 10 above and below the measured text.
    const kit::Rect screen = kit::Screen::bounds();
    const kit::Rect app{screen.x(), screen.y() + kit::ui::Window::kStatusBarHeight, screen.width(),
                        screen.height() - kit::ui::Window::kStatusBarHeight};
    // Across 320 points the box is 310 wide and the label 286, which leaves 12 on each side. A
    // room changes the width the text wraps in; the height limit for measuring stays the
    // application's.
    const double boxWidth = (room ? room->width() : app.width()) - 10;
    const double labelWidth = boxWidth - 4 - 20;
    const kit::Size size = SystemHelper::sizeWithFont(text, toastText_->font, {labelWidth, app.height()});
    // A text measured 18 high gives a box 38 high. In a host view 480 high its top lies at 240 -
    // 19 - 50 = 171; in a room at y 100 that is 60 high it lies at 100 + 11 = 111.
    const double height = size.height + 20;
    std::shared_ptr<kit::ui::View> host = over ? over->view() : nullptr;
    const kit::Size hostSize = host ? host->bounds().size : screen.size;
    if (room)
        contentView_->setFrame({room->x() + 5, room->y() + (room->height() - height) / 2, boxWidth, height});
    else
        contentView_->setFrame({(hostSize.width - boxWidth) / 2, hostSize.height / 2 - height / 2 - kAboveMiddle,
                                boxWidth, height});
    toastText_->setFrame({(boxWidth - labelWidth) / 2, 0, labelWidth, height});

    // Held weakly, so that a pending timer does not keep the toast alive after its owner has let
    // it go.
    std::weak_ptr<ToastView> weakSelf = std::static_pointer_cast<ToastView>(shared_from_this());
    toastTimer_ = kit::DispatchQueue::main()->after(kShowSeconds, [weakSelf] {
        if (auto self = weakSelf.lock()) self->hideToastMessage();
    });
    if (host) host->addSubview(shared_from_this());
}

void ToastView::removeCurrentMessage() {
    std::lock_guard lock(mutex_);
    removeCurrentMessageLocked();
}

void ToastView::removeCurrentMessageLocked() {
    if (superview() == nullptr) return;
    removeFromSuperview();
    stopTimerLocked();
}

void ToastView::hideToastMessage() {
    std::lock_guard lock(mutex_);
    // The box may be off already, after removeCurrentMessage() or when no screen was given.
    // toastMessage_ is left alone, so getMessage() still answers after the toast has gone.
    if (superview() != nullptr) removeFromSuperview();
    toastText_->text.clear();
    stopTimerLocked();
}

bool ToastView::isToasting() const {
    std::lock_guard lock(mutex_);
    return !toastText_->text.empty();
}

std::string ToastView::getMessage() const {
    // The text is copied under the lock, so the caller gets no reference into the guarded string.
    std::lock_guard lock(mutex_);
    return toastMessage_;
}

void ToastView::clearMessage() {
    std::lock_guard lock(mutex_);
    toastMessage_.clear();
}

void ToastView::stopTimerLocked() {
    // hideToastMessage() also comes here from the timer's own block. Dropping the id afterwards
    // keeps a later call from cancelling a timer that is done.
    if (toastTimer_) kit::Clock::cancel(*toastTimer_);
    toastTimer_.reset();
}

}  // namespace tovik
