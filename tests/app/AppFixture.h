#pragma once

#include "app/TovikAppDelegate.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ButtonAlert.h"
#include "signin/AccountManager.h"
#include "support/ManualClockTest.h"
#include "support/StoredAccount.h"

#include <memory>
#include <string>

namespace tovik::test {

// The application over the accessor's hub, on the manual clock, with the stored
// account "Me" active and the user bob and the channel "News Room" listed.
class AppFixture : public ManualClockTest {
public:
    explicit AppFixture(std::shared_ptr<User> listedBob = User::initWithName(std::string("bob")))
        : bob(std::move(listedBob)) {}
    void SetUp() override {
        ManualClockTest::SetUp();
        kit::Clock::useManualTime(1'700'000'000);
        activateStoredAccount(std::make_shared<AccountEntry>("Me", "pw", "", false));
        news->setFullName(std::string("News Room"));
        hub->getContactList()->add(bob);
        hub->getContactList()->add(news);
    }
    // The name of the hub's active contact; empty for none.
    std::string active() const {
        const auto contact = hub->activeContact();
        return contact ? contact->name().value_or("") : "";
    }
    // The dialog shown last, if it is one.
    static std::shared_ptr<kit::ui::AlertView> shownDialog() {
        const auto alerts = kit::ui::ButtonAlert::visibleAlerts();
        return alerts.empty() ? nullptr : std::dynamic_pointer_cast<kit::ui::AlertView>(alerts.back());
    }

    const std::shared_ptr<TovikClient>& hub = Tovik::getClient();
    TovikAppDelegate& app = TovikAppDelegate::sharedInstance();
    std::shared_ptr<User> bob;
    std::shared_ptr<Channel> news = Channel::initWithName(std::string("news"));
};

}  // namespace tovik::test
