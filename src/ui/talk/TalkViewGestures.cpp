// The talk screen's gestures: horizontal swipes through the ring of recent contacts
// in the contact display, vertical swipes at the top that open and close the
// moderator panels, and a short press below an open panel that closes it. Main thread.
#include <algorithm>

#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

// The controller keeps the recognizers, and the recognizers keep their handlers. The handlers
// therefore hold the controller weakly: a strong pointer would close a cycle and neither side
// would be freed.
void TalkViewController::setUpGestures() {
    std::weak_ptr<TalkViewController> weakSelf = self();
    auto& screen = *view();
    // Each entry pairs the address of a member with a direction, so the loop can store the
    // recognizer it builds. shouldReceiveTouch later tells the recognizers apart by these members,
    // so each one must end up in its own.
    const std::pair<std::shared_ptr<kit::ui::SwipeGestureRecognizer>*, unsigned> swipes[] = {
        {&swipeRight_, kit::ui::SwipeGestureRecognizer::Right},
        {&swipeLeft_, kit::ui::SwipeGestureRecognizer::Left},
        {&swipeUp_, kit::ui::SwipeGestureRecognizer::Up},
        {&swipeDown_, kit::ui::SwipeGestureRecognizer::Down},
    };
    for (const auto& [slot, direction] : swipes) {
        auto swipe = std::make_shared<kit::ui::SwipeGestureRecognizer>();
        swipe->direction = direction;
        swipe->delegate = std::static_pointer_cast<kit::ui::GestureRecognizerDelegate>(self());
        // The direction is copied by an init capture because, before C++20, a structured binding
        // can't be named in a plain capture.
        swipe->addTarget([weakSelf, direction = direction](kit::ui::GestureRecognizer&) {
            const auto talk = weakSelf.lock();
            if (!talk) return;
            switch (direction) {
                case kit::ui::SwipeGestureRecognizer::Right: talk->gestureSwipeRight(); break;
                case kit::ui::SwipeGestureRecognizer::Left: talk->gestureSwipeLeft(); break;
                case kit::ui::SwipeGestureRecognizer::Up: talk->gestureSwipeUp(); break;
                default: talk->gestureSwipeDown(); break;
            }
        });
        screen.addGestureRecognizer(swipe);
        *slot = swipe;
    }
    longPress_ = std::make_shared<kit::ui::LongPressGestureRecognizer>();
    longPress_->minimumPressDuration = kLongPressSeconds;
    longPress_->delegate = std::static_pointer_cast<kit::ui::GestureRecognizerDelegate>(self());
    longPress_->addTarget([weakSelf](kit::ui::GestureRecognizer& recognizer) {
        if (auto talk = weakSelf.lock()) talk->handleLongPress(recognizer);
    });
    screen.addGestureRecognizer(longPress_);

    auto& alert = *layout_->buttonAlert;
    alert.addTarget(
        [weakSelf] {
            if (auto talk = weakSelf.lock()) talk->onButtonCallAlert();
        },
        kit::ui::ControlEvent::TouchUpInside);
    alertLongPress_ = std::make_shared<kit::ui::LongPressGestureRecognizer>();
    // This recognizer gets no delegate. shouldReceiveTouch returns false for a recognizer it
    // doesn't know, so with the controller as its delegate it would need a branch there.
    alertLongPress_->addTarget([weakSelf](kit::ui::GestureRecognizer& recognizer) {
        if (auto talk = weakSelf.lock()) talk->onButtonCallAlertLongPress(recognizer);
    });
    alert.addGestureRecognizer(alertLongPress_);
}

// Decides by the height of the touch in the screen's view which recognizer may see it, so the
// gestures don't compete with the controls outside their bands.
bool TalkViewController::shouldReceiveTouch(kit::ui::GestureRecognizer& recognizer, const kit::ui::Touch& touch) {
    const double y = view()->locationOfTouch(touch).y;
    if (&recognizer == swipeLeft_.get() || &recognizer == swipeRight_.get()) {
        // The touch must lie inside the band of the contact display, edges excluded, and the ring
        // needs at least two contacts, as otherwise there is nothing to move to.
        return y > kSwipeBandTop && y < rectIgnoreDisplay_.height() + kSwipeBandTop && tovikUsers_.size() > 1;
    }
    if (&recognizer == longPress_.get()) {
        // Only a press below the rows of an open panel counts.
        const auto& l = *layout_;
        // The height of the open panel is added to this top to find its lower edge. With a top of
        // 90 and a panel 200 high, a press at 291 counts and one at 290 doesn't.
        const double top = l.viewTransparent->frame().y() - kPanelMargin;
        if (l.viewModeratorSelections->visible()) return y > l.viewModeratorSelections->frame().height() + top;
        if (l.viewModeratorTools->visible()) return y > l.viewModeratorTools->frame().height() + top;
        return false;
    }
    if (&recognizer == swipeUp_.get() || &recognizer == swipeDown_.get()) {
        // Whether a panel is open isn't checked here; gestureSwipeUp and gestureSwipeDown do that
        // themselves.
        return y > 0 && y < kVerticalSwipeBandBottom;
    }
    return false;
}

// ---- The ring ------------------------------------------------------------------------------

void TalkViewController::loadRecents() {
    // The ring is rebuilt from nothing, so positions in it don't last. Code that needs the place
    // of a contact asks getContactIndex each time.
    tovikUsers_.clear();
    const auto list = Tovik::getClient()->getContactList();
    const double now = kit::Clock::now();
    for (const auto& entry : Recents::getRecents()) {
        const auto& candidate = entry.contact;
        if (!candidate || !Recents::isAvailable(entry)) continue;
        if (list && list->getTrendingChannel(candidate->name().value_or(""))) continue;
        // Only users have to be online to stay in the ring; a channel that is offline remains
        // reachable by swiping.
        if (std::dynamic_pointer_cast<User>(candidate) && !candidate->isOnline()) continue;
        // An entry stays up to and including its age limit. With a date of 1000 and a limit of 500
        // it is still kept at 1500 and dropped right after.
        if (entry.date + Recents::maxRecentsAge < now) continue;
        tovikUsers_.push_back(candidate);
    }
    // The original contact belongs to the ring even if the filters above removed it. The lookup
    // prevents a second entry, and adding it before the sort puts it in its proper place.
    if (originalContact_ && getContactIndex(originalContact_) < 0) tovikUsers_.push_back(originalContact_);
    const auto order = Contact::getCbNameSort();
    std::stable_sort(tovikUsers_.begin(), tovikUsers_.end(), order.less());
}

// Compares name and type rather than pointers, so another object for the same contact is found,
// while a user and a channel with the same name stay distinct. Returns -1 for null or for a
// contact outside the ring.
int TalkViewController::getContactIndex(const std::shared_ptr<Contact>& wanted) const {
    if (!wanted) return -1;
    for (size_t i = 0; i < tovikUsers_.size(); ++i) {
        const auto& entry = tovikUsers_[i];
        if (entry->name() == wanted->name() && entry->cType() == wanted->cType()) return static_cast<int>(i);
    }
    return -1;
}

// Ignored while a voice intro plays or when the shown contact isn't in the ring. Panels are hidden
// and the kurated user is disconnected at once, but the contact changes only in swipeFinish, after
// the slide.
void TalkViewController::gestureSwipeLeft() {
    if (getContactIndex(contact()) < 0 || isVoiceIntroPlaying_ || tovikUsers_.empty()) return;
    showModeratorToolsAndForceHidden(true);
    showUntrustedMenuAndForceHidden(true);
    disconnectFromKuratedUser();
    animateLabelL();
}

void TalkViewController::gestureSwipeRight() {
    if (getContactIndex(contact()) < 0 || isVoiceIntroPlaying_ || tovikUsers_.empty()) return;
    showModeratorToolsAndForceHidden(true);
    showUntrustedMenuAndForceHidden(true);
    disconnectFromKuratedUser();
    animateLabelR();
}

void TalkViewController::slideDisplay(double fromX, double toX) {
    auto& display = *layout_->viewNew;
    const kit::Rect start{fromX, display.frame().y(), display.frame().width(), display.frame().height()};
    // The start position is set outside the animation, so the display jumps there, and only the
    // move to the new x is animated. Height, width and y are carried over from the current frame.
    display.setFrame(start);
    std::weak_ptr<TalkViewController> weakSelf = self();
    kit::ui::Animation::animateWithDuration(kSlideSeconds, [weakSelf, toX] {
        if (auto talk = weakSelf.lock()) {
            auto& moving = *talk->layout_->viewNew;
            const kit::Rect frame = moving.frame();
            moving.setFrame({toX, frame.y(), frame.width(), frame.height()});
        }
    });
}

void TalkViewController::animateLabelL() {
    // Puts the display back in its home frame first. slideDisplay keeps y and size from the
    // current frame, so a leftover from an earlier change would otherwise travel along.
    layout_->viewNew->setFrame(rectDisplayView_);
    slideDisplay(rectDisplayView_.x(), kOffScreenLeft);
    std::weak_ptr<TalkViewController> weakSelf = self();
    // The delay equals the duration of the slide, so the contact is exchanged when the old one has
    // left the screen.
    kit::DispatchQueue::main()->after(kSlideSeconds, [weakSelf] {
        if (auto talk = weakSelf.lock()) talk->swipeLeftFinish();
    });
}

void TalkViewController::animateLabelR() {
    layout_->viewNew->setFrame(rectDisplayView_);
    slideDisplay(rectDisplayView_.x(), kOffScreenRight);
    std::weak_ptr<TalkViewController> weakSelf = self();
    kit::DispatchQueue::main()->after(kSlideSeconds, [weakSelf] {
        if (auto talk = weakSelf.lock()) talk->swipeRightFinish();
    });
}

void TalkViewController::swipeLeftFinish() { swipeFinish(1); }

void TalkViewController::swipeRightFinish() { swipeFinish(-1); }

void TalkViewController::swipeFinish(int step) {
    std::lock_guard lock(contactSync_);
    // The ring may have changed since the gesture: the contact is looked up again.
    const int i = getContactIndex(contact());
    const int n = static_cast<int>(tovikUsers_.size());
    // The lookup gives -1 for a contact that has left the ring. A step forward turns this into
    // target 0, but a step back would give -2, which is no index, so it ends here.
    if (n == 0 || (step < 0 && i < 0)) return;
    // The ring wraps at both ends. With four contacts, a step forward from 3 leads to 0 and from 1
    // to 2; a step back from 0 leads to 3 and from 2 to 1.
    const int target = step > 0 ? (i + 1 >= n ? 0 : i + 1) : (i == 0 ? n - 1 : i - 1);
    switchContact(tovikUsers_[static_cast<size_t>(target)]);
    getUsers();
    // A press of the power button was meant for the previous contact, so it is cleared before
    // setRightNavButton runs for the new one.
    powerButtonPressed_ = false;
    layout_->buttonTools->hidden = true;
    refreshSoloAndActiveContact();
    onMessageStateChanged();
    setRightNavButton();
    // The display comes back only after the refreshes above, so it slides in with the new
    // contact's details.
    if (step > 0) {
        animateLabelBackL();
    } else {
        animateLabelBackR();
    }
    const auto shown = contact();
    if (shown) setDefaultViewDetails(shown->cType() != ContactTypeUser);
    if (shown && kit::ScreenReader::isRunning()) {
        kit::ScreenReader::post(kit::ScreenReader::Notice::Announcement, shown->displayName());
    }
}

// The new contact comes in from the side opposite to the one the old one left by.
void TalkViewController::animateLabelBackL() { slideDisplay(kOffScreenRight, rectDisplayView_.x()); }

void TalkViewController::animateLabelBackR() { slideDisplay(kOffScreenLeft, rectDisplayView_.x()); }

void TalkViewController::refreshSoloAndActiveContact() {
    TLOG_DEBUG("[TS]->refreshSoloAndActiveContact -> updateContact");
    updateContact();
    const auto shown = contact();
    Tovik::getClient()->setActiveContact(shown);
    // The argument forces the menu to be hidden. It is false only for tool menus 2 and 3; with 0
    // or 1 the menu is hidden.
    showUntrustedMenuAndForceHidden(toolMenu_ != 2 && toolMenu_ != 3);
    setProfilePicture(shown);
    lastChannelUser_.clear();
}

// ---- Moderator panels ----------------------------------------------------------------------

void TalkViewController::gestureSwipeUp() {
    const auto& l = *layout_;
    if (!l.viewModeratorSelections->visible() && !l.viewModeratorTools->visible()) return;
    if (talkType_ == kTalkChannel) {
        onButtonModeratorTools();
    } else {
        onButtonModSelections();
    }
}

void TalkViewController::gestureSwipeDown() {
    const auto& l = *layout_;
    if (l.viewModeratorSelections->visible() || l.viewModeratorTools->visible()) return;
    if (talkType_ == kTalkChannel) {
        onButtonModeratorTools();
    } else {
        onButtonModSelections();
    }
}

void TalkViewController::handleLongPress(kit::ui::GestureRecognizer& recognizer) {
    // Reacting to the start of the press alone keeps its later states from closing a second panel.
    // One press hides at most one, the tools before the selections.
    if (recognizer.state() != kit::ui::GestureRecognizer::State::Began) return;
    if (layout_->viewModeratorTools->visible()) {
        showModeratorToolsAndForceHidden(true);
    } else if (layout_->viewModeratorSelections->visible()) {
        showUntrustedMenuAndForceHidden(true);
    }
}

}  // namespace tovik
