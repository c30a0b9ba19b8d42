#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Crosslink.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/ContainerElement.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "ui/channels/ChannelMeshTableViewCell.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"

namespace tovik {
namespace {

std::string text(const std::string& key) { return SystemHelper::localize(key); }

test::UiHarness::Setup edition(bool enterprise) {
    test::UiHarness::Setup setup;
    setup.network = true;
    setup.enterprise = enterprise;
    return setup;
}

// The channels tab in its navigation stack, with ann signed in on the test network
// (or not) and the channels the test puts into her list.
class ChannelListFixture : public testing::Test {
protected:
    explicit ChannelListFixture(bool enterprise = false) : ui(edition(enterprise)), enterprise_(enterprise) {}

    // The stored test account is a consumer one: the edition is set again after it.
    void signIn() {
        ASSERT_TRUE(ui.signIn("ann", "pw"));
        // The server's list (stamp 1) replaces the held one: it must have come before
        // the test puts its channels in.
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return Tovik::getContactList()->getTimeStamp() == 1;
        }));
        Version::setMesh(enterprise_);
    }
    std::shared_ptr<Channel> addChannel(const std::string& name, int status = ContactStatusOffline) {
        auto channel = std::make_shared<Channel>();
        channel->setName(name);
        channel->setStatus(status);
        Tovik::getContactList()->add(channel);
        return channel;
    }
    void invite(int count) {
        for (int i = 0; i < count; ++i)
            Tovik::getContactList()->addIncomingChannelInvite(ChannelInvitation::initWithChannel(
                "club" + std::to_string(i), std::string("bob"), std::nullopt, std::string("ann"), 0));
    }
    void show() {
        navigation = SafeNavigationController::initWithRootViewController(screen);
        ui.setRootViewController(navigation);
        settle();
    }
    // Until no rebuild runs or waits and their finishing steps have run.
    void settle() {
        ui.pump();
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return screen->tableInit() && screen->contactListQueueEntries() == 0;
        }));
        ui.pump();
    }
    std::vector<std::string> titles() {
        std::vector<std::string> shown;
        auto& table = *screen->myTableView();
        for (int64_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = table.cellForRowAtIndexPath({0, row});
            if (auto channel = std::dynamic_pointer_cast<ContactTableViewCellBase>(cell)) {
                shown.push_back(channel->labelTitleText->text);
            } else if (auto invitation = std::dynamic_pointer_cast<ContactRequestTableViewCell>(cell)) {
                shown.push_back("invitation " + invitation->labelTitleText->text);
            }
        }
        return shown;
    }
    template <class Cell>
    std::shared_ptr<Cell> cellAt(int64_t row) {
        return std::dynamic_pointer_cast<Cell>(screen->myTableView()->cellForRowAtIndexPath({0, row}));
    }
    // A message of the channel being heard, seven seconds in, from the speaker.
    void hear(const std::shared_ptr<Channel>& channel, const std::string& speaker) {
        auto message = MessageInContext::initWithClient(Tovik::getClient(), 1);
        message->setContact(channel);
        message->setAuthor(ChannelUser::initWithName(speaker, 0));
        message->setPlayStartTime(kit::Clock::nowSinceReferenceDate() - 7);
        Tovik::getClient()->getMessageManager()->setInContext(message);
    }

    test::UiHarness ui;
    const bool enterprise_;
    std::shared_ptr<ChannelViewController> screen = std::make_shared<ChannelViewController>();
    std::shared_ptr<SafeNavigationController> navigation;
};

}  // namespace
}  // namespace tovik
