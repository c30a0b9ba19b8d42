/*
 * Builds the mail form as a column of texts with three buttons, each leading to finish with its
 * own result. finish hands a sent or saved message to the Outbox as JSON and then answers the
 * delegate. The texts are read once, when the view loads, while the message is assembled from the
 * fields at the tap.
 */
#include "kit/ui/MailComposeViewController.h"

#include <fmt/format.h>

#include "kit/device/Device.h"
#include "kit/log/Log.h"
#include "kit/ui/ButtonColumn.h"
#include "kit/ui/Outbox.h"

namespace tovik::kit::ui {

bool MailComposeViewController::canSendMail() { return Device::facts().canSendMail; }

void MailComposeViewController::addAttachmentData(std::vector<uint8_t> data, std::string mimeType,
                                                  std::string fileName) {
    attachments_.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
}

void MailComposeViewController::loadView() {
    auto column = std::make_shared<ButtonColumn>();
    view_ = column;
    column->addText(fmt::format("To: {}", fmt::join(to_, ", ")), "mail_to");
    column->addText(subject_, "mail_subject");
    column->addText(body_, "mail_body");
    column->addButton("Send", "mail_send", ButtonColumn::onScreen(*this, [](MailComposeViewController& mail) { mail.finish(MailComposeResult::Sent); }));
    column->addButton("Save Draft", "mail_save", ButtonColumn::onScreen(*this, [](MailComposeViewController& mail) { mail.finish(MailComposeResult::Saved); }));
    column->addButton("Cancel", "mail_cancel", ButtonColumn::onScreen(*this, [](MailComposeViewController& mail) { mail.finish(MailComposeResult::Cancelled); }));
}

void MailComposeViewController::finish(MailComposeResult result) {
    // One answer a form, however often a button is tapped before it goes.
    if (finished_) return;
    // Set before the outbox and the delegate are called, so a call back into finish returns at the
    // check. It stays set after a failure too.
    finished_ = true;
    std::string error;
    if (result == MailComposeResult::Sent || result == MailComposeResult::Saved) {
        nlohmann::json message{{"to", to_},     {"cc", cc_},     {"subject", subject_},
                               {"body", body_}, {"html", html_}, {"attachments", nlohmann::json::array()}};
        // Only the size of the data goes into the entry: three bytes give "bytes": 3.
        for (const Attachment& attachment : attachments_)
            message["attachments"].push_back(
                {{"fileName", attachment.fileName}, {"mimeType", attachment.mimeType}, {"bytes", attachment.data.size()}});
        // The third argument is true for a draft. A refusal replaces the result before the
        // delegate hears of it.
        if (!Outbox::put("mail", message, result == MailComposeResult::Saved, &error)) {
            TLOG_WARN("[Mail] The outbox did not take a message: {}", error);
            result = MailComposeResult::Failed;
        }
    }
    // Cancelled arrives here without touching the outbox. If the delegate is gone, the answer is
    // dropped but the message stays put.
    if (auto listener = mailComposeDelegate.lock()) listener->mailComposeControllerDidFinish(*this, result, error);
}

}  // namespace tovik::kit::ui
