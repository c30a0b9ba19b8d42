/*
 * Drives gesture recognizers with simulated touches and checks which of them win, in what order
 * they report and what the views beneath them hear. A Stage holds the window, the pad, the finger
 * and a log. Recognizers put on the pad through it append their label and state to that log, which
 * the tests compare with an expected list. Time moves by advanceAndPump, so the calls between
 * down, move and up set how long a press lasts and how fast a finger travels. Gate gives preset
 * delegate answers, and views under test write to a separate events list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/PanGestureRecognizer.h"
#include "kit/ui/PinchGestureRecognizer.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/TouchRouter.h"
#include "kit/ui/Window.h"
#include "support/ManualClockTest.h"

namespace tovik::kit::ui {
namespace {

using Log = std::vector<std::string>;
using S = GestureRecognizer::State;

const char* name(S s) {
    switch (s) {
        case S::Possible: return "possible";
        case S::Began: return "began";
        case S::Changed: return "changed";
        case S::Ended: return "ended";
        case S::Cancelled: return "cancelled";
        case S::Failed: return "failed";
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new state lacks a name.
    return "?";
}

// A window with a pad (0, 0, 200, 200) to put recognizers on.
struct Stage {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<View> pad = std::make_shared<View>();
    TouchRouter finger;
    Log log;
    Stage() {
        window->makeKeyAndVisible();
        pad->setFrame({0, 0, 200, 200});
        window->addSubview(pad);
    }
    // A button (20, 20, 60, 40) on the pad whose taps and cancels the log tells.
    void addButton(Log& events) {
        // The targets keep a reference to the caller's list, so that list has to outlive every
        // touch sent to the button.
        auto button = std::make_shared<Button>();
        button->setFrame({20, 20, 60, 40});
        pad->addSubview(button);
        button->addTarget([&events] { events.push_back("up"); }, ControlEvent::TouchUpInside);
        button->addTarget([&events] { events.push_back("cancel"); }, ControlEvent::TouchCancel);
    }
    // Makes a recognizer of type R, has it log under the given label and puts it on the pad. Log
    // entries read "label state", such as "tap ended". The recognizer is returned so that a test
    // can still configure it before the first touch.
    template <class R>
    std::shared_ptr<R> add(const std::string& label) {
        auto recognizer = std::make_shared<R>();
        // The label is copied because the parameter may be gone when the action fires. The Stage
        // is captured by address, so it must not be copied or moved once a recognizer has been
        // added.
        recognizer->addTarget([this, label](GestureRecognizer& g) { log.push_back(label + " " + name(g.state())); });
        pad->addGestureRecognizer(recognizer);
        return recognizer;
    }
};

class GestureTest : public test::ManualClockTest {};

TEST_F(GestureTest, ATapAgainstLongPresses) {
    struct Case {
        double pressDuration;
        double holdFor;
        Log expected;
    };
    // A hold of 0.1 appears with both thresholds: it is a long press against 0.05 and a tap
    // against 0.5. The outcome therefore follows minimumPressDuration and not some fixed hold
    // time. In each row exactly one recognizer reports.
    const Case cases[] = {
        {0.05, 0.02, {"tap ended"}},
        {0.05, 0.1, {"long began", "long ended"}},
        {0.5, 0.1, {"tap ended"}},
        {0.5, 0.6, {"long began", "long ended"}},
    };
    for (const Case& c : cases) {
        Stage s;
        s.add<TapGestureRecognizer>("tap");
        auto longPress = s.add<LongPressGestureRecognizer>("long");
        longPress->minimumPressDuration = c.pressDuration;
        s.finger.down({50, 50});
        advanceAndPump(c.holdFor);
        s.finger.up({50, 50});
        // Gives a late report time to arrive, so that an extra entry would show up in the
        // comparison.
        advanceAndPump(1);
        EXPECT_EQ(s.log, c.expected) << c.pressDuration << " held " << c.holdFor;
    }
}

TEST_F(GestureTest, ASingleTapWaitsForTheDoubleToFail) {
    Stage s;
    auto single = s.add<TapGestureRecognizer>("single");
    auto twice = s.add<TapGestureRecognizer>("double");
    twice->numberOfTapsRequired = 2;
    // Makes the single tap hold back its report until the double tap has failed, which happens
    // when no second tap comes within kTapInterval.
    single->requireGestureRecognizerToFail(twice);

    s.finger.down({50, 50});
    s.finger.up({50, 50});
    // Stops 0.01 short of the interval, where nothing may be logged yet. The next 0.01 reaches it
    // exactly, and the single tap must then report, so the limit itself counts as expired.
    advanceAndPump(TapGestureRecognizer::kTapInterval - 0.01);
    EXPECT_TRUE(s.log.empty());
    advanceAndPump(0.01);
    EXPECT_EQ(s.log, (Log{"single ended"}));

    s.log.clear();
    // Puts the earlier tap well in the past, so that it can't be taken as the first half of the
    // double tap that follows.
    advanceAndPump(1);
    s.finger.down({50, 50});
    s.finger.up({50, 50});
    advanceAndPump(0.1);
    // The second tap lands 2 across and 1 down from the first and still completes the double tap:
    // the two need not hit the same point.
    s.finger.down({52, 51});
    s.finger.up({52, 51});
    advanceAndPump(1);
    EXPECT_EQ(s.log, (Log{"double ended"}));
    // The log held just "double ended", so the failure of the single tap changes its state without
    // calling its target.
    EXPECT_EQ(single->state(), S::Failed);
}

TEST_F(GestureTest, FingersCountAndPanVelocity) {
    Stage s;
    auto three = s.add<TapGestureRecognizer>("three");
    three->numberOfTouchesRequired = 3;
    // One finger is too few for a recognizer that wants three. The log is compared only after the
    // three-finger press, so a report from this tap would show there as an extra entry.
    s.finger.down({50, 50});
    s.finger.up({50, 50});
    advanceAndPump(1);
    s.finger.down({50, 50}, 3);
    s.finger.up({50, 50});
    EXPECT_EQ(s.log, (Log{"three ended"}));
    EXPECT_EQ(three->numberOfTouches(), 3u);

    Stage p;
    auto pan = p.add<PanGestureRecognizer>("pan");
    p.finger.down({10, 10});
    advanceAndPump(0.1);
    p.finger.move({15, 10});  // not far enough yet
    EXPECT_TRUE(p.log.empty());
    advanceAndPump(0.1);
    // The velocity comes from the latest step alone: 20 points in 0.1 gives 200. Measured from
    // touch-down it would be 25 points in 0.2, or 125.
    p.finger.move({35, 10});
    EXPECT_NEAR(pan->velocityInView(p.pad.get()).x, 200, 1e-6);
    EXPECT_EQ(pan->velocityInView(p.pad.get()).y, 0);
    advanceAndPump(0.05);
    // A purely vertical step of 30 points in 0.05 gives 600 down and leaves no trace of the
    // earlier sideways speed. The translation still counts from touch-down at (10, 10), including
    // the 5 points moved before the pan began: (35 - 10, 40 - 10) = (25, 30).
    p.finger.move({35, 40});
    EXPECT_EQ(pan->velocityInView(p.pad.get()).x, 0);
    EXPECT_NEAR(pan->velocityInView(p.pad.get()).y, 600, 1e-6);
    EXPECT_EQ(pan->translationInView(p.pad.get()), (Point{25, 30}));
    // Restarts the translation from the current point. The finger lifts at that same point, so the
    // translation is still zero after the pan has ended.
    pan->setTranslation({}, p.pad.get());
    p.finger.up({35, 40});
    EXPECT_EQ(pan->translationInView(p.pad.get()), (Point{0, 0}));
    EXPECT_EQ(p.log, (Log{"pan began", "pan changed", "pan ended"}));
}

// Delegate whose answers a test sets through its fields. By default it accepts touches and refuses
// simultaneous recognition; asked counts the shouldReceiveTouch calls alone.
class Gate : public GestureRecognizerDelegate {
public:
    bool receive = true;
    bool together = false;
    int asked = 0;
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override {
        ++asked;
        return receive;
    }
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return together; }
};

// A view that tells how its touches ended.
class TouchedView : public View {
public:
    explicit TouchedView(Log& events) : events_(events) {}
    void touchesEnded(const std::vector<Touch>&) override { events_.push_back("up"); }
    void touchesCancelled(const std::vector<Touch>&) override { events_.push_back("cancel"); }

private:
    Log& events_;
};

// The tap recognizer sits on the pad and the touched view is a child of it, so both are candidates
// for the same touch. If the tap is recognized, the view hears a cancel instead of an end. If the
// delegate refuses the touch, the recognizer stays silent and the view gets its normal end.
TEST_F(GestureTest, RecognizedGesturesCancelTheViewsTouchesAndARefusedTouchReachesIt) {
    for (bool refuse : {false, true}) {
        Stage s;
        Log events;
        auto touched = std::make_shared<TouchedView>(events);
        touched->setFrame({20, 20, 60, 40});
        s.pad->addSubview(touched);
        auto tap = s.add<TapGestureRecognizer>("tap");
        auto gate = std::make_shared<Gate>();
        gate->receive = !refuse;
        tap->delegate = gate;
        s.finger.down({30, 30});
        EXPECT_EQ(gate->asked, 1);  // at touch-down
        s.finger.up({30, 30});
        Log recognized = refuse ? Log{} : Log{"tap ended"};
        Log heard = refuse ? Log{"up"} : Log{"cancel"};
        EXPECT_EQ(s.log, recognized) << refuse;
        EXPECT_EQ(events, heard) << refuse;
    }
}

// A control's action is a single tap: the single-tap recognizer of the view around it
// does not hear the press, a double tap's does.
TEST_F(GestureTest, AButtonTakesASingleTapFromTheRecognizersAroundIt) {
    for (int taps : {1, 2}) {
        Stage s;
        Log events;
        s.addButton(events);
        auto tap = s.add<TapGestureRecognizer>("tap");
        tap->numberOfTapsRequired = taps;
        // The clock doesn't move between the presses, so with two taps the second falls inside the
        // double-tap interval.
        for (int i = 0; i < taps; ++i) {
            s.finger.down({30, 30});
            s.finger.up({30, 30});
        }
        advanceAndPump(1);
        // With one tap the button acts and the recognizer logs nothing. With two, just the
        // recognizer's report is checked, and what the button hears is left open.
        if (taps == 1) {
            EXPECT_EQ(events, Log{"up"});
            EXPECT_EQ(s.log, Log{});
        } else {
            EXPECT_EQ(s.log, Log{"tap ended"});
        }
    }
}

// A tap whose action switches itself and a pan beside it off (a side menu closing on
// a tap): the pan, still undecided, hears no more, and the next press is a new one
// that reaches the button under it.
TEST_F(GestureTest, ATapThatSwitchesOffItsNeighboursLeavesTheNextPressFree) {
    Stage s;
    Log events;
    s.addButton(events);
    auto gate = std::make_shared<Gate>();
    gate->together = true;
    auto tap = s.add<TapGestureRecognizer>("tap");
    tap->delegate = gate;
    auto pan = s.add<PanGestureRecognizer>("pan");
    pan->delegate = gate;
    // Runs while the tap is still being reported, after the logging target that add() attached
    // first. Capturing by reference also keeps the tap from owning itself through its own action.
    tap->addTarget([&](GestureRecognizer&) {
        tap->enabled = false;
        pan->enabled = false;
    });
    // This point lies outside the button, which spans 20 to 80 across and 20 to 60 down. The later
    // press at (30, 30) lies inside it.
    s.finger.down({150, 150});
    s.finger.up({150, 150});
    EXPECT_EQ(s.log, Log{"tap ended"});
    advanceAndPump(1);
    s.finger.down({30, 30});
    s.finger.up({30, 30});
    EXPECT_EQ(events, Log{"up"});
    EXPECT_EQ(s.log, Log{"tap ended"});
}

TEST_F(GestureTest, RecognitionTogetherOnlyWhenTheDelegateAllows) {
    for (bool together : {false, true}) {
        Stage s;
        auto pan = s.add<PanGestureRecognizer>("pan");
        auto swipe = s.add<SwipeGestureRecognizer>("swipe");
        auto gate = std::make_shared<Gate>();
        gate->together = together;
        // The pan has no delegate, so consent from the swipe's side is enough for both to be
        // recognized.
        swipe->delegate = gate;
        s.finger.down({10, 100});
        advanceAndPump(0.05);
        s.finger.move({30, 100});
        advanceAndPump(0.05);
        // The pan began on the first move, so the swipe now needs leave to join it. When refused
        // it logs nothing at all, and the pan runs on to its end either way.
        s.finger.move({90, 100});
        s.finger.up({90, 100});
        Log expected = together ? Log{"pan began", "pan changed", "swipe ended", "pan ended"}
                                : Log{"pan began", "pan changed", "pan ended"};
        EXPECT_EQ(s.log, expected) << together;
    }
}

TEST_F(GestureTest, PinchComesWholeFromThePointer) {
    Stage s;
    auto pinch = s.add<PinchGestureRecognizer>("pinch");
    s.finger.pinchBegan({50, 50});
    s.finger.pinchChanged(1.2);
    advanceAndPump(0.1);
    // The velocity is the change of scale over time: (1.5 - 1.2) / 0.1 = 3. Scales count from the
    // start of the pinch and are not multiplied together, so the final one is 1.5.
    s.finger.pinchChanged(1.5);
    EXPECT_NEAR(pinch->velocity(), 3, 1e-9);
    s.finger.pinchEnded();
    EXPECT_EQ(pinch->scale(), 1.5);
    EXPECT_EQ(s.log, (Log{"pinch began", "pinch changed", "pinch ended"}));
    // A plain touch is no pinch and leaves other recognizers be.
    auto tap = s.add<TapGestureRecognizer>("tap");
    s.log.clear();
    s.finger.down({50, 50});
    s.finger.up({50, 50});
    EXPECT_EQ(s.log, (Log{"tap ended"}));
}

TEST_F(GestureTest, AnimationsSetFinalValuesAndCompleteOnTheClock) {
    for (bool enabled : {true, false}) {
        Stage s;
        // Records and the enabled switch are reached through static functions and so outlast a
        // pass of the loop. Both are set anew here, or the count of one record below would fail on
        // the second pass.
        Animation::clearRecords();
        Animation::setAnimationsEnabled(enabled);
        auto box = std::make_shared<View>();
        box->setFrame({0, 0, 10, 10});
        s.pad->addSubview(box);
        bool done = false;
        Animation::animateWithDuration(0.3, 0.2, Animation::CurveLinear, [&] {
            box->setFrame({0, 100, 10, 10});
            box->alpha = 0;
        }, [&](bool finished) { done = finished; });
        // The view takes its final values at once, whether or not animations are enabled. Only the
        // completion waits: 0.3 of duration and 0.2 of delay end at 0.5, so it's still pending at
        // 0.49. With animations disabled it has already run when the call returns.
        EXPECT_EQ(box->frame(), (Rect{0, 100, 10, 10}));
        EXPECT_EQ(done, !enabled);
        advanceAndPump(0.49);
        EXPECT_EQ(done, !enabled);
        advanceAndPump(0.01);
        EXPECT_TRUE(done);
        ASSERT_EQ(Animation::records().size(), 1u);
        const AnimationRecord& record = Animation::records().front();
        EXPECT_EQ(record.duration, 0.3);
        EXPECT_EQ(record.options, Animation::CurveLinear);
        // Two properties of one view make a single motion, which holds the state before and after
        // the block.
        ASSERT_EQ(record.motions.size(), 1u);
        EXPECT_EQ(record.motions[0].view.lock(), box);
        EXPECT_EQ(record.motions[0].from.frame.y(), 0);
        EXPECT_EQ(record.motions[0].to.alpha, 0);
    }
}

}  // namespace
}  // namespace tovik::kit::ui
