#pragma once

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/clock/Clock.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace tovik {

// One message of the overlay: a dictionary with the keys below.
namespace StatusBarMessage {
inline constexpr const char* kText = "MessageText";
inline constexpr const char* kType = "MessageType";
inline constexpr const char* kDuration = "MessageDuration";
inline constexpr const char* kAnimation = "MessageAnimation";
inline constexpr const char* kImmediate = "MessageImmediate";
inline constexpr const char* kImageName = "MessageImageName";
// The contact a tap refers to, or the string data of a function post.
inline constexpr const char* kContactName = "MessageContactName";
inline constexpr const char* kContactType = "MessageContactType";
inline constexpr const char* kFunction = "MessageFunction";
inline constexpr const char* kString = "MessageString";
}  // namespace StatusBarMessage

// Decides the spinner and the text colour.
enum StatusBarMessageType : int {
    StatusBarMessageActivity = 0,
    StatusBarMessageFinished = 1,
    StatusBarMessageError = 2,
    StatusBarMessageNotice = 3,
};

// Hears the overlay, on the main thread; every operation is optional.
class GlimbarDelegate {
public:
    virtual ~GlimbarDelegate() = default;
    // The message on show was tapped: its whole dictionary.
    virtual void statusBarOverlayPressed(const nlohmann::json&) {}
    // A hide has ended and the overlay's window is gone.
    virtual void statusBarOverlayDidHide() {}
    // A message came on show: the last replaced text (none at first) and its text.
    virtual void statusBarOverlayDidSwitchFromOldMessage(const std::optional<std::string>&, const std::string&) {}
    // An immediate post dropped these waiting messages.
    virtual void statusBarOverlayDidClearMessageQueue(const std::vector<nlohmann::json>&) {}
};

// The one process-wide overlay: short messages in a 20-point bar over the status
// bar, in a window one level above it. Messages wait in a queue of at most
// kMaxQueued, oldest first, and come on show one at a time, each for at least
// kStepSeconds (after a kSlideSeconds slide when animated); one with a duration hides
// the bar that long after it came on show. A tap hands the message on show to the
// delegate.
//
// Everything runs on the main thread. A post from another thread is handed to the
// main queue without waiting (a poster may hold what the main thread waits for); one
// thread's posts keep their order. The queue has a lock of its own, never held
// while the delegate is called.
class Glimbar : public kit::ui::View {
public:
    static constexpr size_t kMaxQueued = 6;
    static constexpr double kBarHeight = 20;
    static constexpr double kStepSeconds = 0.4;
    static constexpr double kSlideSeconds = 0.6;
    static constexpr double kFadeSeconds = 0.5;
    static constexpr const char* kDefaultImage = "TovikIcon.png";

    static Glimbar& sharedInstance();

    // What the detail panel lists: 0 the replaced texts, 1 the text of the message
    // last shown, 2 nothing. The panel is parked above the screen's top edge; a hide
    // moves it back there, a turn of the interface at once.
    void setDetailViewMode(int mode);
    int detailViewMode() const { return detailViewMode_; }
    const std::shared_ptr<kit::ui::View>& detailView() const { return detailView_; }
    void setDelegate(std::weak_ptr<GlimbarDelegate> delegate) { delegate_ = std::move(delegate); }

    // The generic post; every other ends here. An empty text is ignored.
    void postMessage(const std::string& text, int type, double duration, bool animated, bool immediate,
                     const std::string& imageName, const std::string& contactName, int contactType, int functionType,
                     const std::optional<std::string>& stringKey);
    void postMessage(const std::string& text) { postMessage(text, 0.0, true); }
    void postMessage(const std::string& text, double duration, bool animated = true) {
        postMessage(text, StatusBarMessageActivity, duration, animated, false, "", "", 0, 0, "");
    }
    // Drops every waiting message but the head first.
    void postImmediateMessage(const std::string& text, int type, double duration, bool animated,
                              const std::string& imageName);
    void postImmediateMessage(const std::string& text, double duration, bool animated = true,
                              const std::string& imageName = "") {
        postImmediateMessage(text, StatusBarMessageActivity, duration, animated, imageName);
    }
    void postFinishMessage(const std::string& text, double duration, bool animated, const std::string& imageName) {
        postMessage(text, StatusBarMessageFinished, duration, animated, false, imageName, "", 0, 0, "");
    }
    // Three seconds.
    void postFinishMessage(const std::string& text, bool animated, const std::string& imageName,
                           const std::string& contactName, int contactType) {
        postFinishMessage(text, animated, imageName, contactName, contactType, 3);
    }
    // Whole seconds.
    void postFinishMessage(const std::string& text, bool animated, const std::string& imageName,
                           const std::string& contactName, int contactType, double duration);
    // A notice with a function; its string data goes under "MessageContactName".
    void postFinishMessageWithStringData(const std::string& text, bool animated,
                                         const std::optional<std::string>& imageName, const std::string& stringData,
                                         int functionType, double duration);
    void postImmediateFinishMessage(const std::string& text, double duration, bool animated,
                                    const std::string& imageName) {
        postImmediateMessage(text, StatusBarMessageFinished, duration, animated, imageName);
    }
    void postErrorMessage(const std::string& text, double duration, bool animated = true) {
        postMessage(text, StatusBarMessageError, duration, animated, false, "", "", 0, 0, "");
    }
    void postImmediateErrorMessage(const std::string& text, double duration, bool animated) {
        postImmediateMessage(text, StatusBarMessageError, duration, animated, "");
    }
    // Missing numbers and flags read as 0 or false, missing texts as none.
    void postMessageDictionary(const nlohmann::json& message);

    // Hides the bar now and forgets the replaced texts; waiting messages still come.
    void clear();
    // Fades the bar out and drops its window; the queue is left alone.
    void hide();
    void clearHistory();
    // The application's activity: nothing shows while it is inactive.
    void hideTemporary();
    void show();

    // Whether the recording indicator is the last message and the window is there.
    bool isRecordShowing() const;
    // The tap on the bar.
    void contentViewClicked();

    // The message last taken for display, and it while the bar shows (else null).
    const nlohmann::json& lastMessage() const { return lastMessage_; }
    nlohmann::json shownMessage() const;
    // The text of the label on show.
    std::string visibleText() const { return visibleStatusLabel_ ? visibleStatusLabel_->text : std::string(); }
    const std::vector<std::string>& messageHistory() const { return messageHistory_; }
    size_t queuedMessages() const;
    bool active() const { return active_; }
    const std::shared_ptr<kit::ui::Window>& overlayWindow() const { return overlayWindow_; }
    const std::shared_ptr<kit::ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

private:
    Glimbar() { alpha = 0; }
    void setUp();
    void buildViews();
    void post(nlohmann::json message);
    void postOnMain(nlohmann::json message);
    void showNextMessage();
    void scheduleNextMessage();
    void showText(const std::string& text, bool animated);
    void finishShowing(const std::string& text);
    // The bar's ground and text colour, and the image beside the text shown to read on them.
    void applyLook(int type, int function, const std::shared_ptr<const kit::Image>& image);
    bool barVisible() const { return alpha != 0 && !hidden; }
    void ensureWindow();
    void rotateToStatusBarFrame();
    void addMessageToHistory(const std::string& text);
    void fillDetailView();
    void closeDetailView(bool animated);
    void cancelTimers();
    void removeHead();

    mutable std::mutex queueLock_;
    std::deque<nlohmann::json> messageQueue_;
    bool active_ = false;
    bool forcedToHide_ = false;
    nlohmann::json lastMessage_;
    std::vector<std::string> messageHistory_;
    std::weak_ptr<GlimbarDelegate> delegate_;
    int detailViewMode_ = 2;

    std::shared_ptr<kit::ui::Window> overlayWindow_;
    std::shared_ptr<kit::ui::TapGestureRecognizer> tap_;
    std::shared_ptr<kit::ui::View> backgroundView_;
    std::shared_ptr<kit::ui::ImageView> backgroundImageView_;
    std::shared_ptr<kit::ui::ActivityIndicatorView> activityIndicator_;
    std::shared_ptr<kit::ui::ImageView> leftImage_;
    std::shared_ptr<kit::ui::Label> statusLabel1_;
    std::shared_ptr<kit::ui::Label> statusLabel2_;
    std::shared_ptr<kit::ui::Label> visibleStatusLabel_;
    std::shared_ptr<kit::ui::Label> hiddenStatusLabel_;
    std::shared_ptr<kit::ui::View> detailView_;
    std::shared_ptr<kit::ui::Label> detailText_;
    std::optional<kit::Clock::TimerId> autoHideTimer_;
    std::optional<kit::Clock::TimerId> historyClearTimer_;
};

}  // namespace tovik
