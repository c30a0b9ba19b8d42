/*
 * Shows the message's recipients and body over two buttons, both of which end in finish(). Sending
 * puts the message in the outbox first, and the delegate then hears the final result.
 */
#include "kit/ui/MessageComposeViewController.h"

#include <fmt/format.h>

#include "kit/device/Device.h"
#include "kit/log/Log.h"
#include "kit/ui/ButtonColumn.h"
#include "kit/ui/Outbox.h"

namespace tovik::kit::ui {

bool MessageComposeViewController::canSendText() { return Device::facts().canSendText; }

void MessageComposeViewController::loadView() {
    auto column = std::make_shared<ButtonColumn>();
    view_ = column;
    // These texts are built once from the fields as they stand, so the setters belong before the
    // view loads; finish() reads the fields anew.
    column->addText(fmt::format("To: {}", fmt::join(recipients_, ", ")), "message_to");
    column->addText(body_, "message_body");
    column->addButton("Send", "message_send", ButtonColumn::onScreen(*this, [](MessageComposeViewController& message) { message.finish(MessageComposeResult::Sent); }));
    column->addButton("Cancel", "message_cancel", ButtonColumn::onScreen(*this, [](MessageComposeViewController& message) { message.finish(MessageComposeResult::Cancelled); }));
}

void MessageComposeViewController::finish(MessageComposeResult result) {
    // The flag is set before the delegate is called and is not cleared again, so one form answers
    // once, even after a failed send.
    if (finished_) return;
    finished_ = true;
    if (result == MessageComposeResult::Sent) {
        std::string error;
        nlohmann::json message{{"to", recipients_}, {"subject", subject_}, {"body", body_}};
        if (!Outbox::put("message", message, false, &error)) {
            TLOG_WARN("[Messages] The outbox did not take a message: {}", error);
            result = MessageComposeResult::Failed;
        }
    }
    if (auto listener = messageComposeDelegate.lock()) listener->messageComposeViewControllerDidFinish(*this, result);
}

}  // namespace tovik::kit::ui
