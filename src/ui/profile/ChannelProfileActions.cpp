// What the channel profile's controls do: adding, connecting with the channel
// password prompt, talking, deleting, reporting, sharing, the QR code, the top
// users, and how the screen closes and tells its opener.
#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/camera/QrCode.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "ui/channels/TopUsersViewController.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/Slydeck.h"
#include "ui/profile/ChannelProfileOptions.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/talk/TalkViewController.h"

#include "audio/PlayerRecorderHelper.h"

namespace tovik {

namespace {
// The wait between sending an entered password and the follow-up connect that finds out whether it
// was refused.
constexpr double kPasswordRetrySeconds = 0.5;
}  // namespace

// The action behind Add and Save. In the edit and create forms it saves, unless the channel is a
// trending one, which is added instead. A channel already in the contact list is not added again:
// the screen closes with ChannelProfileResultAdded. After an add request the spinner takes the
// place of the bar buttons.
void ChannelProfileViewController::channelAction() {
    if (playerRecorder) playerRecorder->stopRecorder();
    if (editMode == kModeEdit || editMode == kModeCreate) {
        if (!trendingChannel) return createUpdateChannel();
    }
    const auto client = Tovik::getClient();
    const std::string name = aChannel()->name().value_or("");
    const auto list = Tovik::getContactList();
    if (list && list->getChannel(name)) return closeWindow(ChannelProfileResultAdded);
    if (aChannel()->isPasswordProtected()) {
        password = editedPassword;
        // Also an empty password goes as its MD5: the server then refuses it.
        client->addChannel(name, StringHelper::md5hex(password));
    } else {
        client->addChannel(name);
    }
    showSpinner();
}

// channelConnected holds the state the user asked for, not the present one. Together with
// powerButtonPressed it lets setDisplayProfileButtons show an indicator until isOnline() agrees.
void ChannelProfileViewController::onPowerButton() {
    if (!Tovik::getClient()->signedIn()) return;
    powerButtonPressed = true;
    channelConnected = !aChannel()->isOnline();
    connectDisconnectChannel(channelConnected);
}

void ChannelProfileViewController::connectDisconnectChannel(bool connect) {
    const auto client = Tovik::getClient();
    const std::string name = aChannel()->name().value_or("");
    isConnected = connect;
    // The bar is redrawn before the client is asked, so the wait shows at once, even if the
    // password prompt comes next.
    setRightButton();
    Tovik::connectDisconnectChannel(name, connect);
    if (!connect) return client->disconnectChannel(name);
    // A password known to be wrong is not sent again; the prompt takes over, and alertFinished
    // goes on from there.
    if (aChannel()->isPasswordInvalid()) return getPasswordForChannel();
    client->connectChannel(name, trendingChannel);
}

// One prompt at a time: while alertPrompt is set, further requests are ignored. alertFinished
// clears it.
void ChannelProfileViewController::getPasswordForChannel() {
    if (alertPrompt) return;
    alertPrompt = AlertPromptView::showChannelPassword(std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()));
}

void ChannelProfileViewController::alertFinished(int buttonIndex, AlertPromptView& prompt) {
    // Clearing the member could free the prompt while the reference to it is still in use, so this
    // copy keeps it alive to the end of the method. The member is cleared first so that a new
    // prompt can open.
    const auto kept = alertPrompt;
    alertPrompt.reset();
    if (buttonIndex != AlertPromptView::kAcceptButtonIndex) {
        // After a cancel the wanted state is set back to the real one, otherwise the bar would go
        // on waiting for a connection nobody asked for.
        channelConnected = aChannel()->isOnline();
        return setRightButton();
    }
    Tovik::getClient()->connectChannel(aChannel()->name().value_or(""), prompt.enteredText(), false);
    const std::weak_ptr<ChannelProfileViewController> weak = self();
    // Half a second later the connection is tried again. If the password is marked invalid by
    // then, connectDisconnectChannel opens a new prompt, so a wrong entry leads back to the
    // question. The weak pointer lets the screen close in the meantime.
    kit::DispatchQueue::main()->after(kPasswordRetrySeconds, [weak] {
        if (auto screen = weak.lock()) screen->connectDisconnectChannel(true);
    });
}

// Opened from the talk screen, the profile hands control back to its opener rather than pushing a
// second talk screen. Otherwise it pushes one, and for the trending list it becomes that screen's
// delegate, so that talkViewController can close both.
void ChannelProfileViewController::talkToChannel() {
    if (fromTalkScreen) {
        Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
        if (const auto opener = delegate_.lock()) opener->channelProfileViewController(*this, ChannelProfileResultTalk);
        delegate_.reset();
        return;
    }
    auto talk = TalkViewController::initWithContact(aChannel());
    if (fromTrendingList) {
        talk->fromTrendingList = true;
        talk->setDelegate(std::static_pointer_cast<TalkViewDelegate>(self()));
    }
    if (const auto navigation = navigationController()) navigation->pushViewController(talk, false);
}

void ChannelProfileViewController::talkViewController(TalkViewController&) {
    const auto navigation = navigationController();
    if (!navigation) return;
    if (fromTrendingList) {
        // Popped without animation, because backToChannelView tells the opener right after it and
        // the profile is to go as well.
        navigation->popViewControllerAnimated(false);
        return backToChannelView(ChannelProfileResultBack);
    }
    navigation->popViewControllerAnimated(true);
}

// ---- Closing ----------------------------------------------------------------------------------

void ChannelProfileViewController::backToChannelView() { backToChannelView(ChannelProfileResultBack); }

// Ends the screen once: the flag stops a second report, the listener goes before the opener is
// told, and the delegate is dropped last because the call needs it.
void ChannelProfileViewController::backToChannelView(int result) {
    if (returningToDelegate) return;
    returningToDelegate = true;
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    if (const auto opener = delegate_.lock()) opener->channelProfileViewController(*this, result);
    delegate_.reset();
}

// Called when an action is done, which does not always close the screen. In the edit form
// everything but a deletion stays here: the details are requested afresh and setRightButton
// replaces the spinner. In the other forms the opener is told if the slide menu button is hidden,
// the channel is trending, or it was reported or deleted; otherwise just setIdle runs.
void ChannelProfileViewController::closeWindow(int result) {
    setIdle();
    if (editMode == kModeEdit) {
        if (result == ChannelProfileResultDeleted) return backToChannelView(result);
        setProfile();
        // Without password protection the typed and remembered passwords are dropped, so that none
        // of them is left for a later save.
        if (!ePasswordProtected) {
            originalPassword.clear();
            password.clear();
            editedPassword.clear();
        }
        channelDetailsReceived = false;
        Tovik::getClient()->getChannelDetails(aChannel());
        return setRightButton();
    }
    if (slideMenuButtonHidden || trendingChannel || result == ChannelProfileResultReported ||
        result == ChannelProfileResultDeleted)
        backToChannelView(result);
}

void ChannelProfileViewController::slideNav() {
    if (const auto& menu = TovikAppDelegate::sharedInstance().menuController()) menu->showLeftController(true);
}

// Unlike backToChannelView, this drops the delegate without telling it a result and has the menu
// controller dismiss the screen. Both share returningToDelegate, so whichever comes first wins.
void ChannelProfileViewController::onBackPressed() {
    if (returningToDelegate) return;
    returningToDelegate = true;
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    if (const auto& menu = TovikAppDelegate::sharedInstance().menuController())
        menu->dismissViewControllerAnimated(true);
    delegate_.reset();
}

// ---- Delete, report -----------------------------------------------------------------------------

void ChannelProfileViewController::onButtonDelete() {
    // Checked again at the press, since the session or the user's role may have changed after the
    // button was made.
    if (!Tovik::getClient()->signedIn() || !isOwnerOrAdmin()) return;
    showAlert(kit::ui::AlertView::make(SystemHelper::localize("title_delete_channel"),
                                       SystemHelper::localize("message_owner_delete_channel"),
                                       std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                                       SystemHelper::localize("button_no"), {SystemHelper::localize("button_yes")}));
}

void ChannelProfileViewController::onButtonFlag() {
    if (!Tovik::getClient()->signedIn()) return;
    // For staff this is the blocked users' list, a screen of its own not built yet.
    if (isStaff() || (editMode != kModeListed && editMode != kModeAdd)) return;
    const std::string name = aChannel()->name().value_or("");
    auto chooser = SelectionViewController::initWithInformation(SystemHelper::localize("report_channel_information"));
    // -1 is no valid index, so no reason is chosen beforehand. The channel name travels as the
    // key.
    chooser->selection = -1;
    chooser->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
    chooser->arraySelections = reportChannelArray;
    chooser->title = SystemHelper::localize("report_channel_title");
    chooser->key = name;
    selectionViewFlagChannel = chooser;
    AnalyticsTrackerImpl::get().trackPageView("/ChannelProfile/" + name + "/ReportChannel");
    if (const auto navigation = navigationController()) navigation->pushViewController(chooser, true);
}

void ChannelProfileViewController::sendReport(int index) {
    const auto& types = ChannelProfileOptions::reportTypes();
    // The index is tested against reportTypes but also picks from reportTitleKeys, so both lists
    // must keep the same length and order. A negative index sends nothing.
    if (index < 0 || static_cast<size_t>(index) >= types.size()) return;
    Tovik::getClient()->reportChannel(aChannel()->name().value_or(""), index,
                                      SystemHelper::localize(ChannelProfileOptions::reportTitleKeys()[index]));
}

// ---- Share, QR code, top users, camera ----------------------------------------------------------

void ChannelProfileViewController::onButtonShare() {
    if (Tovik::getClient()->signedIn()) showShareDialog();
}

void ChannelProfileViewController::showShareDialog() {
    auto share = ShareChannelViewController::initWithChannelName(aChannel()->name().value_or(""),
                                                                 aProfile ? aProfile->path() : "", !showingPicture);
    share->setDelegate(std::static_pointer_cast<ShareChannelViewDelegate>(self()));
    if (const auto navigation = navigationController()) navigation->presentViewController(share, true);
}

void ChannelProfileViewController::shareChannelViewController(ShareChannelViewController& screen, bool) {
    screen.dismissViewControllerAnimated(true);
}

void ChannelProfileViewController::onButtonQrCode() {
    if (showingPicture)
        showQrCode();
    else
        setProfilePicture();
}

// The name is URL-encoded, so a space or a slash in it cannot break the address. Without a channel
// name, or if encoding fails, the base address stands alone.
std::string ChannelProfileViewController::qrCodeText() const {
    const std::string name = aChannel_ && aChannel_->name() ? *aChannel_->name() : "";
    return Constants::channelsBaseUrl() + text::urlEncodeUsingEncoding(name).value_or("");
}

void ChannelProfileViewController::showQrCode() {
    const auto code = kit::QrCode::encodeAbove(qrCodeText(), imageProfilePicture->frame().size, fmViewMenu.height());
    // If no code can be made the picture is shown instead. showingPicture turns false just after a
    // success, so onButtonQrCode's next press leads back to the picture.
    if (!code) return setProfilePicture();
    // A download still under way would put the picture over the code.
    kit::ui::ImageLoading::cancel(*imageProfilePicture);
    imageProfilePicture->image = code;
    showingPicture = false;
}

void ChannelProfileViewController::onButtonTopUsers() {
    if (const auto navigation = navigationController())
        navigation->pushViewController(TopUsersViewController::initWithChannelName(aChannel()->name().value_or("")),
                                       true);
}

void ChannelProfileViewController::onButtonCamera() {
    if (Tovik::getClient()->signedIn()) cameraButtonPressed();
}

}  // namespace tovik
