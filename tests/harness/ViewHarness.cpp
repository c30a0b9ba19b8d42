/*
 * Plays the person in front of the screen for a test: it sets up a manual clock and a window,
 * finds views that show, and sends touches, keys and alert choices to them. Nearly every action
 * ends in pump(), which runs the main loop until it is idle and lays out the windows, so that the
 * next search sees the result. Time moves as the test or an action advances it. When a test fails,
 * the harness writes the view tree and a picture of the screen, at the first failure and again
 * when it is destroyed.
 */
#include "harness/ViewHarness.h"
#include "harness/ScreenFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "drivers/SourceFolders.h"
#include "harness/ButtonFaces.h"
#include "harness/ControlReach.h"
#include "harness/DrawnContrast.h"
#include "harness/TreeDump.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/camera/CameraFrames.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/ApplicationState.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Button.h"
#include "kit/ui/ButtonAlert.h"
#include "kit/ui/Control.h"
#include "kit/ui/KeyInput.h"
#include "kit/ui/Label.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/VolumeButtons.h"
#include "kit/ui/Window.h"
#include "kit/ui/render/Renderer.h"

namespace tovik::test {

using namespace kit::ui;

namespace {
// Whether the finding on the screen is one of those known and not yet mended: the lines
// "<screen>: <finding>" of the fixtures' list, ratios left out.
bool stillToMend(const std::string& screen, const std::string& finding) {
    // The list is read once for the process. Blank lines and those starting with # are skipped; if
    // the file cannot be read the set stays empty, and each finding then counts as new.
    static const std::set<std::string> known = [] {
        std::set<std::string> lines;
        std::ifstream list(fixturesFolder() / "screens" / "still-to-mend.txt");
        for (std::string line; std::getline(list, line);)
            if (!line.empty() && line[0] != '#') lines.insert(line);
        return lines;
    }();
    // For the screen "inbox", the finding 'Label "Later" shows at 2.91:1 against ...' gives the
    // key 'inbox: Label "Later"', so a changed ratio still matches its line. A finding without "
    // shows at " is taken whole, as find then answers npos.
    const std::string key = screen + ": " + finding.substr(0, finding.find(" shows at "));
    return known.count(key) > 0;
}

// Views this transparent do not show.
constexpr double kUnseenAlpha = 0.01;

// Looks at the view alone; visit() accounts for the views around it by not going into one that
// does not show.
bool shows(const View& view) { return !view.hidden && view.alpha > kUnseenAlpha; }

// An empty field or text view answers with its placeholder, as a person would read it there. A
// view of another kind answers with an empty string.
std::string textOf(const View& view) {
    if (auto label = dynamic_cast<const Label*>(&view)) return label->text;
    if (auto button = dynamic_cast<const Button*>(&view)) return button->currentTitle();
    if (auto field = dynamic_cast<const TextField*>(&view)) return field->text.empty() ? field->placeholder : field->text;
    if (auto area = dynamic_cast<const TextView*>(&view)) return area->text.empty() ? area->placeholder : area->text;
    return {};
}

// Whether nothing lies over the view at the point. One that takes no touches (a label, a
// picture) is on top where it would take the touch if it took touches; a tap there goes
// to what lies under it.
bool onTopAt(View& view, kit::Point point) {
    // Switched on just for this question and put back before the answer is used, so that the view
    // is left as it was.
    const bool takes = view.userInteractionEnabled;
    view.userInteractionEnabled = true;
    const auto hit = kit::ui::TouchRouter::viewAt(point);
    view.userInteractionEnabled = takes;
    return hit != nullptr && hit->isDescendantOfView(&view);
}

// The harness of the running test, which the listener tells of each failure.
ViewHarness* current = nullptr;

// The test framework calls this for each assertion result it is told of, so passed ones are
// filtered out. It reaches the harness through the pointer above, as the listener outlives any one
// harness.
class FailureListener : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.failed() && current != nullptr) current->onFailure();
    }
};
}  // namespace

ViewHarness::ViewHarness(const Setup& setup, double clockStart) : scale_(setup.scale) {
    // The listeners own what they are given.
    static const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new FailureListener);
        // The static runs this once for the process, so that later harnesses share one listener
        // instead of each adding another.
        return true;
    }();
    (void)listening;
    // The harness made last is the one told of failures.
    current = this;
    // Asked here: while a failure is reported, the test framework holds the lock
    // that its question takes.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    testName_ = info ? std::string(info->test_suite_name()) + "." + info->name() : "screen";
    // The clock and the screen are set before the window is made, so that it comes up under this
    // test's settings rather than those of an earlier one.
    kit::Clock::useManualTime(clockStart);
    kit::Screen::setBounds({{0, 0}, setup.screen});
    kit::Screen::setScale(setup.scale);
    kit::ScreenReader::setRunning(setup.screenReader);
    if (setup.device) kit::Device::setFacts(*setup.device);
    window_ = std::make_shared<Window>();
    window_->makeKeyAndVisible();
}

ViewHarness::~ViewHarness() {
    // Cleared before the last account, so that a failure reported while it is written does not
    // come back to this harness. If a newer harness has taken the place, that one stays.
    if (current == this) current = nullptr;
    if (::testing::Test::HasFailure()) tellFailure(true);
}

void ViewHarness::onFailure() {
    // Views are the main thread's; a failure on another thread is told at the end.
    if (toldFirstFailure_ || std::this_thread::get_id() != thread_) return;
    // Set before telling, so that a failure raised while telling does not start it again.
    toldFirstFailure_ = true;
    tellFailure(false);
}

void ViewHarness::tellFailure(bool atTheEnd) {
    // The parts are functions called now, so they describe the state at this moment rather than at
    // the time they were added.
    for (const auto& part : accountParts_) std::fprintf(stderr, "%s", part().c_str());
    std::fprintf(stderr, "The screen %s:\n%s", atTheEnd ? "at the end" : "at the first failure", tree().c_str());
    // The overloads that take an error code do not throw on a file system error, which matters as
    // this also runs in the destructor. Without a folder the picture cannot be written, and its
    // line is left out.
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error) / "tovik-ui-failures";
    std::filesystem::create_directories(folder, error);
    // A test Inbox.Opens that fails can leave two pictures, Inbox.Opens.png and
    // Inbox.Opens-at-the-end.png, so the last does not overwrite the first.
    auto path = (folder / (testName_ + (atTheEnd ? "-at-the-end.png" : ".png"))).string();
    if (auto image = screenshot(); image && image->writeAtomically(path))
        std::fprintf(stderr, "The screen as a picture: %s\n", path.c_str());
}

std::string ViewHarness::saveScreen(const std::string& name) const {
    // Drawn once, ahead of the checks: the picture saved below is the same one whose contrast was
    // judged.
    const auto drawn = Renderer::inkOnScreen(scale_);
    std::vector<std::string> findings;
    // to_string writes six decimals, and the cut keeps two of them for the ratio and one for the
    // need: 2.91 is "2.910000" and becomes "2.91", 4.5 becomes "4.5". A ratio that gets here is
    // below 4.5, so one digit stands before the point.
    for (const auto& ink : faintInk(drawn))
        findings.push_back(ink.view + " \"" + ink.what + "\" shows at " + std::to_string(ink.ratio).substr(0, 4) +
                           ":1 against what lies behind it, below " + std::to_string(ink.needed).substr(0, 3) + ":1" +
                           (ink.image.empty() ? "" : " (" + ink.image + ")"));
    for (const auto& unclear : unclearButtons(findAll<Button>())) findings.push_back(unclear);
    for (const auto& unreached : unreachedControls(findAll<Control>())) findings.push_back(unreached);
    // ADD_FAILURE does not end the function, so all new findings are reported and the picture is
    // still saved.
    for (const auto& finding : findings)
        if (!stillToMend(name, finding)) ADD_FAILURE() << "screen " << name << ": " << finding;
    return saveScreenImage(name, drawn.screen);
}

std::string saveScreenImage(const std::string& name, const std::shared_ptr<kit::Image>& image) {
    std::error_code error;
    // scripts/readme-screens.sh gathers the screens in a folder of its own.
    const char* chosen = std::getenv("TOVIK_SCREENS_DIR");
    // A variable set to an empty string counts as unset and leaves the folder chosen by the build.
    std::filesystem::path folder = chosen != nullptr && *chosen != '\0' ? chosen : TOVIK_TEST_SCREENS_DIR;
    std::filesystem::create_directories(folder, error);
    auto path = (folder / (name + ".png")).string();
    return image && image->writeAtomically(path) ? path : std::string();
}

void ViewHarness::setRootViewController(const std::shared_ptr<ViewController>& root) {
    window_->setRootViewController(root);
    pump();
}

// The loop runs before the layout, as its work may change the views. What the layout itself puts
// on the loop waits for the next pump.
void ViewHarness::pump() {
    kit::RunLoop::main()->runUntilIdle();
    for (const auto& window : Window::windows()) window->layoutIfNeeded();
}

void ViewHarness::advance(double seconds) {
    kit::Clock::advance(seconds);
    pump();
}

// Goes from front to back: the last window and the last subview, which lie on top, come first, and
// a view comes after its subviews. With A and B in a window and B1 and B2 in B, the order is B2,
// B1, B, A, window. A visitor that answers true ends the whole walk, and a view that does not show
// is skipped with all it holds.
void ViewHarness::visit(const std::function<bool(const std::shared_ptr<View>&)>& visitor) const {
    std::function<bool(const std::shared_ptr<View>&)> walk = [&](const std::shared_ptr<View>& view) {
        if (!shows(*view)) return false;
        const auto& subviews = view->subviews();
        for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
            if (walk(*it)) return true;
        }
        return visitor(view);
    };
    auto windows = Window::windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (walk(*it)) return;
    }
}

// By the order of visit() this is the frontmost match, and the innermost where a view and one
// inside it both match; null when none does.
std::shared_ptr<View> ViewHarness::findFirst(const std::function<bool(const View&)>& match) const {
    std::shared_ptr<View> found;
    visit([&](const std::shared_ptr<View>& v) {
        if (!match(*v)) return false;
        found = v;
        return true;
    });
    return found;
}

std::shared_ptr<View> ViewHarness::findByIdentifier(const std::string& identifier) const {
    return findFirst([&](const View& v) { return v.accessibilityIdentifier == identifier; });
}

std::shared_ptr<View> ViewHarness::findByLabel(const std::string& label) const {
    return findFirst([&](const View& v) { return v.accessibilityLabel == label; });
}

std::shared_ptr<View> ViewHarness::findByText(const std::string& text) const {
    // Without the check for empty, a search for "" would match the first view that has no text at
    // all.
    return findFirst([&](const View& v) { return !text.empty() && textOf(v) == text; });
}

kit::Point ViewHarness::centreOf(const View& view) const {
    kit::Rect b = view.bounds();
    // The bounds' origin is added as a scrolled view's is not zero: bounds at (0, 120) of 320 by
    // 480 have their middle at (160, 360).
    return view.convertPointToView({b.x() + b.width() / 2, b.y() + b.height() / 2}, nullptr);
}

void ViewHarness::tapAt(kit::Point point, size_t fingers) {
    // An open edit menu gets the press first. If it takes it, no finger goes down on the views
    // beneath.
    if (MenuController::sharedMenuController().pressAt(point)) {
        pump();
        return;
    }
    finger_.down(point, fingers);
    finger_.up(point);
    pump();
}

// Refuses with false, touching nothing, when the view is null, in no window or covered at its
// middle. True means that the tap was made, not that the view acted on it.
bool ViewHarness::tap(const std::shared_ptr<View>& view, size_t fingers) {
    if (view == nullptr || view->window() == nullptr) return false;
    kit::Point point = centreOf(*view);
    if (!onTopAt(*view, point)) return false;
    tapAt(point, fingers);
    return true;
}

bool ViewHarness::tapText(const std::string& text) { return tap(findByText(text)); }

void ViewHarness::showCameraFrame(std::shared_ptr<const kit::Image> frame) {
    kit::CameraFrames::show(std::move(frame));
    pump();
}

bool ViewHarness::showCameraFrameFile(const std::string& path) {
    bool shown = kit::CameraFrames::showFile(path);
    pump();
    return shown;
}

// The pickers are worked through the identifiers of their controls, with the file's name as part
// of it: "beach.jpg" is sought as "picker_photo_beach.jpg".
bool ViewHarness::pickPhoto(const std::string& fileName) { return tapIdentifier("picker_photo_" + fileName); }
bool ViewHarness::takePhoto() { return tapIdentifier("picker_take_photo"); }
bool ViewHarness::cancelImagePicker() { return tapIdentifier("picker_cancel"); }
bool ViewHarness::pickSong(const std::string& fileName) { return tapIdentifier("media_item_" + fileName); }
bool ViewHarness::cancelMediaPicker() { return tapIdentifier("media_cancel"); }

bool ViewHarness::finishMail(MailComposeResult result) {
    switch (result) {
        case MailComposeResult::Sent: return tapIdentifier("mail_send");
        case MailComposeResult::Saved: return tapIdentifier("mail_save");
        case MailComposeResult::Cancelled: return tapIdentifier("mail_cancel");
        // No button stands for a failure, so nothing is tapped and the test gets false.
        case MailComposeResult::Failed: return false;
    }
    return false;
}

bool ViewHarness::finishMessage(MessageComposeResult result) {
    switch (result) {
        case MessageComposeResult::Sent: return tapIdentifier("message_send");
        case MessageComposeResult::Cancelled: return tapIdentifier("message_cancel");
        case MessageComposeResult::Failed: return false;
    }
    return false;
}

bool ViewHarness::finishPost(bool post) { return tapIdentifier(post ? "post_send" : "post_cancel"); }

// Leaves the finger down until release(). Unlike tap(), it does not ask whether something covers
// the view; the touch goes to whatever lies at its middle.
bool ViewHarness::press(const std::shared_ptr<View>& view) {
    if (view == nullptr || view->window() == nullptr) return false;
    lastPress_ = centreOf(*view);
    finger_.down(lastPress_);
    pump();
    // A person's press lasts: past the delay a scroll view holds it for.
    if (finger_.isHeld()) advance(kit::ui::ScrollView::kContentTouchDelay);
    return true;
}

void ViewHarness::release() {
    // Lifts where press() put the finger down, even if the view has moved or gone since.
    finger_.up(lastPress_);
    pump();
}

void ViewHarness::drag(kit::Point from, kit::Point to, double seconds, int steps) {
    finger_.down(from);
    for (int i = 1; i <= steps; ++i) {
        // The clock moves before each step, so that the moves are spread over the time given. From
        // x 100 to 300 in 4 steps over 0.4 seconds, the finger is at 150, 200, 250 and 300, 0.1
        // seconds apart. The loop is not run until the finger is up.
        kit::Clock::advance(seconds / steps);
        double t = static_cast<double>(i) / steps;
        finger_.move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    finger_.up(to);
    pump();
}

void ViewHarness::pinch(const std::shared_ptr<View>& view, double scale) {
    if (view == nullptr) return;
    finger_.pinchBegan(centreOf(*view));
    // Scales are counted from the start of the pinch, and the first step goes half the way: to
    // reach 3 it reports 2 and then 3, to reach 0.5 it reports 0.75 and then 0.5.
    finger_.pinchChanged(1 + (scale - 1) / 2);
    kit::Clock::advance(0.05);
    finger_.pinchChanged(scale);
    finger_.pinchEnded();
    pump();
}

// The text goes to the first responder in one piece, not letter by letter. False when no view has
// the keys or the one that has them takes no key input.
bool ViewHarness::type(const std::string& text) {
    auto input = std::dynamic_pointer_cast<KeyInput>(View::firstResponder());
    if (input == nullptr) return false;
    input->insertText(text);
    pump();
    return true;
}

bool ViewHarness::pressReturn() {
    auto input = std::dynamic_pointer_cast<KeyInput>(View::firstResponder());
    if (input == nullptr) return false;
    input->returnKey();
    pump();
    return true;
}

bool ViewHarness::deleteBackward() {
    auto input = std::dynamic_pointer_cast<KeyInput>(View::firstResponder());
    if (input == nullptr) return false;
    input->deleteBackward();
    pump();
    return true;
}

std::shared_ptr<ButtonAlert> ViewHarness::visibleAlert() const {
    auto alerts = ButtonAlert::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

std::shared_ptr<AlertController> ViewHarness::visibleAlertController() const {
    auto windows = Window::windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        auto top = (*it)->rootViewController();
        if (top == nullptr) continue;
        while (top->presentedViewController()) top = top->presentedViewController();
        if (auto alert = std::dynamic_pointer_cast<AlertController>(top); alert && alert->isVisible()) return alert;
    }
    return nullptr;
}

// A ButtonAlert that shows is answered first; an AlertController is looked for just when there is
// none.
bool ViewHarness::tapAlertButton(const std::string& title) {
    auto alert = visibleAlert();
    if (alert == nullptr) {
        auto controller = visibleAlertController();
        if (controller == nullptr) return false;
        for (const auto& action : controller->actions()) {
            // A button with the right title that cannot be tapped is passed over, and the search
            // goes on to the next.
            if (action->title() != title || !tap(controller->buttonForAction(*action))) continue;
            // Lets the time of the transition pass, so that the alert has had its time to leave
            // before the test goes on.
            advance(ViewController::kModalTransitionSeconds);
            return true;
        }
        return false;
    }
    for (int i = 0; i < alert->numberOfButtons(); ++i) {
        if (alert->buttonTitleAtIndex(i) != title || !tap(alert->buttonAtIndex(i))) continue;
        advance(ButtonAlert::kDismissSeconds);
        return true;
    }
    return false;
}

std::vector<std::string> ViewHarness::menuItems() const {
    std::vector<std::string> titles;
    const auto& menu = MenuController::sharedMenuController();
    if (!menu.isMenuVisible()) return titles;
    for (EditAction action : menu.menuItems()) titles.push_back(MenuController::titleOf(action));
    return titles;
}

bool ViewHarness::tapMenuItem(const std::string& title) {
    auto& menu = MenuController::sharedMenuController();
    if (!menu.isMenuVisible()) return false;
    for (EditAction action : menu.menuItems()) {
        if (MenuController::titleOf(action) != title) continue;
        bool done = menu.chooseItem(action);
        pump();
        return done;
    }
    return false;
}

// The back button is tried before the items, so it wins where both have the title. Plain buttons
// are pressed directly, without a touch; an item with a view of its own is tapped by finger, and
// so fails when that view is covered.
bool ViewHarness::tapBarButton(const std::shared_ptr<NavigationController>& navigation, const std::string& title) {
    if (navigation == nullptr) return false;
    const auto& bar = navigation->navigationBar();
    if (auto back = bar->backButton(); back && back->title == title) {
        back->press();
        advance(NavigationController::kTransitionSeconds);
        return true;
    }
    auto top = bar->topItem();
    if (top == nullptr) return false;
    for (const auto* side : {&top->leftBarButtonItems(), &top->rightBarButtonItems()}) {
        for (const auto& item : *side) {
            bool custom = item->customView && textOf(*item->customView) == title;
            if (item->title != title && !custom) continue;
            if (custom) return tap(item->customView);
            item->press();
            pump();
            return true;
        }
    }
    return false;
}

void ViewHarness::volumeUp() {
    // Both halves of the press are made before the loop runs.
    VolumeButtons::press(VolumeButtons::Key::Up);
    VolumeButtons::release(VolumeButtons::Key::Up);
    pump();
}

void ViewHarness::enterBackground() {
    ApplicationState::setState(ApplicationState::State::Background);
    pump();
}

void ViewHarness::enterForeground() {
    ApplicationState::setState(ApplicationState::State::Active);
    pump();
}

std::vector<std::string> ViewHarness::announcements() const {
    std::vector<std::string> texts;
    for (const auto& posted : kit::ScreenReader::posted()) {
        if (posted.notice == kit::ScreenReader::Notice::Announcement) texts.push_back(posted.text);
    }
    return texts;
}

bool ViewHarness::isBusy() const {
    auto spinners = findAll<ActivityIndicatorView>();
    return std::any_of(spinners.begin(), spinners.end(), [](const auto& s) { return s->isAnimating(); });
}

std::vector<std::string> ViewHarness::stack(const NavigationController& navigation) const {
    std::vector<std::string> titles;
    for (const auto& screen : navigation.viewControllers())
        titles.push_back(screen->navigationItem()->title.empty() ? screen->title : screen->navigationItem()->title);
    return titles;
}

std::string ViewHarness::barTitle(const NavigationController& navigation) const {
    const auto& bar = navigation.navigationBar();
    auto top = bar->topItem();
    if (bar->hidden || top == nullptr) return {};
    // A title view takes the place of the title. Its text is read from that view itself, not from
    // views inside it, so a container answers with an empty string.
    return top->titleView ? textOf(*top->titleView) : top->title;
}

std::vector<std::string> ViewHarness::barButtons(const NavigationController& navigation) const {
    std::vector<std::string> titles;
    const auto& bar = navigation.navigationBar();
    auto top = bar->topItem();
    if (bar->hidden || top == nullptr) return titles;
    if (auto back = bar->backButton()) titles.push_back(back->title);
    for (const auto* side : {&top->leftBarButtonItems(), &top->rightBarButtonItems()}) {
        for (const auto& item : *side) {
            // The order is back, left, right. An item with neither a title nor a view of its own,
            // such as a bare icon, adds no entry, so an index here need not be its place in the
            // bar.
            if (item->hasTitle()) titles.push_back(item->title);
            else if (item->customView) titles.push_back(textOf(*item->customView));
        }
    }
    return titles;
}

std::vector<std::string> ViewHarness::tabTitles(const TabBarController& tabs) const {
    std::vector<std::string> titles;
    for (const auto& item : tabs.tabBar()->items) titles.push_back(item->title);
    return titles;
}

// Gives the main label of each visible row; rows scrolled out of sight are left out.
std::vector<std::string> ViewHarness::rowTexts(const TableView& table) const {
    std::vector<std::string> texts;
    for (const auto& path : table.indexPathsForVisibleRows())
        texts.push_back(table.cellForRowAtIndexPath(path)->textLabel->text);
    return texts;
}

std::shared_ptr<kit::Image> ViewHarness::screenshot() const { return Renderer::renderScreen(scale_); }

std::string ViewHarness::tree() const {
    std::string out;
    // The windows come in the list's order, the reverse of visit(): the one written last is the
    // one searched first.
    for (const auto& window : Window::windows()) out += dumpTree(*window);
    return out;
}

}  // namespace tovik::test
