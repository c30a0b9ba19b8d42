#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {

class MessageComposeViewController;

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewControllerDidFinish(MessageComposeViewController& controller,
                                                       MessageComposeResult result) = 0;
};

// The system's text-message form: "message_send" puts the message in the
// kit::ui::Outbox (sending nothing), "message_cancel" drops it; a message the outbox
// cannot take fails. It answers its delegate and leaves dismissing to it. Whether
// texts can be sent at all is the device's fact (kit::Device). Main thread only.
class MessageComposeViewController : public ViewController {
public:
    static bool canSendText();

    void setRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }
    void setBody(std::string body) { body_ = std::move(body); }
    void setSubject(std::string subject) { subject_ = std::move(subject); }
    const std::vector<std::string>& recipients() const { return recipients_; }
    const std::string& body() const { return body_; }
    const std::string& subject() const { return subject_; }

    std::weak_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate;

protected:
    void loadView() override;

private:
    void finish(MessageComposeResult result);

    std::vector<std::string> recipients_;
    std::string body_;
    std::string subject_;
    bool finished_ = false;
};

}  // namespace tovik::kit::ui
