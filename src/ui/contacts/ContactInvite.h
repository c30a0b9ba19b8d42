#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"

namespace tovik {

class ChannelInvitation;

// What the three screens that invite people to the service share: the invitation
// code fetched off the main thread, the invitation texts, the filled composers and
// the record of what went out. Main thread only, except where said.
class ContactInvite {
public:
    static constexpr const char* kSmsTemplate = "sms_invite";
    static constexpr const char* kEmailTemplate = "email_invite";
    static constexpr const char* kMissingValue = "?";

    // Asks the invitation endpoint for a code for the recipients on a global queue
    // (the request blocks up to its time-out) and runs done on the main thread with
    // the code, empty when the endpoint failed.
    static void fetchCode(std::vector<std::string> recipients, std::function<void(const std::string& code)> done);
    // The same for an invitation into the channels.
    static void fetchCode(std::vector<std::string> recipients, std::vector<std::shared_ptr<ChannelInvitation>> channels,
                          std::function<void(const std::string& code)> done);

    // The localized template with the download link, the application's name and
    // the account's user name filled in.
    static std::string filled(const std::string& templateKey, const std::string& code);

    // The template with the download link (the invite address, "/" and the code),
    // the application's name and the account's user name filled in.
    static std::string message(const std::string& code, bool forSms);
    static std::string mailSubject();

    // A composer filled with the invitation for the recipients, presented over the
    // screen; nullptr when the device cannot send that kind or the screen cannot
    // present it now.
    static std::shared_ptr<kit::ui::MessageComposeViewController> presentMessageComposer(
        kit::ui::ViewController& screen, const std::vector<std::string>& recipients, const std::string& code,
        const std::weak_ptr<kit::ui::MessageComposeViewControllerDelegate>& delegate);
    static std::shared_ptr<kit::ui::MailComposeViewController> presentMailComposer(
        kit::ui::ViewController& screen, const std::vector<std::string>& recipients, const std::string& code,
        const std::weak_ptr<kit::ui::MailComposeViewControllerDelegate>& delegate);
    // Composers with the texts given.
    static std::shared_ptr<kit::ui::MessageComposeViewController> presentTextComposer(
        kit::ui::ViewController& screen, const std::vector<std::string>& recipients, const std::string& body,
        const std::weak_ptr<kit::ui::MessageComposeViewControllerDelegate>& delegate, bool animated);
    static std::shared_ptr<kit::ui::MailComposeViewController> presentMailForm(
        kit::ui::ViewController& screen, const std::vector<std::string>& recipients, const std::string& subject,
        const std::string& body, const std::weak_ptr<kit::ui::MailComposeViewControllerDelegate>& delegate,
        bool animated);

    // Whether the composer's recipients count as invited: sent or saved do, a
    // cancelled or failed composer does not.
    static bool counts(kit::ui::MessageComposeResult result);
    static bool counts(kit::ui::MailComposeResult result);

    // Records the invitation of `invited` people as the account's outgoing one and
    // reports it. Nothing is recorded for nobody or without a code (nobody could
    // redeem it); the report never carries the code, which admits the invited.
    static void record(const std::string& code, int invited);
};

}  // namespace tovik
