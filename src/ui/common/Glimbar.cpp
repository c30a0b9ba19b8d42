/*
 * Runs a queue of short messages through a slim bar in a window of its own above the status bar. A
 * post becomes a dictionary, crosses to the main thread and joins the queue; if no display chain
 * is running, it starts one. The chain shows the head, removes it, waits a step and looks again,
 * until it finds the queue empty. Two labels trade roles so that one text can slide out as the
 * next slides in. Timers end a message's time, and notifications pause, resume and turn the bar.
 */
#include "ui/common/Glimbar.h"

#include <algorithm>
#include <cmath>

#include "config/ThemeSettings.h"
#include "hub/StatusBarFunction.h"
#include "kit/device/Device.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Animation.h"
#include "kit/ui/ApplicationState.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/StatusBar.h"

namespace tovik {

using nlohmann::json;
using kit::ui::StatusBar;
namespace Key = StatusBarMessage;

namespace {

// Reads a number leniently: a flag counts as 1 or 0, and a missing key, another kind of value or a
// message that is no object gives 0. lastMessage_ is null until the first display, so the last
// case does occur.
double numberOf(const json& message, const char* key) {
    auto found = message.is_object() ? message.find(key) : message.end();
    if (found == message.end()) return 0;
    if (found->is_number()) return found->get<double>();
    if (found->is_boolean()) return found->get<bool>() ? 1 : 0;
    return 0;
}

std::string textOf(const json& message, const char* key) {
    auto found = message.is_object() ? message.find(key) : message.end();
    return found != message.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

bool isTablet() { return kit::Device::facts().userInterfaceIdiom == 1; }

// The detail panel's box.
constexpr double kDetailWidth = 280;
constexpr double kDetailTabletWidth = 400;
constexpr double kDetailHeight = 145;
constexpr double kDetailCornerRadius = 10;
constexpr double kDetailBorderWidth = 2.5;
constexpr double kDetailAlpha = 0.9;
constexpr double kDetailCloseSeconds = 0.4;

// The notice colours of the dark look, by function: each deep enough for the notice's
// white text to read at 4.5:1 (the lighter purple (147, 112, 219), red (255, 50, 50)
// and blue (0, 122, 255) showed it at 3.76, 3.65 and 4.02:1).
kit::Color noticeColor(int function) {
    switch (function) {
        case StatusBarPictureMessage: return kit::Color::rgb255(128, 90, 205);
        case StatusBarRecording: return kit::Color::rgb255(220, 30, 30);
        case StatusBarLocationMessage: return kit::Color::rgb255(102, 2, 89);
        default: return kit::Color::rgb255(0, 105, 230);
    }
}

double rotationOf(kit::ui::InterfaceOrientation orientation) {
    switch (orientation) {
        case kit::ui::InterfaceOrientation::PortraitUpsideDown: return M_PI;
        case kit::ui::InterfaceOrientation::LandscapeRight: return M_PI / 2;
        case kit::ui::InterfaceOrientation::LandscapeLeft: return -M_PI / 2;
        default: return 0;
    }
}

bool isLandscape(kit::ui::InterfaceOrientation orientation) {
    return orientation == kit::ui::InterfaceOrientation::LandscapeRight ||
           orientation == kit::ui::InterfaceOrientation::LandscapeLeft;
}

}  // namespace

Glimbar& Glimbar::sharedInstance() {
    // A shared_ptr owns the instance because ensureWindow calls shared_from_this. It is never
    // deleted, which keeps the raw this in the fade animations valid.
    static std::once_flag once;
    static std::shared_ptr<Glimbar>* instance = nullptr;  // lives for the process
    std::call_once(once, [] {
        instance = new std::shared_ptr<Glimbar>(new Glimbar());
        (*instance)->setUp();
    });
    return **instance;
}

// The overlay may be made on any thread; its views are built on the main thread
// at their first use.
void Glimbar::setUp() {
    auto& center = kit::ui::NotificationCenter::defaultCenter();
    center.addObserver(StatusBar::kWillChangeFrameNotification, [](const auto&) {
        kit::DispatchQueue::main()->async([] { Glimbar::sharedInstance().rotateToStatusBarFrame(); });
    });
    center.addObserver(kit::ui::ApplicationState::kWillResignActiveNotification,
                       [](const auto&) { Glimbar::sharedInstance().hideTemporary(); });
    center.addObserver(kit::ui::ApplicationState::kDidBecomeActiveNotification,
                       [](const auto&) { Glimbar::sharedInstance().show(); });
}

void Glimbar::buildViews() {
    if (backgroundView_) return;
    alpha = 0;
    userInteractionEnabled = false;
    kit::Rect frame = StatusBar::frame();
    if (frame.width() == 0) frame = {0, 0, kit::Screen::bounds().width(), kBarHeight};
    double width = frame.width();
    // Off the tablet, a reported width above 480, say 568, becomes 320; up to 480 it stands. The
    // labels take their width from this value: 320 gives them 290.
    if (!isTablet() && width > 480) width = 320;
    setFrame({frame.x(), frame.y(), width, kBarHeight});

    backgroundView_ = std::make_shared<kit::ui::View>();
    backgroundView_->clipsToBounds = true;
    backgroundView_->userInteractionEnabled = false;
    backgroundView_->setFrame({0, 0, width, kBarHeight});
    addSubview(backgroundView_);
    backgroundImageView_ = std::make_shared<kit::ui::ImageView>();
    backgroundImageView_->setFrame({0, 0, width, kBarHeight});
    activityIndicator_ = std::make_shared<kit::ui::ActivityIndicatorView>();
    activityIndicator_->setFrame({6, 3, kBarHeight - 6, kBarHeight - 6});
    leftImage_ = std::make_shared<kit::ui::ImageView>();
    leftImage_->setFrame({4, 1, kBarHeight - 6, kBarHeight - 6});
    leftImage_->contentMode = kit::ui::ContentMode::ScaleAspectFit;
    statusLabel1_ = std::make_shared<kit::ui::Label>();
    statusLabel2_ = std::make_shared<kit::ui::Label>();
    for (const auto& label : {statusLabel1_, statusLabel2_}) {
        label->font = kit::Font::systemFont(14);
        label->textAlignment = kit::ui::TextAlignment::Left;
        label->numberOfLines = 1;
        label->backgroundColor = kit::Color::clearColor();
        label->shadowOffset = {0, 1};
    }
    statusLabel1_->setFrame({24, 1, width - 30, kBarHeight - 4});
    // The second label waits just under the bar at y 20, where the background's clipsToBounds
    // hides it.
    statusLabel2_->setFrame({24, kBarHeight, width - 30, kBarHeight - 4});
    for (const std::shared_ptr<kit::ui::View>& part :
         std::initializer_list<std::shared_ptr<kit::ui::View>>{backgroundImageView_, activityIndicator_, leftImage_,
                                                                statusLabel1_, statusLabel2_}) {
        part->userInteractionEnabled = false;
        backgroundView_->addSubview(part);
    }
    visibleStatusLabel_ = statusLabel1_;
    hiddenStatusLabel_ = statusLabel2_;

    detailView_ = std::make_shared<kit::ui::View>();
    detailView_->cornerRadius = kDetailCornerRadius;
    detailView_->borderWidth = kDetailBorderWidth;
    detailView_->borderColor = kit::Color::whiteColor();
    detailView_->backgroundColor = kit::Color::blackColor();
    detailView_->alpha = kDetailAlpha;
    detailView_->clipsToBounds = true;
    detailText_ = std::make_shared<kit::ui::Label>();
    detailText_->font = kit::Font::systemFont(12);
    detailText_->textColor = kit::Color::whiteColor();
    detailText_->numberOfLines = 0;
    detailView_->addSubview(detailText_);
    addSubview(detailView_);
    // Parking reads the bar's frame and sizes the panel's text label, so it comes after both are
    // set up. The turn comes last and gives the bar its place for the current orientation.
    closeDetailView(false);
    fillDetailView();
    rotateToStatusBarFrame();
}

void Glimbar::setDetailViewMode(int mode) {
    detailViewMode_ = mode;
    fillDetailView();
}

void Glimbar::fillDetailView() {
    // Rebuilds the whole text from the present state, so callers change the history or the mode
    // first and then call this. Before the views exist it does nothing; buildViews calls it once
    // they do.
    if (!detailText_) return;
    std::string text;
    if (detailViewMode_ == 0) {
        for (const auto& line : messageHistory_) text += (text.empty() ? "" : "\n") + line;
    } else if (detailViewMode_ == 1) {
        text = textOf(lastMessage_, Key::kText);
    }
    detailText_->text = text;
}

// Parked centred above the bar's top edge, out of sight.
void Glimbar::closeDetailView(bool animated) {
    if (!detailView_) return;
    const double width = isTablet() ? kDetailTabletWidth : kDetailWidth;
    // On a 320-point bar the panel is 280 wide, so it sits at x 20 with its lower edge at y 0.
    const kit::Rect parked((frame().width() - width) / 2, -kDetailHeight, width, kDetailHeight);
    detailText_->setFrame({8, 8, width - 16, kDetailHeight - 16});
    if (!animated) {
        detailView_->setFrame(parked);
        return;
    }
    const auto panel = detailView_;
    kit::ui::Animation::animateWithDuration(kDetailCloseSeconds, [panel, parked] { panel->setFrame(parked); });
}

// ---- Posting ------------------------------------------------------------------------------

void Glimbar::postMessage(const std::string& text, int type, double duration, bool animated, bool immediate,
                          const std::string& imageName, const std::string& contactName, int contactType,
                          int functionType, const std::optional<std::string>& stringKey) {
    if (text.empty()) return;
    // Each key but kString is written with a fixed type whatever the caller left empty; postOnMain
    // relies on that when it reads the immediate flag as a bool without a check.
    json message = {{Key::kText, text},          {Key::kType, type},
                    {Key::kDuration, duration},  {Key::kAnimation, animated},
                    {Key::kImmediate, immediate}, {Key::kImageName, imageName},
                    {Key::kContactName, contactName}, {Key::kContactType, contactType},
                    {Key::kFunction, functionType}};
    if (stringKey) message[Key::kString] = *stringKey;
    post(std::move(message));
}

void Glimbar::post(json message) {
    if (kit::RunLoop::isMainThread()) {
        postOnMain(std::move(message));
        return;
    }
    // Not waited for: the poster may hold a lock the main thread is about to take.
    kit::DispatchQueue::main()->async([message = std::move(message)]() mutable {
        Glimbar::sharedInstance().postOnMain(std::move(message));
    });
}

void Glimbar::postOnMain(json message) {
    buildViews();
    std::vector<json> removed;
    // The head stays because it may be the message now sliding in, which finishShowing will
    // remove. With A, B, C in the queue, an immediate D takes out C and then B, reports them as B,
    // C, and leaves A, D.
    if (message[Key::kImmediate].get<bool>()) {
        std::lock_guard lock(queueLock_);
        while (messageQueue_.size() > 1) {
            removed.push_back(std::move(messageQueue_.back()));
            messageQueue_.pop_back();
        }
        std::reverse(removed.begin(), removed.end());
    }
    // Told once the lock is released: a delegate that posts again takes it.
    if (!removed.empty()) {
        if (auto listener = delegate_.lock()) listener->statusBarOverlayDidClearMessageQueue(removed);
    }
    {
        std::lock_guard lock(queueLock_);
        if (messageQueue_.size() >= kMaxQueued) messageQueue_.pop_front();
        messageQueue_.push_back(std::move(message));
    }
    // A running chain finds the new message at its next step; starting another here would put two
    // chains on one queue.
    if (!active_) showNextMessage();
}

void Glimbar::postImmediateMessage(const std::string& text, int type, double duration, bool animated,
                                   const std::string& imageName) {
    postMessage(text, type, duration, animated, true, imageName, "", 0, 0, "");
}

void Glimbar::postFinishMessage(const std::string& text, bool animated, const std::string& imageName,
                                const std::string& contactName, int contactType, double duration) {
    // The fraction is cut off: 2.9 becomes 2, and 0.5 becomes 0, which sets no hide timer.
    postMessage(text, StatusBarMessageFinished, std::trunc(duration), animated, false, imageName, contactName,
                contactType, StatusBarContactMessage, "");
}

void Glimbar::postFinishMessageWithStringData(const std::string& text, bool animated,
                                              const std::optional<std::string>& imageName,
                                              const std::string& stringData, int functionType, double duration) {
    postMessage(text, StatusBarMessageNotice, std::trunc(duration), animated, false, imageName.value_or(""),
                stringData, 0, functionType, "");
}

void Glimbar::postMessageDictionary(const json& message) {
    std::optional<std::string> stringKey;
    if (message.is_object() && message.contains(Key::kString) && message[Key::kString].is_string())
        stringKey = message[Key::kString].get<std::string>();
    // Going through postMessage rebuilds the dictionary, so flags given as numbers reach the queue
    // as real booleans and unknown keys are dropped.
    postMessage(textOf(message, Key::kText), static_cast<int>(numberOf(message, Key::kType)),
                numberOf(message, Key::kDuration), numberOf(message, Key::kAnimation) != 0,
                numberOf(message, Key::kImmediate) != 0, textOf(message, Key::kImageName),
                textOf(message, Key::kContactName), static_cast<int>(numberOf(message, Key::kContactType)),
                static_cast<int>(numberOf(message, Key::kFunction)), stringKey);
}

size_t Glimbar::queuedMessages() const {
    std::lock_guard lock(queueLock_);
    return messageQueue_.size();
}

void Glimbar::removeHead() {
    // Takes queueLock_ itself, so it must not be called with the lock held: the mutex is not
    // recursive.
    std::lock_guard lock(queueLock_);
    if (!messageQueue_.empty()) messageQueue_.pop_front();
}

// ---- The display chain ------------------------------------------------------------------

void Glimbar::ensureWindow() {
    // A superview means the window is already there. hide takes the bar out of its window when it
    // drops the window, which keeps the two in step.
    if (superview() != nullptr) return;
    if (!overlayWindow_) {
        overlayWindow_ = std::make_shared<kit::ui::Window>();
        overlayWindow_->windowLevel = kit::ui::Window::kLevelStatusBar + 1;
        overlayWindow_->backgroundColor = kit::Color::clearColor();
        overlayWindow_->userInteractionEnabled = true;
        const double width = kit::Screen::bounds().width();
        overlayWindow_->setFrame({0, 0, width, kBarHeight});
        overlayWindow_->transform = kit::AffineTransform::rotation(rotationOf(StatusBar::orientation()));
    }
    auto self = std::static_pointer_cast<Glimbar>(shared_from_this());
    overlayWindow_->addSubview(self);
    // The recogniser sits on the window because the bar and its parts have interaction switched
    // off. It goes with the window and is made anew with the next one.
    tap_ = std::make_shared<kit::ui::TapGestureRecognizer>();
    tap_->addTarget([](kit::ui::GestureRecognizer&) { Glimbar::sharedInstance().contentViewClicked(); });
    overlayWindow_->addGestureRecognizer(tap_);
}

void Glimbar::showNextMessage() {
    // While the application is inactive the chain stops here, with the queue and active_
    // untouched; show() calls this again to resume it.
    if (forcedToHide_) return;
    ensureWindow();
    json message;
    {
        // The head is copied, not popped: it stays in the queue until finishShowing, so
        // queuedMessages still counts it during its slide. The lock ends with this block, before
        // removeHead below takes it again.
        std::lock_guard lock(queueLock_);
        if (messageQueue_.empty()) {
            active_ = false;
            return;
        }
        active_ = true;
        message = messageQueue_.front();
    }
    lastMessage_ = message;
    const std::string text = textOf(message, Key::kText);
    const int type = static_cast<int>(numberOf(message, Key::kType));
    const double duration = numberOf(message, Key::kDuration);
    const int function = static_cast<int>(numberOf(message, Key::kFunction));
    const bool animated = numberOf(message, Key::kAnimation) != 0;
    const std::string imageName = textOf(message, Key::kImageName);

    if (StatusBar::isHidden()) {
        std::lock_guard lock(queueLock_);
        messageQueue_.clear();
        active_ = false;
        return;
    }
    // A text already on show is not shown again: with "Sending" up and "Sending", "Sent" waiting,
    // the first is dropped and "Sent" comes next. This returns before cancelTimers, so the timers
    // of the earlier message keep running. Each round removes one message, which bounds the
    // recursion by the queue's length.
    if (barVisible() && visibleStatusLabel_->text == text) {
        removeHead();
        showNextMessage();
        return;
    }
    // Without this, the timer of the message being replaced would hide its successor early.
    cancelTimers();
    applyLook(type, function, ThemeSettings::imageNamed(imageName.empty() ? kDefaultImage : imageName));
    // Both timers count from here, before the slide: 3 seconds include the 0.6 of an animated
    // entry. A duration of 0 sets neither, and the message stays until another replaces it or the
    // bar is hidden.
    if (duration > 0) {
        TLOG_DEBUG("[GLB]>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>------- updateUIForMessageType duration {}", duration);
        autoHideTimer_ = kit::DispatchQueue::main()->after(duration, [] {
            auto& bar = Glimbar::sharedInstance();
            // The id is forgotten first, so that hide does not try to cancel a timer that has
            // already fired.
            bar.autoHideTimer_.reset();
            bar.hide();
        });
        historyClearTimer_ = kit::DispatchQueue::main()->after(duration, [] {
            auto& bar = Glimbar::sharedInstance();
            bar.historyClearTimer_.reset();
            bar.clearHistory();
        });
    }
    if (!barVisible()) {
        TLOG_VERBOSE("[GLBO] ------->>>> REALLY HIDDEN SHOW <<<<-------");
        // A text left from before must go, or showText would record it as replaced and slide it
        // out while the bar fades in.
        visibleStatusLabel_->text.clear();
        overlayWindow_->alpha = 1;
        overlayWindow_->makeVisible();
        kit::ui::Animation::animateWithDuration(kFadeSeconds, [this] { alpha = 1; });
    }
    showText(text, animated);
}

void Glimbar::showText(const std::string& text, bool animated) {
    if (!animated) {
        TLOG_VERBOSE("[GLBO] ------->>>>  SHOW NO ANIMIMATION <<<<-------");
        addMessageToHistory(visibleStatusLabel_->text);
        visibleStatusLabel_->text = text;
        finishShowing(text);
        return;
    }
    TLOG_VERBOSE("[GLBO] ------->>>>  SHOW ANIMATED <<<<-------");
    auto incoming = hiddenStatusLabel_;
    auto outgoing = visibleStatusLabel_;
    incoming->text = text;
    const kit::Rect parked = incoming->frame();
    // Both labels move up by 20: the incoming one from 20 to 0, the outgoing one from 1 to -19 the
    // first time. The label left above the bar is set back to 20 here when its turn comes again.
    incoming->setFrame({parked.x(), kBarHeight, parked.width(), parked.height()});
    kit::ui::Animation::animateWithDuration(
        kSlideSeconds,
        [incoming, outgoing] {
            for (const auto& label : {incoming, outgoing}) {
                const kit::Rect f = label->frame();
                label->setFrame({f.x(), f.y() - kBarHeight, f.width(), f.height()});
            }
        },
        [text](bool) {
            auto& bar = Glimbar::sharedInstance();
            // Until the swap visibleStatusLabel_ still means the outgoing label, so its text is
            // recorded first. The result flag is ignored: a slide cut short must also continue the
            // chain, or the queue would stall.
            bar.addMessageToHistory(bar.visibleStatusLabel_->text);
            std::swap(bar.visibleStatusLabel_, bar.hiddenStatusLabel_);
            bar.finishShowing(text);
        });
}

// The message is on show: it leaves the queue and the next step comes after a pause.
void Glimbar::finishShowing(const std::string& text) {
    removeHead();
    std::optional<std::string> previous;
    // Read after showText has recorded the replaced text, so the last entry is that text; with an
    // empty history the delegate gets none.
    if (!messageHistory_.empty()) previous = messageHistory_.back();
    if (auto listener = delegate_.lock()) listener->statusBarOverlayDidSwitchFromOldMessage(previous, text);
    scheduleNextMessage();
}

void Glimbar::scheduleNextMessage() {
    // Scheduled even with nothing waiting, because it is this later look that finds the queue
    // empty and clears active_.
    kit::DispatchQueue::main()->after(kStepSeconds, [] { Glimbar::sharedInstance().showNextMessage(); });
}

void Glimbar::applyLook(int type, int function, const std::shared_ptr<const kit::Image>& image) {
    const kit::Rect status = StatusBar::frame();
    // Taking the longer side makes the test the same in both orientations: a 20 by 480 frame
    // passes, a 20 by 568 one gets the dark look.
    const bool light = StatusBar::style() == StatusBar::Style::Default && !isTablet() &&
                       std::max(status.width(), status.height()) <= 480;
    // A gradient left from an earlier message would cover the dark ground, and in the light look
    // they would pile up.
    backgroundView_->sublayers.clear();
    if (light) {
        // A light grey-blue gradient with a darker line on top.
        kit::ui::GradientLayer gradient;
        gradient.colors = {kit::Color::rgb255(150, 160, 175), kit::Color::rgb255(228, 232, 238),
                           kit::Color::rgb255(196, 203, 214)};
        gradient.locations = {0, 0.08, 1};
        gradient.frame = backgroundView_->bounds();
        backgroundView_->sublayers.push_back(gradient);
        backgroundView_->backgroundColor = kit::Color::clearColor();
    } else {
        backgroundView_->backgroundColor =
            type == StatusBarMessageNotice ? noticeColor(function) : kit::Color::blackColor();
    }
    kit::Color textColor = kit::Color::white(191.0 / 255);
    if (light) {
        textColor = kit::Color::blackColor();
    } else if (type == StatusBarMessageFinished) {
        textColor = kit::Color::white(200.0 / 255);
    } else if (type == StatusBarMessageNotice) {
        textColor = kit::Color::whiteColor();
    }
    for (const auto& label : {statusLabel1_, statusLabel2_}) {
        label->textColor = textColor;
        label->shadowColor = light ? std::optional<kit::Color>(kit::Color::whiteColor()) : std::nullopt;
    }
    // A glyph takes the text's colour, as the bar's ground changes with the look and the
    // notice: no one colour of its own reads on the light gradient and on black alike. A
    // picture, or a glyph on a ground of its own, shows as it is.
    const bool glyph = image != nullptr && image->isIcon() && image->ground() == nullptr;
    leftImage_->image = glyph ? image->inColor(textColor) : image;
    activityIndicator_->tintColor = light ? std::optional<kit::Color>(kit::Color::blackColor()) : std::nullopt;
    // A type outside the four named ones leaves the spinner as it was.
    if (type == StatusBarMessageActivity) {
        activityIndicator_->startAnimating();
    } else if (type == StatusBarMessageFinished || type == StatusBarMessageError || type == StatusBarMessageNotice) {
        activityIndicator_->stopAnimating();
    }
}

void Glimbar::cancelTimers() {
    if (autoHideTimer_) kit::Clock::cancel(*autoHideTimer_);
    if (historyClearTimer_) kit::Clock::cancel(*historyClearTimer_);
    autoHideTimer_.reset();
    historyClearTimer_.reset();
}

void Glimbar::addMessageToHistory(const std::string& text) {
    // A bar that fades in starts with an emptied label; this check keeps it out of the history.
    if (text.empty() || isBlank(text)) return;
    messageHistory_.push_back(text);
    fillDetailView();
}

void Glimbar::clearHistory() {
    messageHistory_.clear();
    fillDetailView();
}

// ---- Hiding -----------------------------------------------------------------------------

void Glimbar::clear() {
    hide();
    clearHistory();
}

void Glimbar::hide() {
    buildViews();
    TLOG_VERBOSE("[GLBO] ------->>>> HIDE <<<<-------");
    activityIndicator_->stopAnimating();
    // Empty labels also tell show() that there is no text to bring back.
    statusLabel1_->text.clear();
    statusLabel2_->text.clear();
    // The history timer is left running here, so the replaced texts are still forgotten at their
    // own time.
    if (autoHideTimer_) kit::Clock::cancel(*autoHideTimer_);
    autoHideTimer_.reset();
    closeDetailView(true);
    kit::ui::Animation::animateWithDuration(kFadeSeconds, 0, 0, [this] { alpha = 0; }, [](bool) {
        auto& bar = Glimbar::sharedInstance();
        // A message that came on show during the fade keeps its window.
        if (bar.barVisible() || !bar.overlayWindow_) return;
        if (bar.tap_) bar.overlayWindow_->removeGestureRecognizer(bar.tap_);
        bar.tap_.reset();
        // The bar must leave the window before the window is let go: ensureWindow returns early
        // while a superview is set, and showNextMessage would then use a null overlayWindow_. When
        // two hides overlap, the later completion finds no window and does not tell the delegate
        // again.
        bar.removeFromSuperview();
        bar.overlayWindow_->hidden = true;
        bar.overlayWindow_.reset();
        if (auto listener = bar.delegate_.lock()) listener->statusBarOverlayDidHide();
    });
}

void Glimbar::hideTemporary() {
    buildViews();
    // Labels, window and queue are kept, unlike in hide, so show() can bring the same message
    // back.
    forcedToHide_ = true;
    kit::ui::Animation::animateWithDuration(kFadeSeconds, [this] { alpha = 0; });
}

void Glimbar::show() {
    buildViews();
    // Cleared first, because showNextMessage turns back while it is set.
    forcedToHide_ = false;
    if (barVisible()) return;
    if (!visibleStatusLabel_->text.empty() && overlayWindow_) {
        overlayWindow_->makeVisible();
        kit::ui::Animation::animateWithDuration(kFadeSeconds, [this] { alpha = 1; });
    }
    showNextMessage();
}

bool Glimbar::isRecordShowing() const {
    // Tests the window and not the alpha, so it holds through a temporary hide as well.
    // lastMessage_ outlives a full hide, so it could not answer alone.
    return overlayWindow_ != nullptr && static_cast<int>(numberOf(lastMessage_, Key::kFunction)) == StatusBarRecording;
}

json Glimbar::shownMessage() const { return barVisible() && overlayWindow_ ? lastMessage_ : json(); }

void Glimbar::contentViewClicked() {
    // lastMessage_ is set before the slide starts, so a tap during the slide reports the incoming
    // message.
    if (auto listener = delegate_.lock()) listener->statusBarOverlayPressed(lastMessage_);
}

// ---- Orientation ------------------------------------------------------------------------

void Glimbar::rotateToStatusBarFrame() {
    // A frame notification can come before the first post, when there is nothing to turn yet.
    if (!backgroundView_) return;
    const bool wasVisible = barVisible();
    if (wasVisible) {
        alpha = 0;
        closeDetailView(false);
    }
    const auto orientation = StatusBar::orientation();
    const kit::Rect screen = kit::Screen::bounds();
    const double ws = screen.width(), hs = screen.height();
    transform = kit::AffineTransform::rotation(rotationOf(orientation));
    // Where the turned bar lies on the screen; the frame is the unturned bar about
    // the same centre.
    kit::Rect placed{0, 0, ws, kBarHeight};
    switch (orientation) {
        case kit::ui::InterfaceOrientation::PortraitUpsideDown: placed = {0, hs - kBarHeight, ws, kBarHeight}; break;
        case kit::ui::InterfaceOrientation::LandscapeRight: placed = {ws - kBarHeight, 0, kBarHeight, hs}; break;
        case kit::ui::InterfaceOrientation::LandscapeLeft: placed = {0, 0, kBarHeight, hs}; break;
        default: break;
    }
    const double length = isLandscape(orientation) ? hs : ws;
    // On a 320 by 480 screen in LandscapeRight, placed is (300, 0, 20, 480) with its centre at
    // (310, 240). The unturned frame is then (70, 230, 480, 20), which a quarter turn about that
    // centre lays over placed.
    setFrame({placed.x() + placed.width() / 2 - length / 2, placed.y() + placed.height() / 2 - kBarHeight / 2, length,
              kBarHeight});
    backgroundView_->setFrame({0, 0, length, kBarHeight});
    if (wasVisible) {
        // The bar was made transparent above, so its jump to the new frame is not seen; it fades
        // back only if it was visible before.
        kit::ui::Animation::animateWithDuration(kFadeSeconds, StatusBar::kOrientationAnimationSeconds, 0,
                                                [this] { alpha = 1; });
    }
}

}  // namespace tovik
