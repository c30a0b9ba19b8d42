/*
 * Carries an invitation from its code to its record. fetchCode() gets the code in the background
 * and returns it on the main thread; the present functions put it into a localized text and open
 * an SMS or mail composer over the caller's screen. Once the composer reports back, counts() tells
 * whether its result is an invitation, and record() stores and tracks it. An open composer leaves
 * the default appearance switched on for the caller to undo; if none opens, that is done here and
 * nullptr is returned.
 */
#include "ui/contacts/ContactInvite.h"

#include <optional>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "contacts/ContactInvitation.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "signin/AccountManager.h"

namespace tovik {

namespace {

// An empty string becomes no value, so an account without a name and a missing account look the
// same to the caller of ownUserName().
std::optional<std::string> present(std::string value) {
    if (value.empty()) return std::nullopt;
    return value;
}

std::optional<std::string> ownUserName() {
    const auto account = AccountManager::getActiveAccount();
    return account ? present(account->username()) : std::nullopt;
}

// Over the screen, which stays in place underneath and so keeps its state; nullptr
// when the screen could not present it.
template <class Composer>
std::shared_ptr<Composer> present(kit::ui::ViewController& screen, std::shared_ptr<Composer> composer,
                                  bool animated = true) {
    composer->modalPresentationStyle = kit::ui::ViewController::ModalPresentationStyle::OverFullScreen;
    screen.presentViewController(composer, animated);
    // The link to the presenting screen tells whether the presentation took place, so it is read
    // afterwards. Without it the default appearance that the callers switched on is undone here,
    // because no composer will close later and give the screen an occasion to do it.
    if (composer->presentingViewController()) return composer;
    ThemeSettings::appearanceTovik();
    return nullptr;
}

}  // namespace

void ContactInvite::fetchCode(std::vector<std::string> recipients, std::function<void(const std::string&)> done) {
    fetchCode(std::move(recipients), {}, std::move(done));
}

void ContactInvite::fetchCode(std::vector<std::string> recipients, std::vector<std::shared_ptr<ChannelInvitation>> channels,
                              std::function<void(const std::string&)> done) {
    // Generating the code is kept off the main thread so that the UI goes on working, and the
    // result is posted back, so done may touch views. The job owns its arguments and doesn't
    // depend on the caller's. done also runs when the code is empty.
    kit::DispatchQueue::global()->async(
        [recipients = std::move(recipients), channels = std::move(channels), done = std::move(done)] {
            auto code = Tovik::getClient()->generateInvitation(recipients, channels);
            kit::DispatchQueue::main()->async([done, code = std::move(code)] { done(code); });
        });
}

std::string ContactInvite::message(const std::string& code, bool forSms) {
    return filled(forSms ? kSmsTemplate : kEmailTemplate, code);
}

std::string ContactInvite::filled(const std::string& templateKey, const std::string& code) {
    std::string text = SystemHelper::localize(templateKey);
    // The slash between address and code is added here: base B and code K7 give B/K7. The user
    // name goes in last, so a name that happens to contain %download% isn't replaced in turn.
    text = text::replace(text, "%download%", Constants::generateInviteUrl() + "/" + code);
    return text::replace(text, "%username%", ownUserName());
}

std::string ContactInvite::mailSubject() {
    return SystemHelper::localize("email_invite_subject");
}

std::shared_ptr<kit::ui::MessageComposeViewController> ContactInvite::presentMessageComposer(
    kit::ui::ViewController& screen, const std::vector<std::string>& recipients, const std::string& code,
    const std::weak_ptr<kit::ui::MessageComposeViewControllerDelegate>& delegate) {
    return presentTextComposer(screen, recipients, message(code, true), delegate, true);
}

std::shared_ptr<kit::ui::MessageComposeViewController> ContactInvite::presentTextComposer(
    kit::ui::ViewController& screen, const std::vector<std::string>& recipients, const std::string& body,
    const std::weak_ptr<kit::ui::MessageComposeViewControllerDelegate>& delegate, bool animated) {
    // The appearance is switched before the composer is created. Both ways out with nullptr, the
    // one below and the one in present(), switch it back; a new early return must do so too.
    ThemeSettings::appearanceDefault();
    if (!kit::ui::MessageComposeViewController::canSendText()) {
        ThemeSettings::appearanceTovik();
        return nullptr;
    }
    auto composer = std::make_shared<kit::ui::MessageComposeViewController>();
    composer->messageComposeDelegate = delegate;
    composer->setBody(body);
    composer->setRecipients(recipients);
    return present(screen, std::move(composer), animated);
}

std::shared_ptr<kit::ui::MailComposeViewController> ContactInvite::presentMailComposer(
    kit::ui::ViewController& screen, const std::vector<std::string>& recipients, const std::string& code,
    const std::weak_ptr<kit::ui::MailComposeViewControllerDelegate>& delegate) {
    return presentMailForm(screen, recipients, mailSubject(), message(code, false), delegate, true);
}

std::shared_ptr<kit::ui::MailComposeViewController> ContactInvite::presentMailForm(
    kit::ui::ViewController& screen, const std::vector<std::string>& recipients, const std::string& subject,
    const std::string& body, const std::weak_ptr<kit::ui::MailComposeViewControllerDelegate>& delegate,
    bool animated) {
    // Keeps the same order as presentTextComposer(): switch the appearance, ask whether mail can
    // be sent, and restore the theme if it can't.
    ThemeSettings::appearanceDefault();
    if (!kit::ui::MailComposeViewController::canSendMail()) {
        ThemeSettings::appearanceTovik();
        return nullptr;
    }
    auto composer = std::make_shared<kit::ui::MailComposeViewController>();
    composer->mailComposeDelegate = delegate;
    composer->setSubject(subject);
    composer->setMessageBody(body, false);
    composer->setToRecipients(recipients);
    return present(screen, std::move(composer), animated);
}

bool ContactInvite::counts(kit::ui::MessageComposeResult result) {
    return result == kit::ui::MessageComposeResult::Sent;
}

// A mail saved as a draft counts like a sent one, whereas an SMS must have been sent. Cancelled
// and failed results don't count for either.
bool ContactInvite::counts(kit::ui::MailComposeResult result) {
    return result == kit::ui::MailComposeResult::Sent || result == kit::ui::MailComposeResult::Saved;
}

// With nothing invited, neither an invitation nor an event is produced, so callers may pass a sum
// of 0. Otherwise the number becomes the remaining count of the stored invitation, 1 after a
// single SMS. Without a code there is nothing to store, but the event is still tracked.
void ContactInvite::record(const std::string& code, int invited) {
    if (invited <= 0) return;
    if (!code.empty()) {
        auto invitation = ContactInvitation::initWithCode(code, kit::Clock::nowSinceReferenceDate());
        invitation->setRemaining(invited);
        Tovik::getClient()->addOutgoingContactInvite(invitation);
    }
    auto& analytics = AnalyticsTrackerImpl::get();
    analytics.trackEvent("usage", "user_inv_sent", "", 0);
    analytics.dispatch();
}

}  // namespace tovik
