/*
 * Gives the screens derived from it a toast, talk screens, phone verification and the sending of a
 * location. A location attempt runs from sendLocation() with a delay, through a position and an
 * address lookup, to sendLocation() with coordinates, and its result is told in a toast.
 * sendLocation_ is true while an attempt runs, and sendLocationContactId_ is emptied once a
 * position is taken. The delayed start, the timeout and the address answer all check the flag, so
 * clearing it ends the attempt.
 */
#include "ui/common/TovikViewController.h"

#include <any>
#include <typeinfo>

#include "app/TovikAppDelegate.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/ProgressHud.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "signin/PhoneNumberVerification.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

TovikViewController::~TovikViewController() {
    // Both objects are null if the view never loaded. The delegate is replaced by an empty one
    // because self() cannot be used here: shared_from_this() throws once the last owner is gone.
    if (locationEvents_) locationEvents_->setDelegate({});
    if (callAlertEvents_) callAlertEvents_->setDelegate({});
}

std::shared_ptr<TovikViewController> TovikViewController::self() {
    return std::static_pointer_cast<TovikViewController>(shared_from_this());
}

void TovikViewController::viewDidLoad() {
    kit::ui::ViewController::viewDidLoad();
    toastView_ = ToastView::initWithFrame();
    locationEvents_ = std::make_shared<HistoryLocationEvents>();
    callAlertEvents_ = std::make_shared<HistoryCallAlertEvents>();
    // Set here and not in a constructor, since self() needs a shared pointer that already owns the
    // screen.
    locationEvents_->setDelegate(self());
    callAlertEvents_->setDelegate(self());
}

void TovikViewController::viewWillAppear(bool animated) {
    kit::ui::ViewController::viewWillAppear(animated);
    visible_ = true;
    // Events are heard from here until viewDidDisappear(), so also during the transitions in and
    // out.
    Tovik::getClient()->addListener(self());
}

void TovikViewController::viewWillDisappear(bool animated) {
    kit::ui::ViewController::viewWillDisappear(animated);
    // The busy display belongs to the application, not to this screen, and would stay over the
    // next one. A location attempt is not ended by this.
    TovikAppDelegate::sharedInstance().showBusyHud(false, "");
    if (toastView_) toastView_->hideToastMessage();
}

void TovikViewController::viewDidDisappear(bool animated) {
    kit::ui::ViewController::viewDidDisappear(animated);
    Tovik::getClient()->removeListener(self());
    visible_ = false;
}

void TovikViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (!event || event->type() != EVENT_SELECT_CONTACT) return;
    const auto selected = std::dynamic_pointer_cast<const ObjectEvent>(event);
    const auto object = selected ? selected->object() : std::any();
    // The pointer form of any_cast gives null instead of throwing, both for an empty value and for
    // another type. The type has to match exactly: a pointer to a class derived from Contact would
    // not be found.
    if (const auto* contact = std::any_cast<std::shared_ptr<Contact>>(&object)) openTalkScreen(*contact);
}

void TovikViewController::openTalkScreen(const std::shared_ptr<Contact>& contact) {
    if (SystemHelper::isTalkScreenVisible(shared_from_this())) return;
    const auto navigation = navigationController();
    if (!navigation) return;
    // Screens of this kind are the base of the stack; anything of another kind above goes.
    if (const auto top = navigation->topViewController()) {
        const kit::ui::ViewController& shown = *top;
        // Compares the exact classes of the two objects, so a screen that merely shares this base
        // counts as another kind. A talk screen on top goes as well, and the new one then opens
        // from the root.
        if (typeid(shown) != typeid(*this)) navigation->popToRootViewControllerAnimated(false);
    }
    // The top is read again because the pop may have changed it.
    if (std::dynamic_pointer_cast<TalkViewController>(navigation->topViewController())) return;
    auto talk = TalkViewController::initWithContact(contact);
    talk->setDelegate(std::static_pointer_cast<TalkViewDelegate>(self()));
    // The talk screen's back button carries no text.
    title.clear();
    pushFast(*navigation, talk, false);
}

void TovikViewController::talkToContact(const std::shared_ptr<Contact>& contact) { talkToContact(contact, true); }

// Unlike openTalkScreen() this leaves the stack and the title as they are and pushes on top of
// whatever is shown.
void TovikViewController::talkToContact(const std::shared_ptr<Contact>& contact, bool animated) {
    const auto navigation = navigationController();
    if (!navigation) return;
    auto talk = TalkViewController::initWithContact(contact);
    talk->setDelegate(std::static_pointer_cast<TalkViewDelegate>(self()));
    pushFast(*navigation, talk, animated);
}

void TovikViewController::talkViewController(TalkViewController&) {
    if (const auto navigation = navigationController()) popFast(*navigation, true);
}

// ---- Send location ----------------------------------------------------------------

void TovikViewController::sendLocation(const std::shared_ptr<Contact>& contact, unsigned delay) {
    if (!contact) return;
    sendLocation_ = true;
    // Only the id is kept; the contact is looked up again when the address arrives, as the list
    // may have changed by then.
    sendLocationContactId_ = contact->getId();
    auto hud = TovikAppDelegate::sharedInstance().showBusyHud(true, SystemHelper::localize("send_location_acquiring_signal"));
    std::weak_ptr<TovikViewController> weakSelf = self();
    if (hud) {
        auto tap = std::make_shared<kit::ui::TapGestureRecognizer>();
        // A weak pointer, because the busy display can outlive this screen.
        tap->addTarget([weakSelf](kit::ui::GestureRecognizer&) {
            if (auto screen = weakSelf.lock()) screen->onHudButtonPressed();
        });
        hud->addGestureRecognizer(tap);
    }
    // With a delay of 3 the busy display shows at once, and three seconds later this method runs
    // again with 0 and starts listening. The timeout counts from that second run. A tap in between
    // clears sendLocation_, and the second run does not happen.
    if (delay > 0) {
        // Nothing listens for positions meanwhile.
        kit::DispatchQueue::main()->after(delay, [weakSelf, contact] {
            auto screen = weakSelf.lock();
            if (screen && screen->sendLocation_) screen->sendLocation(contact, 0);
        });
        return;
    }
    const auto& helper = LocationHelper::get();
    // Joins the helper before asking it for anything, so that neither its answer nor a first
    // position can come too early for this screen.
    helper->addDelegate(self());
    // When the request returns true, tracking is not started here but in
    // locationServicesHaveBeenEnabled().
    if (!helper->requestWhenInUseAuthorization()) {
        TLOG_INFO("[QVC] Request start location tracking");
        helper->startTracking();
    }
    // If the attempt is still open when the time is up, the helper's last position is used if it
    // is usable, and otherwise the attempt fails. An attempt that was sent, failed or was
    // cancelled has cleared the flag and is left alone.
    kit::DispatchQueue::main()->after(kLocationTimeoutSeconds, [weakSelf] {
        auto screen = weakSelf.lock();
        if (!screen || !screen->sendLocation_) return;
        const auto& locations = LocationHelper::get();
        auto last = locations->lastLocation();
        if (last && LocationHelper::isLocationUsable(*last)) {
            screen->onLocationUpdate(*locations, last);
            return;
        }
        screen->sendLocation_ = false;
        screen->stopListening();
        screen->showSendLocationFailedToast(kFailedGeneric);
    });
}

void TovikViewController::onLocationUpdate(LocationHelper& helper, const std::shared_ptr<const GeoLocation>& location) {
    if (!sendLocation_ || !location) return;
    // The timeout can lead here while the address lookup is still open. The failure toast clears
    // sendLocation_, so an address that comes later sends nothing.
    if (sendLocationContactId_.empty()) {
        // A fix of this attempt was taken already and its address is not known yet.
        showSendLocationFailedToast(kFailedGeneric);
        return;
    }
    // One position is enough for an attempt, and emptying the id marks it as taken.
    stopListening();
    const std::string contactId = sendLocationContactId_;
    sendLocationContactId_.clear();
    std::weak_ptr<TovikViewController> weakSelf = self();
    // Copied, since the answer may come after the helper's own location object has changed or
    // gone.
    const GeoLocation fix = *location;
    helper.reverseGeocodeGeoLocation(fix, [weakSelf, contactId, fix](const std::optional<std::string>& address,
                                                                     const std::optional<std::string>&) {
        auto screen = weakSelf.lock();
        if (!screen) return;
        auto contact = Tovik::getClient()->getContactList()->findById(contactId);
        screen->sendLocation(contact, fix.latitude, fix.longitude, address, fix.accuracy);
    });
}

void TovikViewController::sendLocation(const std::shared_ptr<Contact>& contact, double latitude, double longitude,
                                       const std::optional<std::string>& reverseGeocodedLocation, double accuracy) {
    if (!sendLocation_) return;
    // Cleared before anything is sent, so an attempt sends at most once. A call from elsewhere
    // without an open attempt returns above.
    sendLocation_ = false;
    // The contact may have left the list during the address lookup.
    if (!contact) {
        showSendLocationFailedToast(kFailedGeneric);
        return;
    }
    const auto& hub = Tovik::getClient();
    if (contact->supportsSendLocation()) {
        hub->sendLocation(contact, latitude, longitude, reverseGeocodedLocation.value_or(""), accuracy,
                          locationEvents_);
        return;
    }
    // A contact that cannot receive a location gets an alert with a map link, led by the address
    // or, when there is none, by a default label.
    const std::string link = SystemHelper::generateGoogleMapsURLFromCoordinateWithLatitude(latitude, longitude);
    const std::string label = reverseGeocodedLocation && !reverseGeocodedLocation->empty()
                                  ? *reverseGeocodedLocation
                                  : SystemHelper::localize("send_location_default");
    std::string text = label + " " + link;
    // Counted in UTF-16 units. With a limit of 100, a label of 45 and a link of 60 make 106 with
    // the space, so the link goes alone; a text of exactly 100 is kept whole.
    if (text::utf16Length(text) > Constants::maxAlertLength()) text = link;
    hub->sendUserAlert(contact, text, callAlertEvents_, true);
}

void TovikViewController::locationServicesHaveBeenEnabled(LocationHelper& helper) {
    // When tracking starts, the attempt goes on and the next position reaches onLocationUpdate().
    if (helper.startTracking()) return;
    stopListening();
    showSendLocationFailedToast(permissionFailure());
}

void TovikViewController::locationServicesHaveBeenDisabled(LocationHelper&) {
    stopListening();
    showSendLocationFailedToast(permissionFailure());
}

int TovikViewController::permissionFailure() {
    // Tells a refusal for this application from location services being off altogether, as each
    // has its own toast.
    return LocationHelper::get()->locationServicesEnabled() ? kFailedPermission : kFailedServicesOff;
}

void TovikViewController::onHudButtonPressed() {
    // Clearing the flag stops a delayed start, the timeout and a late address alike. The user
    // ended the attempt, so no toast follows.
    sendLocation_ = false;
    stopListening();
    TovikAppDelegate::sharedInstance().showBusyHud(false, "");
}

void TovikViewController::stopListening() { LocationHelper::get()->removeDelegate(self()); }

void TovikViewController::onSendLocationSucceeded(const std::shared_ptr<HistoryLocationEvents>&) {
    showSendLocationSuccessToast();
}

void TovikViewController::onSendLocationFailed(const std::shared_ptr<HistoryLocationEvents>&) {
    showSendLocationFailedToast(kFailedGeneric);
}

void TovikViewController::onSendAlertSucceeded(const std::shared_ptr<HistoryCallAlertEvents>&, int32_t,
                                               bool location) {
    // Alerts that carry no location report here too and get no toast.
    if (location) showSendLocationSuccessToast();
}

void TovikViewController::onSendAlertFailed(const std::shared_ptr<HistoryCallAlertEvents>&, bool, bool location) {
    if (location) showSendLocationFailedToast(kFailedGeneric);
}

// The results may come on the hub's client queue: the toasts go to the main queue.
void TovikViewController::showSendLocationSuccessToast() {
    // Posted even when already on the main queue, so the toast comes after the current call has
    // returned. The weak pointer drops it if the screen has gone meanwhile.
    std::weak_ptr<TovikViewController> weakSelf = self();
    kit::DispatchQueue::main()->async([weakSelf] {
        auto screen = weakSelf.lock();
        if (!screen) return;
        TovikAppDelegate::sharedInstance().showBusyHud(false, "");
        if (screen->toastView_) screen->toastView_->showToast(SystemHelper::localize("toast_location_sent"), screen);
    });
}

void TovikViewController::showSendLocationFailedToast(int reason) {
    std::weak_ptr<TovikViewController> weakSelf = self();
    kit::DispatchQueue::main()->async([weakSelf, reason] {
        auto screen = weakSelf.lock();
        if (!screen) return;
        // Ends the attempt on the main queue, for the failures that left the flag set.
        screen->sendLocation_ = false;
        TovikAppDelegate::sharedInstance().showBusyHud(false, "");
        // A reason other than the two named ones gets the general text.
        const char* key = reason == kFailedServicesOff  ? "toast_location_failed_disabled"
                          : reason == kFailedPermission ? "toast_location_failed_permission"
                                                        : "toast_location_failed";
        if (screen->toastView_) screen->toastView_->showToast(SystemHelper::localize(key), screen);
    });
}

// ---- Phone verification ----------------------------------------------------------------

void TovikViewController::verifyPhoneNumber(const std::string& phone) {
    PhoneNumberVerification::instance()->verify(phone, shared_from_this());
}

void TovikViewController::verifyPhoneNumberForChannel(const std::shared_ptr<Channel>& channel) {
    // A requirement of 0 means the channel asks for no verification, so none is started.
    if (!channel || channel->phoneVerificationRequirement() == 0) return;
    PhoneNumberVerification::instance()->verifyForChannel(channel, shared_from_this());
}

}  // namespace tovik
