// The invitation screen's sending: the channel password, the invitations through
// the service, the stored ones, and the e-mail and text-message composers.
#include <algorithm>

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ContactList.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "ptt/AddressbookHelper.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/InformationAlert.h"
#include "ui/contacts/ContactInvite.h"
#include "ui/profile/InviteUsersToChannelViewController.h"

namespace tovik {

namespace {

std::string ownUsername() { return Tovik::getClient()->username(); }

// What the invitation endpoint is told of a text-message recipient: the digits of
// a number long enough to be one, anything else as written.
std::string endpointForm(const std::string& recipient) {
    const std::string digits = StringHelper::filterDigits(recipient);
    // The @ test keeps a mail address whole even when it holds enough digits to pass for a number.
    const bool mail = recipient.find('@') != std::string::npos;
    return digits.size() >= InviteUsersToChannelViewController::kEndpointDigits && !mail ? digits : recipient;
}

std::optional<std::vector<std::string>> orNothing(std::optional<std::vector<std::string>> list) {
    // An empty list becomes no list, so later steps need to test just one thing: a value means
    // there is somebody to write to.
    if (list && list->empty()) return std::nullopt;
    return list;
}

}  // namespace

// ---- The channel password ----

std::string InviteUsersToChannelViewController::passwordOnlyHashOrEmpty() const {
    return channel_ ? channel_->passwordOnlyHash().value_or("") : std::string();
}

std::string InviteUsersToChannelViewController::userBoundHash(const std::string& passwordOnlyHash) const {
    // Binds the password hash to this user: for the user "ann" and the hash H it is md5hex(H +
    // "ANN"). The upper-casing makes the spelling of the name irrelevant, but H goes in exactly as
    // given.
    return StringHelper::md5hex(passwordOnlyHash + Utils::toUpperCase(ownUsername()));
}

bool InviteUsersToChannelViewController::verifyPasswordHash() const {
    // Tells whether the password-only hash the channel holds fits its user-bound one. A channel
    // without a password does not pass, since an MD5 in hex is not empty; inviteCurrentContacts
    // tests for that case beforehand.
    return channel_ && userBoundHash(passwordOnlyHashOrEmpty()) == channel_->passwordHash().value_or("");
}

bool InviteUsersToChannelViewController::verifyPassword(const std::string& password) const {
    // The typed text is hashed twice: first to the password-only form, then bound to the user,
    // which is the form passwordHash() is compared in.
    return channel_ && userBoundHash(StringHelper::md5hex(password)) == channel_->passwordHash().value_or("");
}

void InviteUsersToChannelViewController::getChannelPassword() {
    // A set alertPrompt_ means a prompt is still unanswered; alertFinished empties it, and only
    // then can another be shown.
    if (alertPrompt_ || closed_) return;
    alertPrompt_ = AlertPromptView::showChannelPassword(std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()));
}

void InviteUsersToChannelViewController::clickedButtonAtIndex(kit::ui::AlertView& alert, int index) {
    // Compared by pointer, so an information alert or an earlier prompt that shares this delegate
    // is not taken for the current password prompt.
    if (auto* prompt = dynamic_cast<AlertPromptView*>(&alert); prompt && prompt == alertPrompt_.get())
        alertFinished(index, *prompt);
}

void InviteUsersToChannelViewController::didDismissWithButtonIndex(kit::ui::AlertView& alert, int index) {
    // A click has already emptied alertPrompt_, so the dismissal that follows it no longer matches
    // here and the answer is handled once.
    if (auto* prompt = dynamic_cast<AlertPromptView*>(&alert); prompt && prompt->dismissed && prompt == alertPrompt_.get()) {
        alertFinished(index, *prompt);
        return;
    }
    // The message about a missing invitation code: the window closes when the user has dismissed
    // it, not while it is still being read.
    if (closingAlert_ && &alert == closingAlert_.get()) {
        closingAlert_.reset();
        closeWindow();
    }
}

void InviteUsersToChannelViewController::alertFinished(int buttonIndex, AlertPromptView& prompt) {
    const auto keep = alertPrompt_;  // the prompt lives until this answer is done
    alertPrompt_.reset();
    if (buttonIndex == prompt.cancelButtonIndex || !channel_) return;
    const std::string password = prompt.enteredText();
    // An empty entry brings the prompt back after a pause, while a wrong password ends this try
    // with a message and the user has to press invite again.
    if (password.empty()) {
        later(kPromptAgainSeconds, &InviteUsersToChannelViewController::getChannelPassword);
    } else if (verifyPassword(password)) {
        // The client gets the password-only hash, not the typed text. The picked names stay in
        // invitedUsers_ and offlineInvitedUsers_ until processInvitations reads them.
        Tovik::getClient()->setChannelPassword(channel_->name().value_or(""), StringHelper::md5hex(password));
        later(kInviteAfterPasswordSeconds, &InviteUsersToChannelViewController::processInvitations);
    } else {
        alertMessage(SystemHelper::localize("status_invalid_password"));
    }
}

// ---- Inviting ----

void InviteUsersToChannelViewController::inviteCurrentContacts() {
    // busy_ turns away a second press while an earlier round is still being sent.
    if (closed_ || busy_ || !channel_) return;
    {
        std::lock_guard<std::mutex> hold(arrayContactsLock_);
        if (!arrayContacts_.empty()) {
            // Both lists are built anew from the ticks, so pressing invite again after a cancelled
            // password prompt does not enter a name twice.
            invitedUsers_.clear();
            offlineInvitedUsers_.clear();
            // Walks from the last row up, so the names come out in reverse. With A online, B
            // offline and C busy all ticked, invitedUsers_ becomes {C, A} and offlineInvitedUsers_
            // {B}.
            for (auto row = arrayContacts_.rbegin(); row != arrayContacts_.rend(); ++row) {
                if (!row->selected) continue;
                const std::string name = row->contact->name().value_or("");
                const int status = row->contact->status();
                (status == ContactStatusOnline || status == ContactStatusBusy ? invitedUsers_ : offlineInvitedUsers_)
                    .push_back(name);
            }
        }
    }
    bool peoplePicked = false;
    {
        // The contacts' lock was released at the end of the block above; the two locks are taken
        // one after the other, not nested.
        std::lock_guard<std::mutex> hold(phoneContactsLock_);
        for (const auto& section : phoneContacts_)
            peoplePicked = peoplePicked || std::any_of(section.begin(), section.end(),
                                                       [](const AddressBookEntry& person) { return person.selected; });
    }
    if (invitedUsers_.empty() && offlineInvitedUsers_.empty() && !peoplePicked) return;
    // Goes straight on when the channel has no password, or when its invite password is at hand
    // and its hash still fits; otherwise the user is asked and alertFinished carries on from
    // there.
    if (channel_->passwordHash().value_or("").empty() || (channel_->hasInvitePassword() && verifyPasswordHash())) {
        processInvitations();
    } else {
        getChannelPassword();
    }
}

void InviteUsersToChannelViewController::processInvitations() {
    // The wait outlasts this method when a composer is needed: it ends when the invitation code is
    // answered, when the window closes, or when the device turns out unable to send texts.
    showBusy(true);
    // Contacts who are online or busy are invited through the client at once; for the others an
    // outgoing invitation is stored.
    if (!invitedUsers_.empty()) Tovik::getClient()->inviteUsersToChannel(channel_->name().value_or(""), invitedUsers_);
    for (const auto& name : offlineInvitedUsers_) saveInvite(name);
    handleContactsNotInContactList();
}

void InviteUsersToChannelViewController::saveInvite(const std::string& username) {
    // Carries the password-only hash, because the user-bound one has the sender's own name mixed
    // in and would not fit the recipient.
    Tovik::getClient()->addOutgoingChannelInvite(ChannelInvitation::initWithChannel(
        channel_->name().value_or(""), ownUsername(), passwordOnlyHashOrEmpty(), username, kit::Clock::now()));
}

void InviteUsersToChannelViewController::handleContactsNotInContactList() {
    // Both optionals must hold a list before the loop, which appends through them without a check;
    // inviteNewUsers turns the ones left empty back into nothing.
    arrayMailTo_ = std::vector<std::string>{};
    arrayTextTo_ = std::vector<std::string>{};
    std::vector<std::string> users;
    {
        std::lock_guard<std::mutex> hold(phoneContactsLock_);
        for (const auto& section : phoneContacts_) {
            for (const auto& person : section) {
                if (!person.selected) continue;
                // One way per person, in this order: user name, phone number, mail address.
                // Somebody with both a number and an address but no user name gets a text message
                // and no mail.
                const std::string user = person.tovikUserName.value_or("");
                if (!user.empty()) {
                    users.push_back(user);
                } else if (!person.phoneNumber.value_or("").empty()) {
                    arrayTextTo_->push_back(*person.phoneNumber);
                } else if (!person.emailAddress.value_or("").empty()) {
                    arrayMailTo_->push_back(*person.emailAddress);
                }
            }
        }
    }
    // Outside the lock: the hub may answer on this thread.
    for (const auto& user : users) {
        Tovik::getClient()->addContact(user, false);
        saveInvite(user);
    }
    // With nobody left to write to, there is no composer whose end could close the screen, so it
    // closes here.
    if (!arrayTextTo_->empty() || !arrayMailTo_->empty()) {
        inviteNewUsers();
    } else {
        closeWindow();
    }
}

void InviteUsersToChannelViewController::inviteNewUsers() {
    arrayTextTo_ = orNothing(arrayTextTo_);
    arrayMailTo_ = orNothing(arrayMailTo_);
    // Mail goes first. With one address and two numbers picked, the mail composer opens now and
    // mailComposeControllerDidFinish starts the text messages once the mail counts as sent; with
    // numbers alone, sendSms runs at once.
    if (arrayMailTo_) {
        sendEmail();
    } else if (arrayTextTo_) {
        sendSms();
    } else {
        closeWindow();
    }
}

void InviteUsersToChannelViewController::withInvitationCode(
    std::vector<std::string> recipients, void (InviteUsersToChannelViewController::*step)(const std::string& code)) {
    showBusy(true);
    // Names no recipient, since a single code, and so a single message, serves all of them.
    auto invitation = ChannelInvitation::initWithChannel(channel_->name().value_or(""), ownUsername(),
                                                         passwordOnlyHashOrEmpty(), std::nullopt, kit::Clock::now());
    // Held weakly, as the service may answer after the screen is gone; a screen that has closed in
    // the meantime drops the answer as well.
    const std::weak_ptr<InviteUsersToChannelViewController> weak = self();
    ContactInvite::fetchCode(std::move(recipients), {invitation}, [weak, step](const std::string& code) {
        const auto screen = weak.lock();
        if (!screen || screen->closed_) return;
        // Comes before the code is looked at, so the wait also ends when the service gave none.
        screen->showBusy(false);
        if (code.empty()) {
            // The invitations in the application went out already: the screen
            // closes rather than offer a retry that would send them twice.
            screen->alertMessage(SystemHelper::localize("service_busy"));
            // alertMessage has just put the new alert in currentAlertView_; noting it here is what
            // makes didDismissWithButtonIndex close the window.
            screen->closingAlert_ = screen->currentAlertView_;
            return;
        }
        ((*screen).*step)(code);
    });
}

std::string InviteUsersToChannelViewController::getInvitationMessage(const std::string& code, bool forSms) const {
    const std::string name = channel_->name().value_or("");
    // The channel name goes in last, so a name that happens to look like one of the other
    // placeholders is left as it is.
    return text::replace(ContactInvite::filled(forSms ? "sms_channel_invite" : "email_channel_invite", code),
                         "%channel%", name);
}

void InviteUsersToChannelViewController::sendEmail() {
    if (mailComposer_ || !arrayMailTo_) return;
    // No mail means no text message either.
    if (!kit::ui::MailComposeViewController::canSendMail()) return closeWindow();
    // The list is passed as a copy, because presentMail still needs arrayMailTo_ when the code
    // arrives.
    withInvitationCode(*arrayMailTo_, &InviteUsersToChannelViewController::presentMail);
}

void InviteUsersToChannelViewController::presentMail(const std::string& code) {
    // Tested again, since time has passed between sendEmail's own test and the answer with the
    // code.
    if (mailComposer_ || !arrayMailTo_) return;
    std::string subject = ContactInvite::filled("email_channel_invite_subject", code);
    subject = text::replace(subject, "%from%", ownUsername());
    subject = text::replace(subject, "%channel%", channel_->name().value_or(""));
    mailComposer_ = ContactInvite::presentMailForm(
        *this, *arrayMailTo_, subject, getInvitationMessage(code, false),
        std::static_pointer_cast<kit::ui::MailComposeViewControllerDelegate>(self()), true);
    if (!mailComposer_) closeWindow();
}

void InviteUsersToChannelViewController::sendSms() {
    if (smsViewController_ || !arrayTextTo_) return;
    // Unlike a device without mail, this leaves the screen open: only the wait is ended.
    if (!kit::ui::MessageComposeViewController::canSendText()) {
        TLOG_ERROR("This device cannot send text messages");
        showBusy(false);
        return;
    }
    std::vector<std::string> recipients;
    // The service gets the numbers reduced to digits, while presentSms hands the composer the
    // numbers as the address book wrote them.
    for (const auto& recipient : *arrayTextTo_) recipients.push_back(endpointForm(recipient));
    withInvitationCode(std::move(recipients), &InviteUsersToChannelViewController::presentSms);
}

void InviteUsersToChannelViewController::presentSms(const std::string& code) {
    if (smsViewController_ || !arrayTextTo_) return;
    smsViewController_ = ContactInvite::presentTextComposer(
        *this, *arrayTextTo_, getInvitationMessage(code, true),
        std::static_pointer_cast<kit::ui::MessageComposeViewControllerDelegate>(self()), false);
    // Without a composer no result will ever come back to close the screen, so it is closed now.
    if (!smsViewController_) closeWindow();
}

void InviteUsersToChannelViewController::mailComposeControllerDidFinish(kit::ui::MailComposeViewController& controller,
                                                                        kit::ui::MailComposeResult result,
                                                                        const std::string&) {
    // Cut off first, so the composer can report nothing more to this screen while it is being
    // dismissed.
    controller.mailComposeDelegate.reset();
    // Keeps the composer that `controller` refers to alive to the end of this method; the member
    // is emptied so that another try can present a new one.
    const auto keep = mailComposer_;
    mailComposer_.reset();
    ThemeSettings::appearanceTovik();
    if (!ContactInvite::counts(result)) {
        // Cancelled or failed: the screen stays for another try.
        dismissViewControllerAnimated(true);
        return;
    }
    dismissViewControllerAnimated(false);
    // inviteNewUsers left a value here only if numbers were picked, so its presence alone decides
    // whether texts follow or the screen closes.
    if (arrayTextTo_) {
        later(kTextAfterMailSeconds, &InviteUsersToChannelViewController::sendSms);
    } else {
        later(kCloseAfterMailSeconds, &InviteUsersToChannelViewController::closeWindow);
    }
}

void InviteUsersToChannelViewController::messageComposeViewControllerDidFinish(
    kit::ui::MessageComposeViewController& controller, kit::ui::MessageComposeResult result) {
    // Same order as for mail: delegate cut, composer kept alive, member emptied. Texts are the
    // last step, so a message that counts as sent leads only to closing.
    controller.messageComposeDelegate.reset();
    const auto keep = smsViewController_;
    smsViewController_.reset();
    ThemeSettings::appearanceTovik();
    if (!ContactInvite::counts(result)) {
        dismissViewControllerAnimated(true);
        return;
    }
    dismissViewControllerAnimated(false);
    later(kCloseAfterTextSeconds, &InviteUsersToChannelViewController::closeWindow);
}

}  // namespace tovik
