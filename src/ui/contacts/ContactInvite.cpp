#include "ui/contacts/ContactInvite.h"

#include <optional>

#include "app/AnalyticsTrackerImpl.h"
#include "config/Customization.h"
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

std::optional<std::string> present(std::string value) {
    if (value.empty()) return std::nullopt;
    return value;
}

std::optional<std::string> appName() {
    const auto customization = TovikClient::getCustomization();
    return customization ? present(customization->appName()) : std::nullopt;
}

std::optional<std::string> ownUserName() {
    const auto account = AccountManager::getActiveAccount();
    return account ? present(account->username()) : std::nullopt;
}

// Over the screen, which stays in place underneath and so keeps its state; nullptr
// when the screen could not present it.
template <class Composer>
std::shared_ptr<Composer> present(kit::ui::ViewController& screen, std::shared_ptr<Composer> composer) {
    composer->modalPresentationStyle = kit::ui::ViewController::ModalPresentationStyle::OverFullScreen;
    screen.presentViewController(composer, true);
    if (composer->presentingViewController()) return composer;
    ThemeSettings::appearanceTovik();
    return nullptr;
}

}  // namespace

void ContactInvite::fetchCode(std::vector<std::string> recipients, std::function<void(const std::string&)> done) {
    kit::DispatchQueue::global()->async([recipients = std::move(recipients), done = std::move(done)] {
        auto code = Tovik::getClient()->generateInvitation(recipients, {});
        kit::DispatchQueue::main()->async([done, code = std::move(code)] { done(code); });
    });
}

std::string ContactInvite::message(const std::string& code, bool forSms) {
    std::string text = SystemHelper::localize(forSms ? kSmsTemplate : kEmailTemplate);
    text = text::replace(text, "%download%", Constants::generateInviteUrl() + "/" + code);
    text = text::replace(text, "%appname%", appName());
    return text::replace(text, "%username%", ownUserName());
}

std::string ContactInvite::mailSubject() {
    return text::replace(SystemHelper::localize("email_invite_subject"), "%appname%", appName());
}

std::shared_ptr<kit::ui::MessageComposeViewController> ContactInvite::presentMessageComposer(
    kit::ui::ViewController& screen, const std::vector<std::string>& recipients, const std::string& code,
    const std::weak_ptr<kit::ui::MessageComposeViewControllerDelegate>& delegate) {
    ThemeSettings::appearanceDefault();
    if (!kit::ui::MessageComposeViewController::canSendText()) {
        ThemeSettings::appearanceTovik();
        return nullptr;
    }
    auto composer = std::make_shared<kit::ui::MessageComposeViewController>();
    composer->messageComposeDelegate = delegate;
    composer->setBody(message(code, true));
    composer->setRecipients(recipients);
    return present(screen, std::move(composer));
}

std::shared_ptr<kit::ui::MailComposeViewController> ContactInvite::presentMailComposer(
    kit::ui::ViewController& screen, const std::vector<std::string>& recipients, const std::string& code,
    const std::weak_ptr<kit::ui::MailComposeViewControllerDelegate>& delegate) {
    ThemeSettings::appearanceDefault();
    if (!kit::ui::MailComposeViewController::canSendMail()) {
        ThemeSettings::appearanceTovik();
        return nullptr;
    }
    auto composer = std::make_shared<kit::ui::MailComposeViewController>();
    composer->mailComposeDelegate = delegate;
    composer->setSubject(mailSubject());
    composer->setMessageBody(message(code, false), false);
    composer->setToRecipients(recipients);
    return present(screen, std::move(composer));
}

bool ContactInvite::counts(kit::ui::MessageComposeResult result) {
    return result == kit::ui::MessageComposeResult::Sent;
}

bool ContactInvite::counts(kit::ui::MailComposeResult result) {
    return result == kit::ui::MailComposeResult::Sent || result == kit::ui::MailComposeResult::Saved;
}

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
