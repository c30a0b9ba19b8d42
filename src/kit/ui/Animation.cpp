/*
 * Finds out what an animation block changed by comparing two snapshots of the view tree, one taken
 * before the block runs and one after. The differences go into a process-wide list of records,
 * while the views themselves already hold their final values. The completion is then called at
 * once, handed to the main run loop or put on a timer, depending on the switch and the total time.
 */
#include "kit/ui/Animation.h"

#include <cassert>
#include <map>

#include "kit/runloop/RunLoop.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {

namespace {

struct AnimationState {
    bool enabled = true;
    // Grows with each animation until clearRecords() empties it.
    std::vector<AnimationRecord> records;
};
AnimationState& state() {
    static AnimationState s;
    return s;
}

using Snapshot = std::map<std::shared_ptr<View>, AnimatedProperties>;

// The map's keys are shared pointers, so a view that the block removes stays alive until the
// comparison is done.
void snap(const std::shared_ptr<View>& view, Snapshot& into) {
    into[view] = {view->frame(), view->alpha, view->transform, view->hidden};
    for (const auto& subview : view->subviews()) snap(subview, into);
}

Snapshot snapshotOf(const std::shared_ptr<View>& only) {
    Snapshot s;
    if (only != nullptr) {
        snap(only, s);
    } else {
        for (const auto& window : Window::windows()) snap(window, s);
    }
    return s;
}

void run(double duration, double delay, unsigned options, const std::shared_ptr<View>& only,
         const std::function<void()>& animations, Animation::Completion completion) {
    assert(RunLoop::isMainThread());
    Snapshot before = snapshotOf(only);
    // A block may start another animation: the inner record is then stored first, and the inner
    // changes also show up in the outer record.
    if (animations) animations();
    Snapshot after = snapshotOf(only);
    AnimationRecord record{duration, delay, options, {}};
    for (const auto& [view, to] : after) {
        // A motion needs the view in both snapshots, so one that the block adds or removes gets
        // none. A view faded from alpha 1 to 0 gives one motion; an unchanged view gives none.
        auto found = before.find(view);
        if (found != before.end() && !(found->second == to)) record.motions.push_back({view, found->second, to});
    }
    // Stored even with no motions and while animations are off, with delay and duration as the
    // caller gave them.
    state().records.push_back(std::move(record));
    if (!completion) return;
    // Negative times count as zero here: a delay of -1 with a duration of 0.3 completes after 0.3,
    // not earlier.
    double total = std::max(0.0, delay) + std::max(0.0, duration);
    if (!state().enabled) {
        // Runs before the animating call returns, so the caller's state must be ready for it by
        // then.
        completion(true);
    } else if (total <= 0) {
        RunLoop::main()->perform([completion] { completion(true); });
    } else {
        RunLoopTimer::schedule(RunLoop::main(), total, false, [completion] { completion(true); });
    }
}

}  // namespace

void Animation::animateWithDuration(double duration, double delay, unsigned options,
                                    const std::function<void()>& animations, Completion completion) {
    run(duration, delay, options, nullptr, animations, std::move(completion));
}

void Animation::transitionWithView(const std::shared_ptr<View>& view, double duration, unsigned options,
                                   const std::function<void()>& animations, Completion completion) {
    run(duration, 0, options, view, animations, std::move(completion));
}

void Animation::setAnimationsEnabled(bool enabled) { state().enabled = enabled; }
bool Animation::areAnimationsEnabled() { return state().enabled; }
// Refers to the live list: a later animation or clearRecords() can invalidate references to its
// elements.
const std::vector<AnimationRecord>& Animation::records() { return state().records; }
void Animation::clearRecords() { state().records.clear(); }

}  // namespace tovik::kit::ui
