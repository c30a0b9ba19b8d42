#pragma once

#include <memory>
#include <string>

#include "history/HistoryEvents.h"
#include "hub/events/Event.h"
#include "kit/ui/ViewController.h"
#include "media/LocationHelper.h"
#include "ui/common/ToastView.h"
#include "ui/talk/TalkViewDelegate.h"

namespace tovik {

class Channel;
class Contact;

// The base of the main screens: it hears the hub's events while it shows, owns its
// toast, sends the user's location to a contact and starts phone verification.
//
// Sending a location: the application's busy indicator shows (a tap on it ends the
// attempt), the location helper is asked for a fix for up to kLocationTimeoutSeconds
// (the last fix serves when it is still usable), the fix is reverse geocoded and
// goes out as a location message, or, to a contact whose client cannot show one, as
// a text alert with the address and a map link. The result comes back as a toast on
// this screen, also when it has been left meanwhile.
//
// Main thread only; the hub's results come on its client queue and only post their
// toast to the main queue.
class TovikViewController : public kit::ui::ViewController,
                            public EventListener,
                            public GeoLocationDelegate,
                            public HistoryLocationEventsDelegate,
                            public HistoryCallAlertEventsDelegate,
                            public TalkViewDelegate {
public:
    static constexpr double kLocationTimeoutSeconds = 20;

    // Why a location was not sent.
    enum SendLocationFailure { kFailedGeneric = 0, kFailedPermission = 1, kFailedServicesOff = 2 };

    ~TovikViewController() override;

    // Every event is ignored here; the screens pass theirs on.
    void onEvent(const std::shared_ptr<const Event>& event) override;

    // Starts sending the location to the contact, listening for positions after the
    // delay in whole seconds.
    void sendLocation(const std::shared_ptr<Contact>& contact, unsigned delay);
    // The fix and its address are known: sends it to the contact (nullptr: gone).
    void sendLocation(const std::shared_ptr<Contact>& contact, double latitude, double longitude,
                      const std::optional<std::string>& reverseGeocodedLocation, double accuracy);
    // A tap on the busy indicator: the attempt ends without a toast.
    void onHudButtonPressed();
    bool isSendingLocation() const { return sendLocation_; }

    void onLocationUpdate(LocationHelper& helper, const std::shared_ptr<const GeoLocation>& location) override;
    void locationServicesHaveBeenEnabled(LocationHelper& helper) override;
    void locationServicesHaveBeenDisabled(LocationHelper& helper) override;
    void onSendLocationSucceeded(const std::shared_ptr<HistoryLocationEvents>& events) override;
    void onSendLocationFailed(const std::shared_ptr<HistoryLocationEvents>& events) override;
    void onSendAlertSucceeded(const std::shared_ptr<HistoryCallAlertEvents>& events, int32_t recipients,
                              bool location) override;
    void onSendAlertFailed(const std::shared_ptr<HistoryCallAlertEvents>& events, bool noRecipient,
                           bool location) override;

    // A talk screen this screen opened asks to go: popped, animated.
    void talkViewController(TalkViewController& screen) override;

    // Phone verification for the number, and for a channel that asks for it.
    void verifyPhoneNumber(const std::string& phone);
    void verifyPhoneNumberForChannel(const std::shared_ptr<Channel>& channel);

    const std::shared_ptr<ToastView>& toastView() const { return toastView_; }
    // From viewWillAppear to viewDidDisappear.
    bool visible() const { return visible_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void showSendLocationSuccessToast();
    void showSendLocationFailedToast(int reason);

private:
    std::shared_ptr<TovikViewController> self();
    // The failure reason of a refused or switched-off location service.
    static int permissionFailure();
    void stopListening();

    std::shared_ptr<ToastView> toastView_;
    std::shared_ptr<HistoryLocationEvents> locationEvents_;
    std::shared_ptr<HistoryCallAlertEvents> callAlertEvents_;
    bool visible_ = false;
    std::string sendLocationContactId_;
    bool sendLocation_ = false;
};

}  // namespace tovik
