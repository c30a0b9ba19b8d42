#pragma once

#include <memory>
#include <vector>

#include "kit/ui/GestureRecognizer.h"

namespace tovik::kit::ui {

// The recognizers that hear one touch sequence, and the rules between them: who
// waits for whose failure, who makes whom fail. Lives as long as one of them is
// still undecided (a single tap waiting to see whether a double comes). Main thread only.
class GestureArena : public std::enable_shared_from_this<GestureArena> {
public:
    void add(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& recognizers() const { return recognizers_; }
    // Whether a recognizer has the gesture and keeps touches from the view.
    bool claimsTouches() const;
    // Whether every recognizer is decided.
    bool isSettled() const;

    // A recognizer asks to enter Began or Ended; Failed is told.
    void request(GestureRecognizer& recognizer, GestureRecognizer::State wanted);
    void failed(GestureRecognizer& recognizer);

private:
    bool together(GestureRecognizer& a, GestureRecognizer& b) const;
    void settleWaiters();

    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    // Recognizers that recognized but wait for others to fail, with what they want.
    std::vector<std::pair<std::weak_ptr<GestureRecognizer>, GestureRecognizer::State>> waiting_;
};

}  // namespace tovik::kit::ui
