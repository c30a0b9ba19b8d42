#pragma once

#include <memory>

#include "kit/ui/ViewController.h"

namespace tovik {

class ConversationProfileViewController;

// Told as the screen closes; the opener closes it.
class ConversationProfileViewControllerDelegate {
public:
    virtual ~ConversationProfileViewControllerDelegate() = default;
    virtual void conversationProfileViewController(ConversationProfileViewController& screen, int result) = 0;
};

// The profile of a group conversation; it answers 0 back, 1 talk, 2 the
// conversation was left. Stands in for the full screen: it notes its creation and
// answers its delegate when told to. Main thread only.
class ConversationProfileViewController : public kit::ui::ViewController {
public:
    ConversationProfileViewController();
    void setDelegate(const std::weak_ptr<ConversationProfileViewControllerDelegate>& delegate) { delegate_ = delegate; }
    void answer(int result);

private:
    std::weak_ptr<ConversationProfileViewControllerDelegate> delegate_;
};

}  // namespace tovik
