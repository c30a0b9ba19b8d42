#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {

class MailComposeViewController;

enum class MailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    // The error is empty unless the result is Failed.
    virtual void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result,
                                                const std::string& error) = 0;
};

// The system's e-mail form. It shows what the screen filled in; "mail_send" puts
// the message in the kit::ui::Outbox (sending nothing), "mail_save" puts it with
// the drafts, "mail_cancel" drops it; a message the outbox cannot take fails. It
// answers its delegate and leaves dismissing to it. Whether mail can be sent at
// all is the device's fact (kit::Device; no mail account: off). Main thread only.
class MailComposeViewController : public ViewController {
public:
    struct Attachment {
        std::vector<uint8_t> data;
        std::string mimeType;
        std::string fileName;
    };

    static bool canSendMail();

    void setSubject(std::string subject) { subject_ = std::move(subject); }
    void setToRecipients(std::vector<std::string> recipients) { to_ = std::move(recipients); }
    void setCcRecipients(std::vector<std::string> recipients) { cc_ = std::move(recipients); }
    void setMessageBody(std::string body, bool isHTML) {
        body_ = std::move(body);
        html_ = isHTML;
    }
    void addAttachmentData(std::vector<uint8_t> data, std::string mimeType, std::string fileName);

    const std::string& subject() const { return subject_; }
    const std::vector<std::string>& toRecipients() const { return to_; }
    const std::vector<std::string>& ccRecipients() const { return cc_; }
    const std::string& messageBody() const { return body_; }
    bool isHTML() const { return html_; }
    const std::vector<Attachment>& attachments() const { return attachments_; }

    std::weak_ptr<MailComposeViewControllerDelegate> mailComposeDelegate;

protected:
    void loadView() override;

private:
    void finish(MailComposeResult result);

    std::string subject_;
    std::vector<std::string> to_;
    std::vector<std::string> cc_;
    std::string body_;
    bool html_ = false;
    std::vector<Attachment> attachments_;
    bool finished_ = false;
};

}  // namespace tovik::kit::ui
