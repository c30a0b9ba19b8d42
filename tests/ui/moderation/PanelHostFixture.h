#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/ViewController.h"
#include "support/SignedInHub.h"

namespace tovik::test {

// A screen that holds one moderation panel over its whole view, as the talk screen
// does, with the hub marked signed in and the channel "news" (online, owned by
// olga) in the contact list.
class PanelHostFixture : public ::testing::Test {
protected:
    explicit PanelHostFixture(UiHarness::Setup setup = {}) : ui(setup) {}

    void SetUp() override {
        hub = Tovik::getClient();
        if (!ui.network()) {
            ASSERT_TRUE(markSignedIn(*hub));
        }
        news = Channel::initWithName("news");
        news->setStatus(ContactStatusOnline);
        news->setOwner("olga");
        host = std::make_shared<kit::ui::ViewController>();
        ui.setRootViewController(host);
        ui.pump();
    }
    void addToList() { ASSERT_TRUE(hub->getContactList()->add(news)); }

    // The panel over the host's view.
    void hold(const std::shared_ptr<kit::ui::View>& panel) {
        panel->setFrame(host->view()->bounds());
        host->view()->addSubview(panel);
        ui.pump();
    }
    // The users online in the channel, by name and role bits.
    void online(const std::vector<std::pair<std::string, int>>& users) {
        std::vector<std::shared_ptr<ChannelUser>> made;
        for (const auto& [name, role] : users) made.push_back(ChannelUser::initWithName(name, role));
        news->setOnlineUserList(&made);
        news->setConnectedListValid(true);
    }
    void spoke(const std::string& author, const std::string& vid = "") {
        news->setLastAuthor(author, std::nullopt, std::nullopt, 0, nullptr);
        news->setLastActiveVid(vid.empty() ? std::nullopt : std::optional<std::string>(vid));
    }
    // A tap on the table's row, as a person's finger on it.
    bool tapRow(const kit::ui::TableView& table, int64_t row) {
        const auto cell = table.cellForRowAtIndexPath({0, row});
        const bool tapped = cell && ui.tap(cell);
        ui.pump();
        return tapped;
    }

    UiHarness ui;
    std::shared_ptr<TovikClient> hub;
    std::shared_ptr<Channel> news;
    std::shared_ptr<kit::ui::ViewController> host;
};

}  // namespace tovik::test
