/*
 * Drives navigation, tab and modal changes through a window and checks the exact order in which
 * the screens and the navigation delegate are called. Each test builds a Stage, whose screens and
 * delegate write into one shared Log, so that calls on different objects land in a single
 * sequence. Tests that compare sequences clear the log after their setup, which leaves only the
 * calls of the change itself. The table test drains the run loop before it compares; animated
 * changes are moved on step by step with the fixture's clock.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TransitionLog.h"
#include "kit/ui/Window.h"
#include "support/ManualClockTest.h"

namespace tovik::kit::ui {
namespace {

using Log = std::vector<std::string>;

// A screen that writes each lifecycle call as "name.call".
class Screen : public ViewController {
public:
    Screen(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    // A null parent means the screen is leaving, so one override gives two entries: ".willMoveIn"
    // with a parent, ".willMoveOut" without.
    void willMoveToParentViewController(const std::shared_ptr<ViewController>& p) override {
        log_.push_back(name_ + (p ? ".willMoveIn" : ".willMoveOut"));
    }
    void didMoveToParentViewController(const std::shared_ptr<ViewController>& p) override {
        log_.push_back(name_ + (p ? ".didMoveIn" : ".didMoveOut"));
    }

protected:
    void viewDidLoad() override { log_.push_back(name_ + ".load"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ".didDisappear"); }

private:
    std::string name_;
    Log& log_;
};

// Writes no screen name, so the log tells when the stack announces a change but not for which
// screen.
class Delegate : public NavigationControllerDelegate {
public:
    explicit Delegate(Log& log) : log_(log) {}
    void willShowViewController(NavigationController&, const std::shared_ptr<ViewController>&, bool) override {
        log_.push_back("nav.willShow");
    }
    void didShowViewController(NavigationController&, const std::shared_ptr<ViewController>&, bool) override {
        log_.push_back("nav.didShow");
    }

private:
    Log& log_;
};

// A window showing a navigation stack of screen a, b ready to push, c and d in tabs.
struct Stage {
    // Declared first on purpose: the delegate and the screens below take a reference to it while
    // they are built, and members are destroyed in reverse order, so it goes last.
    Log log;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>();
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>(log);
    std::shared_ptr<Screen> a = std::make_shared<Screen>("a", log);
    std::shared_ptr<Screen> b = std::make_shared<Screen>("b", log);
    std::shared_ptr<Screen> c = std::make_shared<Screen>("c", log);
    std::shared_ptr<Screen> d = std::make_shared<Screen>("d", log);
    std::shared_ptr<TabBarController> tabs = std::make_shared<TabBarController>();

    // The delegate is set after a is pushed, so the setup itself writes no "nav." entries. The
    // push happens outside a window and gives only a's move calls; its view loads and appears once
    // the stack becomes the root.
    void showStack() {
        nav->pushViewController(a, false);
        nav->delegate = delegate;
        window->makeKeyAndVisible();
        window->setRootViewController(nav);
    }
    // The first tab, c, is the one that shows. The view of d is not loaded until something asks
    // for it or the tab is picked.
    void showTabs() {
        tabs->setViewControllers({c, d});
        window->makeKeyAndVisible();
        window->setRootViewController(tabs);
    }
};

class ScreenLifecycleTest : public test::ManualClockTest {};

TEST_F(ScreenLifecycleTest, CallsComeInThePlatformsOrder) {
    struct Case {
        const char* name;
        // Sets the scene; whatever it logs is thrown away before act runs.
        std::function<void(Stage&)> before;
        std::function<void(Stage&)> act;
        // Compared as a whole, so an extra call fails a case just as a missing or misplaced one
        // does.
        Log expected;
    };
    // Calling an empty std::function throws, so a case without a setup passes this instead.
    auto nothing = [](Stage&) {};
    const Case cases[] = {
        {"root stack appears", nothing, [](Stage& s) { s.showStack(); },
         {"a.willMoveIn", "a.didMoveIn", "a.load", "a.willAppear", "a.didAppear"}},
        {"push", [](Stage& s) { s.showStack(); }, [](Stage& s) { s.nav->pushViewController(s.b, false); },
         {"b.willMoveIn", "b.load", "a.willDisappear", "b.willAppear", "nav.willShow", "a.didDisappear",
          "b.didAppear", "b.didMoveIn", "nav.didShow"}},
        {"pop",
         [](Stage& s) {
             s.showStack();
             s.nav->pushViewController(s.b, false);
         },
         [](Stage& s) { s.nav->popViewControllerAnimated(false); },
         {"b.willMoveOut", "b.willDisappear", "a.willAppear", "nav.willShow", "b.didDisappear", "a.didAppear",
          "b.didMoveOut", "nav.didShow"}},
        {"present full screen and dismiss", [](Stage& s) { s.showStack(); },
         [](Stage& s) {
             // The completions write to the same log, which pins their place after the last
             // lifecycle call. On presenting, b.didAppear comes before a.didDisappear, the reverse
             // of a push.
             s.a->presentViewController(s.b, false, [&s] { s.log.push_back("presented"); });
             s.b->dismissViewControllerAnimated(false, [&s] { s.log.push_back("dismissed"); });
         },
         {"b.load", "a.willDisappear", "b.willAppear", "b.didAppear", "a.didDisappear", "presented",
          "b.willDisappear", "a.willAppear", "b.didDisappear", "a.didAppear", "dismissed"}},
        {"present over full screen leaves the presenter", [](Stage& s) { s.showStack(); },
         [](Stage& s) {
             // This style keeps the presenter on screen, so a gets no calls at all, neither on
             // presenting nor on dismissing.
             s.b->modalPresentationStyle = ViewController::ModalPresentationStyle::OverFullScreen;
             s.nav->presentViewController(s.b, false);
             s.nav->dismissViewControllerAnimated(false);
         },
         {"b.load", "b.willAppear", "b.didAppear", "b.willDisappear", "b.didDisappear"}},
        {"tab switch", [](Stage& s) { s.showTabs(); }, [](Stage& s) { s.tabs->setSelectedIndex(1); },
         {"d.load", "c.willDisappear", "d.willAppear", "c.didDisappear", "d.didAppear"}},
        {"a preloaded tab loads once and appears only when picked",
         [](Stage& s) {
             s.showTabs();
             // Asking for the view loads it here, and that entry is cleared with the setup. No
             // "d.load" may then turn up when the tab is picked.
             s.d->view();
         },
         [](Stage& s) {
             s.tabs->setSelectedIndex(1);
             s.tabs->setSelectedIndex(0);
         },
         {"c.willDisappear", "d.willAppear", "c.didDisappear", "d.didAppear", "d.willDisappear", "c.willAppear",
          "d.didDisappear", "c.didAppear"}},
        {"a child added to a shown screen appears with its view", [](Stage& s) { s.showStack(); },
         [](Stage& s) {
             // Adding the child sends willMoveIn by itself, while didMoveIn is sent by hand.
             // Removal mirrors this: willMoveOut by hand, didMoveOut from the removal. The
             // appearance calls come from adding and removing the view.
             s.a->addChildViewController(s.b);
             s.a->view()->addSubview(s.b->view());
             s.b->didMoveToParentViewController(s.a);
             s.b->willMoveToParentViewController(nullptr);
             s.b->view()->removeFromSuperview();
             s.b->removeFromParentViewController();
         },
         {"b.willMoveIn", "b.load", "b.willAppear", "b.didAppear", "b.didMoveIn", "b.willMoveOut",
          "b.willDisappear", "b.didDisappear", "b.didMoveOut"}},
        {"a child follows its parent", [](Stage& s) {
             // c is not in a window yet, so b's view loads but does not appear. Once c shows, each
             // call reaches the parent before the child.
             s.c->addChildViewController(s.b);
             s.c->view()->addSubview(s.b->view());
         },
         [](Stage& s) { s.showTabs(); },
         {"c.willAppear", "b.willAppear", "c.didAppear", "b.didAppear"}},
        {"a push onto a stack that does not show calls nothing",
         [](Stage& s) {
             // The stack ends up behind the unselected second tab, so the later push moves b in
             // without loading its view or telling it to appear.
             s.nav->pushViewController(s.a);
             s.tabs->setViewControllers({s.c, s.nav});
             s.window->setRootViewController(s.tabs);
         },
         [](Stage& s) { s.nav->pushViewController(s.b); },
         {"b.willMoveIn", "b.didMoveIn"}},
    };
    for (const Case& c : cases) {
        Stage stage;
        c.before(stage);
        stage.log.clear();
        c.act(stage);
        // Runs what is still queued while the stage is alive, since the completions hold a
        // reference to it.
        kit::RunLoop::main()->runUntilIdle();
        EXPECT_EQ(stage.log, c.expected) << c.name;
    }
}

TEST_F(ScreenLifecycleTest, AnimatedChangesEndOnTheClock) {
    Stage s;
    s.showStack();
    s.log.clear();
    s.nav->pushViewController(s.b, true);
    EXPECT_TRUE(s.nav->isTransitioning());
    // The push makes these five calls before it returns; the other four wait for the end of the
    // animation.
    EXPECT_EQ(s.log, (Log{"b.willMoveIn", "b.load", "a.willDisappear", "b.willAppear", "nav.willShow"}));
    // Both views are there while the change runs; then only the new top's.
    EXPECT_EQ(s.a->view()->superview(), s.nav->view());
    // Stops a hundredth of a second short to show that nothing ends early; the next step completes
    // the change.
    advanceAndPump(NavigationController::kTransitionSeconds - 0.01);
    EXPECT_EQ(s.log.size(), 5u);
    advanceAndPump(0.01);
    EXPECT_EQ(s.log, (Log{"b.willMoveIn", "b.load", "a.willDisappear", "b.willAppear", "nav.willShow",
                          "a.didDisappear", "b.didAppear", "b.didMoveIn", "nav.didShow"}));
    EXPECT_EQ(s.a->view()->superview(), nullptr);
    EXPECT_TRUE(s.b->isVisible());
    EXPECT_FALSE(s.a->isVisible());

    s.log.clear();
    bool presented = false;
    s.b->presentViewController(s.c, true, [&] { presented = true; });
    EXPECT_FALSE(presented);
    advanceAndPump(ViewController::kModalTransitionSeconds);
    EXPECT_TRUE(presented);
    // b was asked to present, but the presentation is recorded on the navigation controller that
    // holds it.
    EXPECT_EQ(s.nav->presentedViewController(), s.c);
    EXPECT_EQ(s.c->presentingViewController(), s.nav);
}

TEST_F(ScreenLifecycleTest, APushDuringAChangeEndsThatChangeFirst) {
    Stage s;
    s.showStack();
    s.log.clear();
    s.nav->pushViewController(s.b, true);
    s.nav->pushViewController(s.c, true);
    // The clock has not moved, yet b's four closing calls are already there, ahead of
    // c.willMoveIn: the second push finishes the first change on the spot.
    EXPECT_EQ(s.log, (Log{"b.willMoveIn", "b.load", "a.willDisappear", "b.willAppear", "nav.willShow",
                          "a.didDisappear", "b.didAppear", "b.didMoveIn", "nav.didShow", "c.willMoveIn", "c.load",
                          "b.willDisappear", "c.willAppear", "nav.willShow"}));
    // One transition's time is enough, as only the push of c is still running.
    advanceAndPump(NavigationController::kTransitionSeconds);
    EXPECT_EQ(s.nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{s.a, s.b, s.c}));
    EXPECT_TRUE(s.c->isVisible());
    EXPECT_FALSE(s.b->isVisible());
    EXPECT_EQ(s.nav->view()->subviews().size(), 2u);  // the top's view and the bar
}

TEST_F(ScreenLifecycleTest, PresentationIsRefusedWhereItCannotShow) {
    Stage s;
    // Set by the completions of the two refused presentations, so it must stay false until the
    // dismissal further down.
    bool ran = false;
    // Not in a window.
    s.a->presentViewController(s.b, false, [&] { ran = true; });
    EXPECT_EQ(s.a->presentedViewController(), nullptr);
    s.showStack();
    s.a->presentViewController(s.b, false);
    // Already presenting.
    s.a->presentViewController(s.c, false, [&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(s.nav->presentedViewController(), s.b);
    // Nothing presented on c: the completion still runs.
    s.c->dismissViewControllerAnimated(false, [&] { ran = true; });
    EXPECT_TRUE(ran);
    // A screen presented over a presented one goes with it.
    s.b->presentViewController(s.c, false);
    // b is itself presented and sits in no container, so this time the record is on b.
    EXPECT_EQ(s.b->presentedViewController(), s.c);
    s.nav->dismissViewControllerAnimated(false);
    EXPECT_EQ(s.nav->presentedViewController(), nullptr);
    EXPECT_EQ(s.b->presentedViewController(), nullptr);
    EXPECT_FALSE(s.b->isVisible());
    EXPECT_FALSE(s.c->isVisible());
    EXPECT_TRUE(s.a->isVisible());
    EXPECT_EQ(s.window->subviews().size(), 1u);
}

TEST_F(ScreenLifecycleTest, TransitionsAreRecorded) {
    Stage s;
    s.showStack();
    // The records are reached through static calls and are not part of the stage, so they are
    // cleared once the setup is done.
    TransitionLog::clear();
    s.nav->pushViewController(s.b, true);
    // Pops while the animated push is still running; the push keeps its own record, marked as
    // animated.
    s.nav->popViewControllerAnimated(false);
    using K = TransitionRecord::Kind;
    std::vector<std::pair<K, bool>> seen;
    for (const auto& r : TransitionLog::records()) seen.emplace_back(r.kind, r.animated);
    EXPECT_EQ(seen, (std::vector<std::pair<K, bool>>{{K::Push, true}, {K::Pop, false}}));
    // The records hold weak references; locking them works here because the stage still owns both
    // screens.
    EXPECT_EQ(TransitionLog::records()[0].from.lock(), s.a);
    EXPECT_EQ(TransitionLog::records()[0].to.lock(), s.b);
}

}  // namespace
}  // namespace tovik::kit::ui
