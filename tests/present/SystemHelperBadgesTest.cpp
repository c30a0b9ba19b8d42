/*
 * These tests put a screen on a navigation stack and check which pending counts end up as badge
 * labels on its navigation bar. The fixture provides 5 countable messages, and the tests add
 * invitations and contact requests, then switch sources off through the configuration, the edition
 * flag or an ignore type. A badge is judged by its text and by whether its superview is the bar,
 * so one label can be shown, updated and taken away within a test.
 */
#include <gtest/gtest.h>

#include "config/TovikConfig.h"
#include "support/IncomingChannelInvites.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/NotificationsManager.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"

namespace tovik {
namespace {

// A screen inside a navigation stack, signed in, with pending messages of two users
// (3 from the selected one, 2 from another) and of a group that does not count.
class SystemHelperBadgesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen must be on the stack before a badge is shown, because the bar belongs to the
        // navigation controller.
        navigation->pushViewController(screen);
        client->setSignedIn(true);
        selected->setPendingMessagesCount(3);
        other->setPendingMessagesCount(2);
        // The group's 7 messages are there to be noticed if they leak in: the total would read 12
        // instead of 5.
        auto group = Contact::initWithName(std::string("group"), ContactTypeGroup);
        group->setPendingMessagesCount(7);
        for (const auto& contact : std::vector<std::shared_ptr<Contact>>{selected, other, group})
            client->getContactList()->add(contact);
        TovikConfig::get()->setAllowIncomingChannels(true);
        TovikConfig::get()->setAllowIncomingContacts(true);
    }

    // A label that was never shown or has been taken away has another superview or none, so both
    // give false.
    bool onBar(const std::shared_ptr<kit::ui::Label>& label) const {
        return label->superview() == navigation->navigationBar();
    }

    const std::shared_ptr<TovikClient>& client = Tovik::getClient();
    std::shared_ptr<kit::ui::NavigationController> navigation = std::make_shared<kit::ui::NavigationController>();
    std::shared_ptr<kit::ui::ViewController> screen = std::make_shared<kit::ui::ViewController>();
    std::shared_ptr<User> selected = User::initWithName(std::string("sel"), std::string("Selected Person"));
    std::shared_ptr<User> other = User::initWithName(std::string("other"));
    std::shared_ptr<kit::ui::Label> badge = SystemHelper::createBadgeLabel();
};

TEST_F(SystemHelperBadgesTest, CountTexts) {
    struct Case {
        int64_t count;
        const char* text;
    };
    // Up to and including 1000 the number is written out. Above that it is cut down to whole
    // thousands, not rounded, so 2999 becomes "2K+".
    for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{1000, "1000"}, Case{1001, "1K+"}, Case{2999, "2K+"},
                          Case{12000, "12K+"}}) {
        EXPECT_EQ(SystemHelper::stringCountForBadge(c.count), c.text) << c.count;
    }
}

TEST_F(SystemHelperBadgesTest, GeneralAndContactBadgesOnTheTalkScreen) {
    auto contactBadge = SystemHelper::createBadgeLabel();
    // The selected user's own messages are left out of the general badge, 5 - 3 = 2, and appear in
    // the contact badge as 3.
    SystemHelper::showPendingCount(*screen, badge, selected.get());
    SystemHelper::showContactPendingCount(*screen, contactBadge, selected.get());
    EXPECT_TRUE(onBar(badge));
    EXPECT_EQ(badge->text, "2");
    EXPECT_EQ(badge->frame().x(), 33);
    EXPECT_EQ(badge->frame().height(), 16);
    EXPECT_EQ(badge->accessibilityLabel, SystemHelper::localize("x_total_pending", "%count%", std::string("2")));
    EXPECT_TRUE(onBar(contactBadge));
    EXPECT_EQ(contactBadge->text, "3");
    kit::Rect frame = contactBadge->frame();
    // The contact badge is placed from the right edge, so the check uses its right end and holds
    // for whatever width the text needs.
    EXPECT_EQ(frame.x() + frame.width(), kit::Screen::bounds().width() - 5);
    EXPECT_EQ(frame.height(), 14);
    EXPECT_NE(contactBadge->accessibilityLabel.find("Selected Person"), std::string::npos);

    // A contact with more than all together (the counts changed in between): no badge.
    auto changed = User::initWithName(std::string("changed"));
    // This user is not in the contact list, so the total stays 5 and taking off 9 goes below zero.
    // The badge shown above must then leave the bar.
    changed->setPendingMessagesCount(9);
    SystemHelper::showPendingCount(*screen, badge, changed.get());
    EXPECT_FALSE(onBar(badge));
}

// The total is 5 messages + 4 invitations + 10 requests = 19. Each later step removes one source,
// so the text tells which one was dropped.
TEST_F(SystemHelperBadgesTest, InvitationsAndRequestsCountWhenSwitchedOn) {
    test::holdIncomingChannelInvites(4);
    for (int i = 0; i < 10; ++i)
        client->notificationsManager()->add(ContactRequestNotificationEvent::initWithName(fmt::format("asker{}", i), i));
    SystemHelper::showPendingCount(*screen, badge);
    EXPECT_EQ(badge->text, "19");
    // Without invitations 5 + 10 = 15 remain. The mesh edition below gives the same 15 even with
    // the setting back on.
    TovikConfig::get()->setAllowIncomingChannels(false);
    SystemHelper::showPendingCount(*screen, badge);
    EXPECT_EQ(badge->text, "15");
    TovikConfig::get()->setAllowIncomingChannels(true);
    Version::setMesh(true);
    SystemHelper::showPendingCount(*screen, badge);
    EXPECT_EQ(badge->text, "15");
    // The edition has to be normal again before the ignore types are tried, since type 2 expects
    // the invitations to count: 5 + 4 = 9.
    Version::setMesh(false);
    SystemHelper::showPendingCountWithIgnoreType(*screen, badge, 2);
    EXPECT_EQ(badge->text, "9");
    // Type 1 drops the invitations and keeps the requests, 5 + 10 = 15.
    SystemHelper::showPendingCountWithIgnoreType(*screen, badge, 1);
    EXPECT_EQ(badge->text, "15");
}

TEST_F(SystemHelperBadgesTest, OnlyMessagesAndIgnoringThemShowsNothing) {
    // Type 3 drops the messages. Nothing else is pending here, so the count is zero and no badge
    // appears, whereas type 0 ignores nothing.
    SystemHelper::showPendingCountWithIgnoreType(*screen, badge, 3);
    EXPECT_FALSE(onBar(badge));
    SystemHelper::showPendingCountWithIgnoreType(*screen, badge, 0);
    EXPECT_EQ(badge->text, "5");
}

TEST_F(SystemHelperBadgesTest, SignedOutTakesEveryBadgeAway) {
    auto contactBadge = SystemHelper::createBadgeLabel();
    SystemHelper::showPendingCount(*screen, badge);
    SystemHelper::showContactPendingCount(*screen, contactBadge, selected.get());
    // An assertion, because the checks after signing out prove a removal only if the badge was on
    // the bar before.
    ASSERT_TRUE(onBar(badge));
    client->setSignedIn(false);
    SystemHelper::showPendingCount(*screen, badge);
    SystemHelper::showContactPendingCount(*screen, contactBadge, selected.get());
    EXPECT_FALSE(onBar(badge));
    EXPECT_FALSE(onBar(contactBadge));
    // A missing label must be tolerated; returning from the call is the whole check.
    SystemHelper::showPendingCount(*screen, nullptr);
}

}  // namespace
}  // namespace tovik
