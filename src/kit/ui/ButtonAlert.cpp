/*
 * Shows an alert in a window of its own and takes it down again. showInWindow builds the face from
 * the titles and subclass hooks, and a tap runs through tapButtonAtIndex to the clicked notice and
 * then the dismissal. The shared window list keeps a shown alert alive, so the dismissal has to
 * take its window out of that list before the alert can go.
 */
#include "kit/ui/ButtonAlert.h"

#include <algorithm>
#include <cassert>

#include <nlohmann/json.hpp>

#include "kit/runloop/RunLoop.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/ShownNotices.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {

namespace {
// The windows of the shown alerts: they keep the alerts alive while shown.
std::vector<std::shared_ptr<Window>>& alertWindows() {
    static std::vector<std::shared_ptr<Window>> windows;
    return windows;
}
}  // namespace

int ButtonAlert::addButtonWithTitle(std::string buttonTitle) {
    buttons_.push_back(std::move(buttonTitle));
    // The new button's index, which is also what the tap and dismissal notices carry: the first
    // button added gets 0.
    return numberOfButtons() - 1;
}

std::string ButtonAlert::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<size_t>(index)] : std::string();
}

void ButtonAlert::showInWindow() {
    assert(RunLoop::isMainThread());
    // window_ stays set until a dismissal has finished, so a show during an animated dismissal
    // does nothing either.
    if (window_.lock() != nullptr) return;
    auto window = std::make_shared<Window>();
    window->windowLevel = Window::kLevelAlert;
    setFrame(window->bounds());
    std::vector<AlertFace::Choice> choices;
    // The alert holds the face, whose buttons hold these closures; a strong pointer here would
    // close a cycle. The alert itself must already be owned by a shared_ptr.
    std::weak_ptr<ButtonAlert> weakSelf = std::static_pointer_cast<ButtonAlert>(shared_from_this());
    for (int i = 0; i < numberOfButtons(); ++i) {
        choices.push_back({buttons_[static_cast<size_t>(i)], lookOfButton(i), [weakSelf, i] {
                               if (auto self = weakSelf.lock()) self->tapButtonAtIndex(i);
                           }});
    }
    // Titles, message and fields are read now; a button added later does not appear in this face.
    face_ = AlertFace::make(title, faceMessage(), faceFields(), choices, isSheet());
    face_->setFrame(bounds());
    addSubview(face_);
    window->addSubview(shared_from_this());
    window->makeKeyAndVisible();
    alertWindows().push_back(window);
    // Kept weakly, as the window already owns the alert as its subview.
    window_ = window;
    dismissing_ = false;
    NotificationCenter::defaultCenter().post(
        kAlertShownNotice, nlohmann::json{{"title", title}, {"message", faceMessage()}, {"buttons", buttons_}});
}

AlertFace::Choice::Look ButtonAlert::lookOfButton(int index) const {
    return index == cancelButtonIndex ? AlertFace::Choice::Look::Cancel : AlertFace::Choice::Look::Default;
}

std::shared_ptr<Button> ButtonAlert::buttonAtIndex(int index) const {
    // Checked against the face's buttons rather than the titles, since a title added after the
    // show has no button.
    if (!isVisible() || face_ == nullptr || index < 0 || index >= static_cast<int>(face_->buttons().size()))
        return nullptr;
    return face_->buttons()[static_cast<size_t>(index)];
}

void ButtonAlert::tapButtonAtIndex(int index) {
    if (!isVisible() || index < 0 || index >= numberOfButtons()) return;
    // The listener may drop the last outside reference to the alert; this one lasts until the
    // dismissal has been started.
    auto keep = shared_from_this();
    tellClicked(index);
    dismissWithClickedButtonIndex(index, true);
}

void ButtonAlert::dismissWithClickedButtonIndex(int index, bool animated) {
    if (!isVisible()) return;
    dismissing_ = true;
    // Focus is given up only if it lies within this alert; a focused view elsewhere keeps it.
    if (auto focused = View::firstResponder(); focused && focused->isDescendantOfView(this))
        focused->resignFirstResponder();
    std::weak_ptr<ButtonAlert> weakSelf = std::static_pointer_cast<ButtonAlert>(shared_from_this());
    // An alert destroyed before this runs is not kept alive by it, and tellDismissed is then not
    // called.
    dismissal_.begin(animated ? kDismissSeconds : 0, [weakSelf, index] {
        auto self = weakSelf.lock();
        if (self == nullptr) return;
        // Taken before the list entry is erased, so the window still exists when it is hidden
        // below. Likewise self keeps the alert alive once its window lets go of it.
        auto window = self->window_.lock();
        self->removeFromSuperview();
        if (self->face_) self->face_->removeFromSuperview();
        self->face_.reset();
        auto& windows = alertWindows();
        windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
        if (window) window->hidden = true;
        self->window_.reset();
        // Told last, with window_ already empty, so a listener that shows the same alert again
        // gets past the check in showInWindow.
        self->tellDismissed(index);
    });
}

std::vector<std::shared_ptr<ButtonAlert>> ButtonAlert::visibleAlerts() {
    std::vector<std::shared_ptr<ButtonAlert>> shown;
    // Windows are appended as alerts are shown, so the result runs from the earliest shown to the
    // latest.
    for (const auto& window : alertWindows()) {
        for (const auto& view : window->subviews()) {
            auto alert = std::dynamic_pointer_cast<ButtonAlert>(view);
            if (alert && alert->isVisible()) shown.push_back(alert);
        }
    }
    return shown;
}

}  // namespace tovik::kit::ui
