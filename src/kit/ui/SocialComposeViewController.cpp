/*
 * Builds a compose sheet from stored text and links and ends it through finish(), which both
 * buttons reach. A process-wide set of services, together with the device's canShare fact, decides
 * whether the factory gives a sheet at all. Text and links set after loadView() has run go into
 * the post but do not show in the column.
 */
#include "kit/ui/SocialComposeViewController.h"

#include <set>

#include "kit/device/Device.h"
#include "kit/log/Log.h"
#include "kit/ui/ButtonColumn.h"
#include "kit/ui/Outbox.h"

namespace tovik::kit::ui {

namespace {

// Holds only the exceptions, so a service counts as having an account until setAvailable(service,
// false) names it.
std::set<SocialComposeViewController::Service>& withoutAccount() {
    static std::set<SocialComposeViewController::Service> services;
    return services;
}

const char* nameOf(SocialComposeViewController::Service service) {
    return service == SocialComposeViewController::Service::Twitter ? "twitter" : "facebook";
}

}  // namespace

bool SocialComposeViewController::isAvailableForServiceType(Service service) {
    return Device::facts().canShare && withoutAccount().count(service) == 0;
}

void SocialComposeViewController::setAvailable(Service service, bool available) {
    if (available) {
        withoutAccount().erase(service);
    } else {
        withoutAccount().insert(service);
    }
}

std::shared_ptr<SocialComposeViewController> SocialComposeViewController::composeViewControllerForServiceType(
    Service service) {
    if (!isAvailableForServiceType(service)) return nullptr;
    return std::make_shared<SocialComposeViewController>(service);
}

bool SocialComposeViewController::setInitialText(std::string text) {
    text_ = std::move(text);
    return true;
}

bool SocialComposeViewController::addURL(std::string url) {
    urls_.push_back(std::move(url));
    return true;
}

bool SocialComposeViewController::addImage(std::shared_ptr<const Image> image) {
    // Refusing null keeps images_.size(), the number written into the post, a count of real
    // pictures.
    if (image == nullptr) return false;
    images_.push_back(std::move(image));
    return true;
}

void SocialComposeViewController::loadView() {
    auto column = std::make_shared<ButtonColumn>();
    view_ = column;
    column->addText(text_, "post_text");
    for (const std::string& url : urls_) column->addText(url, "post_url");
    column->addButton("Post", "post_send", ButtonColumn::onScreen(*this, [](SocialComposeViewController& sheet) { sheet.finish(Result::Done); }));
    column->addButton("Cancel", "post_cancel", ButtonColumn::onScreen(*this, [](SocialComposeViewController& sheet) { sheet.finish(Result::Cancelled); }));
}

void SocialComposeViewController::finish(Result result) {
    if (finished_) return;
    // Set before the post and the dismissal, so that a second press while the sheet is leaving
    // neither posts again nor runs the completion twice.
    finished_ = true;
    if (result == Result::Done) {
        std::string error;
        // Of the images only their number goes into the post.
        nlohmann::json post{{"service", nameOf(service_)}, {"text", text_}, {"urls", urls_}, {"images", images_.size()}};
        if (!Outbox::put("post", post, false, &error)) {
            TLOG_WARN("[Share] The outbox did not take a post: {}", error);
            result = Result::Cancelled;
        }
    }
    // Copied so that the lambda below needs nothing from the sheet, which may be gone once the
    // dismissal has finished.
    Completion completion = completionHandler;
    dismissViewControllerAnimated(true, [completion, result] {
        if (completion) completion(result);
    });
}

}  // namespace tovik::kit::ui
