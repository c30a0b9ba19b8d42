#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/ui/Touch.h"

namespace tovik::kit::ui {

class GestureArena;
class GestureRecognizer;
class View;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    // Asked as the gesture is about to be recognized; false makes it fail.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    // Asked at touch-down; false keeps the touch from this recognizer.
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

// Turns the touches on its view (and the views inside it) into one gesture. Of the
// recognizers that hear a touch sequence, the first that recognizes makes the others
// fail unless a delegate lets both go together; one that must wait for another's
// failure recognizes only once that one has failed. While a recognizer has the
// gesture, the view gets no further touches (they are cancelled). Times come from
// kit::Clock. Main thread only.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    using Action = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer() = default;

    // Runs at recognition (a discrete gesture) or at each step of a continuous one.
    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    State state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool enabled = true;
    bool cancelsTouchesInView = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate;
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // Where the gesture is (its last touch), in the view's coordinates.
    Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return fingers_; }

    // For the touch router.
    void attach(const std::shared_ptr<View>& view) { view_ = view; }
    void joinArena(const std::shared_ptr<GestureArena>& arena) { arena_ = arena; }
    bool requiresFailureOf(const GestureRecognizer& other) const;
    void deliverBegan(const std::vector<Touch>& touches);
    void deliverMoved(const std::vector<Touch>& touches);
    void deliverEnded(const std::vector<Touch>& touches);
    void deliverCancelled();
    // Back to Possible for the next gesture.
    void reset();

protected:
    virtual void touchesBegan(const std::vector<Touch>& touches) = 0;
    virtual void touchesMoved(const std::vector<Touch>&) {}
    virtual void touchesEnded(const std::vector<Touch>& touches) = 0;
    virtual void resetGesture() {}

    // A discrete gesture happened (to Ended), a continuous one began.
    void recognize();
    void begin();
    void change();
    void end();
    void fail();

    Point lastLocation() const { return last_.location; }
    double lastTime() const { return last_.timestamp; }

private:
    friend class GestureArena;
    void enter(State state);
    void fireActions();

    State state_ = State::Possible;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureArena> arena_;
    std::vector<Action> actions_;
    std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;
    Touch last_;
    size_t fingers_ = 0;
};

}  // namespace tovik::kit::ui
