/*
 * Drives text views, search bars and the on-screen keyboard through their public calls, then
 * checks what they tell their delegates and observers. Each delegate here writes a line to a log
 * as it is called, so comparing one vector checks both which calls came and in what order. Tests
 * that need a screen build it in a ViewHarness and pump it after adding or changing views, before
 * they look anything up or tap. The keyboard test also moves the harness's clock, because its
 * notices depend on passes and on elapsed time.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "harness/ViewHarness.h"
#include "kit/text/Utf16.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {
namespace {

// Joins location and length with a plus sign: a caret after three units reads "3+0", and the one
// unit after it reads "3+1".
std::string range(TextRange r) { return std::to_string(r.location) + "+" + std::to_string(r.length); }

// Keeps a description under a limit of UTF-16 units, as the screens' counters do.
class Limiter : public TextViewDelegate {
public:
    int64_t limit = 100;
    bool allowEnd = true;
    std::vector<std::string> log;
    bool textViewShouldBeginEditing(TextView&) override {
        log.push_back("shouldBegin");
        return true;
    }
    void textViewDidBeginEditing(TextView&) override { log.push_back("didBegin"); }
    // The log entry comes before the answer, so a refused end of editing still leaves "shouldEnd",
    // just without a "didEnd" after it.
    bool textViewShouldEndEditing(TextView&) override {
        log.push_back("shouldEnd");
        return allowEnd;
    }
    void textViewDidEndEditing(TextView&) override { log.push_back("didEnd"); }
    // Runs while the view still holds the old text, so the new length is worked out from it: the
    // units being replaced go, those of the replacement come. With four units in the view and "b"
    // offered at 4+0 that is 4 - 0 + 1 = 5, which a limit of 4 refuses. The offer is logged either
    // way.
    bool shouldChangeTextInRange(TextView& view, TextRange r, const std::string& replacement) override {
        log.push_back("change " + range(r) + " '" + replacement + "'");
        int64_t length = text::utf16Length(view.text) - r.length + text::utf16Length(replacement);
        return length <= limit;
    }
    void textViewDidChange(TextView& view) override { log.push_back("changed '" + view.text + "'"); }
};

TEST(TextViewTest, EditsAreOfferedInUtf16UnitsAndLineBreaksAreTyped) {
    auto view = std::make_shared<TextView>();
    auto limiter = std::make_shared<Limiter>();
    limiter->limit = 4;
    view->delegate = limiter;
    EXPECT_TRUE(view->becomeFirstResponder());
    view->insertText("a\U0001F600");  // 3 units
    view->returnKey();                // 4 units: the line break goes in
    view->insertText("b");            // would be 5: refused
    view->deleteBackward();           // the line break
    // The caret stands after unit 3, and the range offered is 1+2: both halves of the surrogate
    // pair go in one step, as half a pair is not valid text.
    view->deleteBackward();           // the whole emoji
    EXPECT_EQ(view->text, "a");
    limiter->allowEnd = false;
    EXPECT_FALSE(view->resignFirstResponder());
    limiter->allowEnd = true;
    EXPECT_TRUE(view->resignFirstResponder());
    // The refused "change 4+0 'b'" has no "changed" behind it, and the next range still counts
    // from the four units that stayed.
    EXPECT_EQ(limiter->log,
              (std::vector<std::string>{"shouldBegin", "didBegin", "change 0+0 'a\U0001F600'", "changed 'a\U0001F600'",
                                        "change 3+0 '\n'", "changed 'a\U0001F600\n'", "change 4+0 'b'",
                                        "change 3+1 ''", "changed 'a\U0001F600'", "change 1+2 ''", "changed 'a'",
                                        "shouldEnd", "shouldEnd", "didEnd"}));
    // Text set by code is neither offered nor told; a read-only view takes no focus.
    view->text = "set";
    view->editable = false;
    EXPECT_FALSE(view->becomeFirstResponder());
    // The log above has 14 entries. The count is unchanged, so the read-only view turned the focus
    // down without even asking "shouldBegin".
    EXPECT_EQ(limiter->log.size(), 14u);
}

TEST(TextViewTest, ContentFollowsTheTextAndATapStartsEditing) {
    test::ViewHarness ui;
    auto screen = std::make_shared<ViewController>();
    ui.setRootViewController(screen);
    auto view = std::make_shared<TextView>();
    view->setFrame({10, 100, 200, 60});
    view->placeholder = "label_about";
    screen->view()->addSubview(view);
    ui.pump();
    EXPECT_EQ(ui.findByText("label_about"), view);
    // Measured with only the placeholder in place, as the height to compare the long text with.
    double empty = view->contentSize.height;
    // 400 letters without a blank offer no word break, so the view has to wrap inside a word to
    // stay within its 200 points and grow in height instead.
    view->text = std::string(400, 'x');
    // The content size is compared after a layout pass, so one is asked for here and run by the
    // pump.
    view->setNeedsLayout();
    ui.pump();
    EXPECT_GT(view->contentSize.height, empty);
    EXPECT_GT(view->contentSize.height, view->bounds().height());
    ASSERT_TRUE(ui.tap(view));
    EXPECT_TRUE(view->isEditing());
}

class SearchLog : public SearchBarDelegate {
public:
    std::vector<std::string> log;
    // Changes the bar from inside the bar's own callback, so the bar has to cope with its layout
    // changing before editing has begun.
    bool searchBarShouldBeginEditing(SearchBar& bar) override {
        log.push_back("shouldBegin");
        bar.setShowsCancelButton(true, true);
        return true;
    }
    void searchBarTextDidBeginEditing(SearchBar&) override { log.push_back("didBegin"); }
    void searchBarTextDidEndEditing(SearchBar&) override { log.push_back("didEnd"); }
    // Logs only the range, not the text. A lone "#" is refused, which shows in the log as a
    // "change" with no "text" after it.
    bool shouldChangeTextInRange(SearchBar&, TextRange r, const std::string& replacement) override {
        log.push_back("change " + range(r));
        return replacement != "#";
    }
    void textDidChange(SearchBar&, const std::string& text) override { log.push_back("text '" + text + "'"); }
    void searchBarSearchButtonClicked(SearchBar&) override { log.push_back("search"); }
    // Clears, gives up the focus and hides the button, in that order. The expected log has no
    // "text ''" after "cancel", because text set by code is not reported; the "didEnd" comes from
    // giving up the focus.
    void searchBarCancelButtonClicked(SearchBar& bar) override {
        log.push_back("cancel");
        bar.setText("");
        bar.resignFirstResponder();
        bar.setShowsCancelButton(false, true);
    }
};

TEST(SearchBarTest, APersonSearchesAndCancels) {
    test::ViewHarness ui;
    auto screen = std::make_shared<ViewController>();
    ui.setRootViewController(screen);
    auto bar = std::make_shared<SearchBar>();
    auto log = std::make_shared<SearchLog>();
    bar->delegate = log;
    bar->setPlaceholder("placeholder_contact_search");
    bar->setFrame({0, 64, 320, SearchBar::kHeight});
    screen->view()->addSubview(bar);
    ui.pump();
    EXPECT_EQ(ui.findByText(SearchBar::kCancelTitle), nullptr);

    ASSERT_TRUE(ui.tap(ui.findByText("placeholder_contact_search")));
    EXPECT_TRUE(bar->isEditing());
    // Typed text arrives as one edit, not letter by letter: "An" gives a single "change 0+0". The
    // "#" is then offered at 2+0 and refused.
    ASSERT_TRUE(ui.type("An"));
    ASSERT_TRUE(ui.type("#"));
    // Return reports "search" but leaves the bar editing; "didEnd" follows only after Cancel.
    ASSERT_TRUE(ui.pressReturn());
    // The field is narrower while Cancel shows beside it.
    EXPECT_LT(bar->searchField()->frame().width(), 320 - 2 * SearchBar::kMargin);
    ASSERT_TRUE(ui.tapText(SearchBar::kCancelTitle));
    EXPECT_FALSE(bar->isEditing());
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(bar->showsCancelButton());
    EXPECT_EQ(log->log, (std::vector<std::string>{"shouldBegin", "didBegin", "change 0+0", "text 'An'", "change 2+0",
                                                  "search", "cancel", "didEnd"}));
}

TEST(SearchBarTest, ItsActionsStayQuietOnceTheBarIsGone) {
    auto log = std::make_shared<SearchLog>();
    // Keeps the button alive past its bar, so its action fires with no bar left to act on. The log
    // outlives the bar too, and would show a stray callback.
    std::shared_ptr<Button> cancel;
    {
        auto bar = std::make_shared<SearchBar>();
        bar->delegate = log;
        cancel = bar->cancelButton();
    }
    cancel->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_TRUE(log->log.empty());
}

// Records the keyboard notices with the manual clock's time.
class KeyboardWatch {
public:
    // The observers capture this object's address, so a watch has to stay where it was built until
    // they are removed. A payload of another type would make any_cast throw.
    KeyboardWatch() {
        for (const char* name : {Keyboard::kWillShowNotification, Keyboard::kDidShowNotification,
                                 Keyboard::kWillHideNotification, Keyboard::kDidHideNotification}) {
            ids_.push_back(NotificationCenter::defaultCenter().addObserver(name, [this](const Notification& n) {
                notices.push_back({n.name, std::any_cast<KeyboardNotice>(n.payload)});
            }));
        }
    }
    ~KeyboardWatch() {
        // The center outlives this object; an observer left behind would write into a destroyed
        // vector at the next notice.
        for (auto id : ids_) NotificationCenter::defaultCenter().removeObserver(id);
    }
    std::vector<std::pair<std::string, KeyboardNotice>> notices;

private:
    std::vector<NotificationCenter::ObserverId> ids_;
};

TEST(KeyboardTest, RisesForKeysStaysForAHandOverAndGoesWhenNothingTakesThem) {
    test::ViewHarness ui({{320, 480}, 2, false, {}});
    // Has to exist before the first field takes the focus, or the first notice would be missed.
    KeyboardWatch watch;
    auto screen = std::make_shared<ViewController>();
    ui.setRootViewController(screen);
    auto first = std::make_shared<TextField>(), second = std::make_shared<TextField>();
    auto area = std::make_shared<TextView>();
    for (const auto& v : std::vector<std::shared_ptr<View>>{first, second, area}) screen->view()->addSubview(v);

    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_TRUE(watch.notices.empty());  // told on the next pass, after the editing calls
    ui.pump();
    ASSERT_EQ(watch.notices.size(), 1u);
    EXPECT_EQ(watch.notices[0].first, Keyboard::kWillShowNotification);
    // The keyboard starts just below the 480-point screen and ends with its lower edge on the
    // screen's, so only y changes.
    EXPECT_EQ(watch.notices[0].second.frameBegin, (Rect{0, 480, 320, Keyboard::kHeight}));
    EXPECT_EQ(watch.notices[0].second.frameEnd, (Rect{0, 480 - Keyboard::kHeight, 320, Keyboard::kHeight}));
    EXPECT_EQ(Keyboard::frame(), watch.notices[0].second.frameEnd);
    ui.advance(Keyboard::kAnimationSeconds);
    ASSERT_EQ(watch.notices.size(), 2u);
    EXPECT_EQ(watch.notices[1].first, Keyboard::kDidShowNotification);

    // Focus passes through two more inputs. Something still takes keys on the next pass, so a full
    // second brings neither a hide nor a second show.
    ASSERT_TRUE(second->becomeFirstResponder());
    ASSERT_TRUE(area->becomeFirstResponder());
    ui.advance(1);
    EXPECT_EQ(watch.notices.size(), 2u);

    // Closing the keyboard as the screens do: become and resign at once.
    ASSERT_TRUE(area->resignFirstResponder());
    ui.pump();
    ASSERT_EQ(watch.notices.size(), 3u);
    EXPECT_EQ(watch.notices[2].first, Keyboard::kWillHideNotification);
    EXPECT_EQ(watch.notices[2].second.frameEnd, (Rect{0, 480, 320, Keyboard::kHeight}));
    // The frame is empty as soon as hiding is announced, although the notice that it is down has
    // not come yet.
    EXPECT_EQ(Keyboard::frame(), Rect{});
    // Focus back before the keyboard is down: it is down first, then comes up.
    ASSERT_TRUE(first->becomeFirstResponder());
    ui.pump();
    // One pump brings two notices on top of the three: the pending hide is finished first, then
    // the new show is announced, so observers see the pairs in order.
    ASSERT_EQ(watch.notices.size(), 5u);
    EXPECT_EQ(watch.notices[3].first, Keyboard::kDidHideNotification);
    EXPECT_EQ(watch.notices[4].first, Keyboard::kWillShowNotification);
}

}  // namespace
}  // namespace tovik::kit::ui
