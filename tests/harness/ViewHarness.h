#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness/ImageComparison.h"
#include "kit/device/Device.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/TouchRouter.h"


namespace tovik::kit::ui {
class AlertController;
class AlertView;
class ButtonAlert;
class NavigationController;
class TabBarController;
class TableView;
class View;
class ViewController;
class Window;
}  // namespace tovik::kit::ui

namespace tovik::test {

// Drives the screen layer as a person would and reads it back, on the manual clock:
// finds views by accessibility identifier, accessibility label or text, taps,
// holds, swipes, pans, pinches and types, answers alerts, moves time on, and renders
// the screen. Made in a test on the main thread. A failure's account (the view tree
// and the screen as a PNG, beside the log that every test tells) is told at the
// test's first failure on that thread, which a test that then hangs until its
// time-out would never reach its end to tell, and again as the harness goes.
class ViewHarness {
public:
    struct Setup {
        // 320x480, 320x568, 375x667 or 414x736.
        kit::Size screen{320, 568};
        double scale = 2;
        bool screenReader = false;
        std::optional<kit::Device::Facts> device;
    };

    ViewHarness() : ViewHarness(Setup{}) {}
    // The manual clock starts at clockStart (seconds since 1970; -1: now).
    explicit ViewHarness(const Setup& setup, double clockStart = 0);
    virtual ~ViewHarness();
    ViewHarness(const ViewHarness&) = delete;
    ViewHarness& operator=(const ViewHarness&) = delete;

    const std::shared_ptr<kit::ui::Window>& window() const { return window_; }
    void setRootViewController(const std::shared_ptr<kit::ui::ViewController>& root);


    // Runs what is due on the main loop and lays out the shown windows.
    void pump();
    // Moves the clock on and pumps.
    void advance(double seconds);

    // The first shown view (highest window first, front to back) with the identifier,
    // accessibility label, or text (a label's, a button's title, a field's or text
    // view's text or placeholder); nullptr when none shows.
    std::shared_ptr<kit::ui::View> findByIdentifier(const std::string& identifier) const;
    std::shared_ptr<kit::ui::View> findByLabel(const std::string& label) const;
    std::shared_ptr<kit::ui::View> findByText(const std::string& text) const;
    // Every shown view of the kind.
    template <class T>
    std::vector<std::shared_ptr<T>> findAll() const {
        std::vector<std::shared_ptr<T>> found;
        visit([&](const std::shared_ptr<kit::ui::View>& v) {
            if (auto t = std::dynamic_pointer_cast<T>(v)) found.push_back(t);
            return false;
        });
        return found;
    }

    // A tap in the middle of the view (false when it is not shown or something else
    // lies over it there).
    bool tap(const std::shared_ptr<kit::ui::View>& view, size_t fingers = 1);
    bool tapText(const std::string& text);
    void tapAt(kit::Point point, size_t fingers = 1);
    // Presses the view and keeps holding until release(); a press that a scroll view
    // holds from its control lasts past the hold, as a person's does.
    bool press(const std::shared_ptr<kit::ui::View>& view);
    void release();
    // A drag from one point to another in steps spread over the seconds.
    void drag(kit::Point from, kit::Point to, double seconds = 0.2, int steps = 5);
    void pinch(const std::shared_ptr<kit::ui::View>& view, double scale);

    // Typing into the first responder; false when nothing takes keys.
    bool type(const std::string& text);
    bool pressReturn();
    bool deleteBackward();

    bool tapIdentifier(const std::string& identifier) { return tap(findByIdentifier(identifier)); }

    // The system's sheets as a person uses them: each answers false when the sheet
    // or the button is not on the screen.
    // The camera sees the picture (or the picture file) from now on.
    void showCameraFrame(std::shared_ptr<const kit::Image> frame);
    bool showCameraFrameFile(const std::string& path);
    // Picture picker: a library picture by file name, the shutter, cancel.
    bool pickPhoto(const std::string& fileName);
    bool takePhoto();
    bool cancelImagePicker();
    // Song picker: a song by file name, cancel.
    bool pickSong(const std::string& fileName);
    bool cancelMediaPicker();
    // Composers and share sheets: send (sent), save a draft (saved) or cancel. A
    // failed mail is what the outbox refuses, not a button.
    bool finishMail(kit::ui::MailComposeResult result);
    bool finishMessage(kit::ui::MessageComposeResult result);
    bool finishPost(bool post);

    // The alert or sheet on top, and a tap on its button by title (also of an alert
    // controller on top, then waiting until it has gone and its handler has run).
    std::shared_ptr<kit::ui::ButtonAlert> visibleAlert() const;
    std::shared_ptr<kit::ui::AlertController> visibleAlertController() const;
    bool tapAlertButton(const std::string& title);
    // The edit menu's item titles while it shows, and a choice by title.
    std::vector<std::string> menuItems() const;
    bool tapMenuItem(const std::string& title);
    // A tap on a navigation bar button (the back button too) by title.
    bool tapBarButton(const std::shared_ptr<kit::ui::NavigationController>& navigation, const std::string& title);
    // The hardware volume-up key pressed and let go.
    void volumeUp();
    // The application leaves the front and comes back, with their notices.
    void enterBackground();
    void enterForeground();
    // The texts announced to the screen reader so far, oldest first.
    std::vector<std::string> announcements() const;
    // Whether a busy spinner turns on the screen now.
    bool isBusy() const;
    // The titles of a navigation stack's screens, bottom to top.
    std::vector<std::string> stack(const kit::ui::NavigationController& navigation) const;
    // The navigation bar's title and its buttons' titles (left, then right) as shown.
    std::string barTitle(const kit::ui::NavigationController& navigation) const;
    std::vector<std::string> barButtons(const kit::ui::NavigationController& navigation) const;
    // The tab bar's item titles, left to right.
    std::vector<std::string> tabTitles(const kit::ui::TabBarController& tabs) const;
    // The texts of the table's visible rows, top to bottom.
    std::vector<std::string> rowTexts(const kit::ui::TableView& table) const;

    std::shared_ptr<kit::Image> screenshot() const;
    std::string tree() const;

    // Keeps the screen as <name>.png in the test build's "screens" folder (the folder
    // $TOVIK_SCREENS_DIR names, when set), for a person to look at; answers the file's
    // path (empty when it could not be written). Each text or icon it shows that a
    // person could not read against what lies behind it fails the test (faintInk), and
    // so do each button a person could not tell (unclearButtons) and each control that
    // a click at its middle would not reach (unreachedControls).
    std::string saveScreen(const std::string& name) const;

    // A part of the failure's account that the test keeps itself (the input it gave,
    // say), told before the screen.
    void addToAccount(std::function<std::string()> part) { accountParts_.push_back(std::move(part)); }
    // From the test's listener: a failure was reported.
    void onFailure();

private:
    // The test's parts, the view tree and the screen as <test>.png
    // (<test>-at-the-end.png at the end) in the temporary folder's "tovik-ui-failures".
    void tellFailure(bool atTheEnd);
    // Front to back; stops when the visitor answers true.
    void visit(const std::function<bool(const std::shared_ptr<kit::ui::View>&)>& visitor) const;
    std::shared_ptr<kit::ui::View> findFirst(const std::function<bool(const kit::ui::View&)>& match) const;
    kit::Point centreOf(const kit::ui::View& view) const;

    std::vector<std::function<std::string()>> accountParts_;
    bool toldFirstFailure_ = false;
    std::string testName_;
    const std::thread::id thread_ = std::this_thread::get_id();
    std::shared_ptr<kit::ui::Window> window_;
    kit::ui::TouchRouter finger_;
    kit::Point lastPress_;
    double scale_;
};

}  // namespace tovik::test
