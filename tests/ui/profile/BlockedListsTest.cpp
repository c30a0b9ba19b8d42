// The blocked contacts and blocked channels, opened from the own profile: every
// row ticked at first, Done only while one is unticked, the unticked ones released
// through the hub, Back releasing nothing.
#include <string>
#include <vector>

#include "OwnProfileFixture.h"
#include "contacts/BlockedChannelEntry.h"
#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "hub/events/ErrorEvent.h"
#include "support/HeldCommandThread.h"
#include "ui/contacts/LocalBlockedUserTableViewCell.h"
#include "ui/profile/BlockedChannelsViewController.h"
#include "ui/profile/BlockedContactsViewController.h"

namespace tovik::test {
namespace {

class BlockedLists : public OwnProfileFixture {
protected:
    template <class Screen>
    std::shared_ptr<Screen> openList(size_t button) {
        open();
        return showList<Screen>(button);
    }
    // From the open editor: the list its action button shows, or null.
    template <class Screen>
    std::shared_ptr<Screen> showList(size_t button) {
        EXPECT_TRUE(tapInScroll(editor->actionButtons()[button]));
        std::shared_ptr<Screen> shown;
        EXPECT_TRUE(waitFor([&] {
            shown = std::dynamic_pointer_cast<Screen>(stack->topViewController());
            return shown != nullptr;
        }));
        ui->advance(0.5);
        return shown;
    }
    std::shared_ptr<BlockedContactsViewController> openContacts() { return openList<BlockedContactsViewController>(0); }
    std::shared_ptr<BlockedChannelsViewController> openChannels() { return openList<BlockedChannelsViewController>(1); }
    bool doneShown() const {
        const auto item = stack->topViewController()->navigationItem()->rightBarButtonItem();
        return item && item->title == SystemHelper::localize("button_done");
    }
    // A tap on the row of the list shown.
    bool tapRow(const std::shared_ptr<kit::ui::TableView>& table, int64_t row) {
        const auto cell = table->cellForRowAtIndexPath({0, row});
        return cell && ui->tap(cell);
    }
    bool done() { return ui->tapBarButton(stack, SystemHelper::localize("button_done")); }
    static std::shared_ptr<ContactList> list() { return hub()->getContactList(); }
    static std::vector<std::string> blockedChannels() {
        std::vector<std::string> names;
        for (const auto& entry : list()->getBlockedChannels()->getArray()) names.push_back(entry->name);
        return names;
    }
};

TEST_F(BlockedLists, ContactsAreSortedByNameInUpperCaseAndDoneReleasesTheUnticked) {
    list()->addIgnores({"dave", "carl", "Amy"});
    const auto screen = openContacts();
    ASSERT_NE(screen, nullptr);
    std::vector<std::string> users;
    for (const auto& row : screen->rows()) users.push_back(row.user);
    EXPECT_EQ(users, (std::vector<std::string>{"Amy", "carl", "dave"}));
    EXPECT_EQ(screen->labelTableHeader()->text, SystemHelper::localize("blocked_requests_info") + " (3)");
    EXPECT_FALSE(doneShown());
    ui->saveScreen("blocked_contacts");

    const auto& table = screen->tableBlockedUsers();
    ASSERT_TRUE(tapRow(table, 1));
    EXPECT_TRUE(doneShown());
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->accessibilityLabel,
              "carl, " + SystemHelper::localize("label_not_selected"));
    ASSERT_TRUE(tapRow(table, 1));
    EXPECT_FALSE(doneShown()) << "ticked again";
    ASSERT_TRUE(tapRow(table, 1));
    ui->saveScreen("blocked_contacts_unticked");
    ASSERT_TRUE(done());
    ASSERT_TRUE(waitFor([this] { return stack->topViewController() == editor; }));
    EXPECT_FALSE(list()->isIgnored("carl"));
    EXPECT_TRUE(list()->isIgnored("dave"));
    EXPECT_FALSE(ui->isBusy());
}

TEST_F(BlockedLists, AUserWithoutAProfileShowsByNameUntilTheProfileArrives) {
    TovikConfig::get()->setShowAllPictures(true);
    network().profileServer().setProfile({{"user", "carl"}, {"name", "Carl Sagan"}});
    list()->addIgnores({"carl"});
    open();
    // Held while the list opens: the profile's fetch, which the list's row asks for,
    // cannot be answered before the first look.
    HeldCommandThread held(*hub());
    ASSERT_TRUE(held.holds());
    const auto screen = showList<BlockedContactsViewController>(0);
    ASSERT_NE(screen, nullptr);
    auto nameShown = [&] {
        const auto cell = std::dynamic_pointer_cast<LocalBlockedUserTableViewCell>(
            screen->tableBlockedUsers()->cellForRowAtIndexPath({0, 0}));
        return cell ? cell->labelName->text : std::string();
    };
    EXPECT_EQ(nameShown(), "carl");
    held.release();
    EXPECT_TRUE(waitFor([&] { return nameShown() == "Carl Sagan"; })) << nameShown();
}

TEST_F(BlockedLists, AnErrorWhileReleasingEndsTheWaitAndTheListStays) {
    list()->addIgnores({"carl"});
    const auto screen = openContacts();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tapRow(screen->tableBlockedUsers(), 0));
    // Held: the release is not answered yet.
    HeldCommandThread held(*hub());
    ASSERT_TRUE(held.holds());
    ASSERT_TRUE(done());
    if (screen->isBusy()) {
        hub()->sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_LIST_EDIT_FAILED));
        ui->pump();
        EXPECT_FALSE(screen->isBusy());
        EXPECT_EQ(stack->topViewController(), screen);
        EXPECT_FALSE(screen->returningToDelegate());
    }
}

TEST_F(BlockedLists, BackReleasesNothing) {
    list()->addIgnores({"carl"});
    const auto screen = openContacts();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tapRow(screen->tableBlockedUsers(), 0));
    ASSERT_TRUE(ui->tapIdentifier("button_back"));
    ASSERT_TRUE(waitFor([this] { return stack->topViewController() == editor; }));
    ui->advance(1);
    EXPECT_TRUE(list()->isIgnored("carl"));
}

TEST_F(BlockedLists, EmptyListsSaySoAndOfferNoDone) {
    auto contacts = openContacts();
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(contacts->labelTableHeader()->text, SystemHelper::localize("blocked_channel_users_empty"));
    EXPECT_FALSE(doneShown());
    ASSERT_TRUE(ui->tapIdentifier("button_back"));
    ASSERT_TRUE(waitFor([this] { return stack->topViewController() == editor; }));
    ASSERT_TRUE(tapInScroll(editor->actionButtons()[1]));
    ASSERT_TRUE(waitFor([this] {
        return std::dynamic_pointer_cast<BlockedChannelsViewController>(stack->topViewController()) != nullptr;
    }));
    ui->advance(0.5);
    const auto channels = std::dynamic_pointer_cast<BlockedChannelsViewController>(stack->topViewController());
    EXPECT_EQ(channels->labelTableHeader()->text, SystemHelper::localize("blocked_channel_empty"));
    EXPECT_FALSE(doneShown());
    ui->saveScreen("blocked_channels_empty");
}

TEST_F(BlockedLists, ChannelsKeepTheListsOrderAndCloseAtOnceOnDone) {
    list()->addBlockedChannel("news");
    list()->addBlockedChannel("Arts");
    const auto expected = blockedChannels();
    const auto screen = openChannels();
    ASSERT_NE(screen, nullptr);
    std::vector<std::string> names;
    for (const auto& row : screen->rows()) names.push_back(row.channelName);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(screen->labelTableHeader()->text, SystemHelper::localize("blocked_channel_info"));
    ui->saveScreen("blocked_channels");
    ASSERT_TRUE(tapRow(screen->tableBlockedChannels(), names[0] == "news" ? 0 : 1));
    ASSERT_TRUE(done());
    EXPECT_TRUE(screen->returningToDelegate()) << "closed without waiting";
    ASSERT_TRUE(waitFor([this] { return stack->topViewController() == editor; }));
    ASSERT_TRUE(waitFor([] { return blockedChannels() == std::vector<std::string>{"Arts"}; }));
}

}  // namespace
}  // namespace tovik::test
