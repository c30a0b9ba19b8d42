#include <fmt/format.h>

#include <limits>

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

namespace tovik {

using kit::ui::Label;
using kit::ui::ViewController;

namespace {

constexpr int kIgnoreInvitations = 1;
constexpr int kIgnoreRequests = 2;
constexpr int kIgnoreMessages = 3;

kit::Size badgeTextSize(const std::string& text) {
    return SystemHelper::sizeWithFont(text, kit::Font::boldSystemFont(11),
                                      {60, std::numeric_limits<double>::max()});
}

// Puts the label on the screen's navigation bar: to the front when it is there already.
void putOnNavigationBar(ViewController& controller, const std::shared_ptr<Label>& label) {
    auto navigation = controller.navigationController();
    if (navigation == nullptr) return;
    const auto& bar = navigation->navigationBar();
    if (label->superview() == bar) {
        bar->bringSubviewToFront(label);
    } else {
        bar->addSubview(label);
    }
}

// Pending messages of users and channels, invitations and requests as switched on.
int64_t pendingCount(int ignoreType) {
    const auto& client = Tovik::getClient();
    int64_t count = 0;
    if (ignoreType != kIgnoreMessages) {
        auto contacts = client->getContactList();
        count += contacts->getPendingMessagesCountWithType(ContactTypeUser) +
                 contacts->getPendingMessagesCountWithType(ContactTypeChannel);
    }
    if (ignoreType != kIgnoreInvitations && TovikConfig::get()->allowIncomingChannels())
        count += client->channelInviteCount();
    if (ignoreType != kIgnoreRequests && TovikConfig::get()->allowIncomingContacts())
        count += Tovik::getContactRequestCount();
    return count;
}

void showCount(ViewController& controller, const std::shared_ptr<Label>& label, int64_t count) {
    if (count <= 0) {
        label->removeFromSuperview();
        return;
    }
    putOnNavigationBar(controller, label);
    SystemHelper::setupPendingCounter(controller, label, SystemHelper::stringCountForBadge(count));
}

}  // namespace

kit::Color SystemHelper::badgeColor() { return kit::Color::rgb255(215, 0, 21); }

std::shared_ptr<Label> SystemHelper::createBadgeLabel() {
    auto label = std::make_shared<Label>();
    label->clipsToBounds = true;
    label->cornerRadius = 8;
    label->hidden = false;
    label->backgroundColor = badgeColor();
    label->textColor = kit::Color::whiteColor();
    label->font = kit::Font::boldSystemFont(11);
    label->textAlignment = kit::ui::TextAlignment::Center;
    return label;
}

void SystemHelper::showPendingCount(ViewController& controller, const std::shared_ptr<Label>& label) {
    showPendingCount(controller, label, nullptr);
}

void SystemHelper::showPendingCount(ViewController& controller, const std::shared_ptr<Label>& label,
                                    const Contact* ignoreContact) {
    if (label == nullptr) return;
    if (!Tovik::getClient()->signedIn()) {
        label->removeFromSuperview();
        return;
    }
    int64_t count = pendingCount(0);
    if (ignoreContact != nullptr) {
        int64_t own = ignoreContact->getPendingMessagesCount();
        count = count < own ? 0 : count - own;
    }
    showCount(controller, label, count);
}

void SystemHelper::showPendingCountWithIgnoreType(ViewController& controller, const std::shared_ptr<Label>& label,
                                                  int ignoreType) {
    if (label == nullptr) return;
    if (!Tovik::getClient()->signedIn()) {
        label->removeFromSuperview();
        return;
    }
    showCount(controller, label, pendingCount(ignoreType));
}

void SystemHelper::setupPendingCounter(ViewController& controller, const std::shared_ptr<Label>& label,
                                       const std::string& text) {
    if (label == nullptr) return;
    kit::Size size = badgeTextSize(text);
    label->setFrame({33, 3, size.width + 8, 16});
    label->text = text;
    label->accessibilityLabel = localize("x_total_pending", "%count%", text);
    putOnNavigationBar(controller, label);
}

void SystemHelper::showContactPendingCount(ViewController& controller, const std::shared_ptr<Label>& label,
                                           const Contact* contact) {
    if (label == nullptr) return;
    if (!Tovik::getClient()->signedIn() || contact == nullptr) {
        label->removeFromSuperview();
        return;
    }
    int64_t count = contact->getPendingMessagesCount();
    if (count <= 0) {
        label->removeFromSuperview();
        return;
    }
    putOnNavigationBar(controller, label);
    setupContactPendingCounter(controller, label, stringCountForBadge(count), *contact);
}

void SystemHelper::setupContactPendingCounter(ViewController& controller, const std::shared_ptr<Label>& label,
                                              const std::string& text, const Contact& contact) {
    if (label == nullptr) return;
    kit::Size size = badgeTextSize(text);
    double width = size.width + 7;
    label->setFrame({kit::Screen::bounds().width() - 5 - width, 3, width, 14});
    label->text = text;
    label->accessibilityLabel =
        text::replace(localize("x_messages_pending_for_contact", "%count%", text), "%contact%", contact.displayName());
    putOnNavigationBar(controller, label);
}

std::string SystemHelper::stringCountForBadge(int64_t count) {
    if (count <= 1000) return fmt::format("{}", count);
    return fmt::format("{}K+", count / 1000);
}

}  // namespace tovik
