/*
 * Decides which recognizers of one touch sequence get their gesture. A recognizer asks through
 * request, which grants, refuses or parks it in waiting_. Failures come back through failed, which
 * retries the parked ones in settleWaiters. One grant can therefore cascade: it fails the rivals,
 * and their failures may release a waiter.
 */
#include "kit/ui/GestureArena.h"

#include <algorithm>

namespace tovik::kit::ui {

using State = GestureRecognizer::State;

namespace {
// Ended counts too, so a finished gesture keeps blocking rivals until it is reset.
bool hasGesture(State s) { return s == State::Began || s == State::Changed || s == State::Ended; }
}  // namespace

void GestureArena::add(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
    recognizers_.push_back(recognizer);
    recognizer->joinArena(shared_from_this());
}

bool GestureArena::claimsTouches() const {
    return std::any_of(recognizers_.begin(), recognizers_.end(),
                       [](const auto& r) { return r->cancelsTouchesInView && hasGesture(r->state()); });
}

bool GestureArena::isSettled() const {
    // A recognizer switched off or taken from its view hears no more touches: it can
    // never decide, and must not hold every later press in this arena (the tap
    // whose own action switches a neighbour off would otherwise end all input).
    return std::none_of(recognizers_.begin(), recognizers_.end(), [](const auto& r) {
        const bool undecided =
            r->state() == State::Possible || r->state() == State::Began || r->state() == State::Changed;
        return undecided && r->enabled && r->view() != nullptr;
    });
}

// One delegate's consent is enough; each is asked with its own recognizer first.
bool GestureArena::together(GestureRecognizer& a, GestureRecognizer& b) const {
    auto da = a.delegate.lock(), db = b.delegate.lock();
    return (da && da->shouldRecognizeSimultaneously(a, b)) || (db && db->shouldRecognizeSimultaneously(b, a));
}

void GestureArena::request(GestureRecognizer& recognizer, State wanted) {
    if (recognizer.state() != State::Possible) return;
    // Delegates and actions may drop the last outside references, so both the arena and the
    // recognizer are held until the end.
    auto keep = shared_from_this();
    auto self = recognizer.shared_from_this();
    auto listener = recognizer.delegate.lock();
    if (listener && !listener->gestureRecognizerShouldBegin(recognizer)) {
        recognizer.fail();
        return;
    }
    for (const auto& other : recognizers_) {
        if (other.get() != &recognizer && hasGesture(other->state()) && !together(recognizer, *other)) {
            recognizer.fail();
            return;
        }
    }
    // The first required recognizer that has not failed decides. While it is Possible the request
    // is parked, as with a single tap waiting on a double tap; in another state it can no longer
    // fail, so the request is refused.
    for (const auto& other : recognizers_) {
        if (!recognizer.requiresFailureOf(*other) || other->state() == State::Failed) continue;
        if (other->state() == State::Possible) {
            waiting_.emplace_back(self, wanted);
        } else {
            recognizer.fail();
        }
        return;
    }
    // A leftover entry could be granted a second time after a reset to Possible.
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [&](const auto& w) { return w.first.lock() == self; }),
                   waiting_.end());
    // Entered before the actions run, so a rival that asks during them already meets this gesture.
    recognizer.enter(wanted);
    recognizer.fireActions();
    // A copy, because a failure can release a waiter whose actions change the list. For the same
    // reason each state is read only when its turn comes.
    std::vector<std::shared_ptr<GestureRecognizer>> others = recognizers_;
    for (const auto& other : others) {
        if (other != self && other->state() == State::Possible && !together(recognizer, *other)) other->fail();
    }
}

void GestureArena::failed(GestureRecognizer& recognizer) {
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                  [&](const auto& w) { return w.first.lock().get() == &recognizer; }),
                   waiting_.end());
    settleWaiters();
}

void GestureArena::settleWaiters() {
    // A copy, since both this loop and request edit waiting_.
    auto pending = waiting_;
    for (const auto& [weak, wanted] : pending) {
        auto waiter = weak.lock();
        if (waiter == nullptr || waiter->state() != State::Possible) continue;
        // Only required recognizers in this arena count; one that did not hear the sequence holds
        // nobody back.
        bool clear = std::none_of(recognizers_.begin(), recognizers_.end(), [&](const auto& other) {
            return waiter->requiresFailureOf(*other) && other->state() != State::Failed;
        });
        if (!clear) continue;
        waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                      [&](const auto& w) { return w.first.lock() == waiter; }),
                       waiting_.end());
        // Passes through all the rules again, so a released waiter can still be refused by its
        // delegate or a rival.
        request(*waiter, wanted);
    }
}

}  // namespace tovik::kit::ui
