// The recents tab signed in on the test network: its lists, the row being heard,
// edit mode, its row actions, the banner and its buttons.
#include <gtest/gtest.h>

#include <functional>

#include "config/ThemeSettings.h"
#include "support/IncomingChannelInvites.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/Conversation.h"
#include "foundation/SystemHelper.h"
#include "hub/events/ErrorEvent.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "media/ImageMessage.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/StatusHeaderView.h"
#include "ui/contacts/CreateConversationViewController.h"
#include "support/ServerClockAhead.h"
#include "ui/contacts/RecentsFixture.h"
#include "ui/contacts/RecentsSlideViewController.h"
#include "ui/contacts/RecentsTableViewCell.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/history/LocationViewController.h"
#include "ui/history/MediaViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {
namespace {

using test::RecentsFixture;

// Signs in and stores two rows, but leaves show() to each test, so that a test can add rows or
// change flags, settings and contacts before the tab's view is loaded. Without further rows, carol
// is at index 0 and bob at index 1, which the tests rely on when they tap or delete by index.
class RecentsTab : public RecentsFixture {
protected:
    void SetUp() override {
        signIn();
        // addRow moves the clock on five seconds before each row, so carol's is newer than bob's
        // and the order by date is certain.
        addRow(user("bob"));
        addRow(user("carol"), "lunch?");
    }
    // The tab goes inside a navigation controller because the tests read its bar buttons and the
    // screens it pushes through it. top() and the bar button taps need this to have run.
    void show() {
        navigation = SafeNavigationController::initWithRootViewController(tab);
        ui->setRootViewController(navigation);
        ui->pump();
    }
    std::shared_ptr<kit::ui::BarButtonItem> rightButton() const { return tab->navigationItem()->rightBarButtonItem(); }
    // The index is set first and the ValueChanged action sent by hand afterwards, so the tab's
    // handler finds the new segment already selected.
    void selectSegment(int index) {
        tab->segmentedControl()->setSelectedSegmentIndex(index);
        tab->segmentedControl()->sendActionsForControlEvents(kit::ui::ControlEvent::ValueChanged);
        ui->pump();
    }
    // Gives null when the table has no cell for the row, for instance when it is scrolled off
    // screen, or when the cell is of another type; a caller who is not sure must check.
    std::shared_ptr<RecentsBaseTableViewCell> cellAt(int64_t row) const {
        return std::dynamic_pointer_cast<RecentsBaseTableViewCell>(tab->tableRecents()->cellForRowAtIndexPath({0, row}));
    }
    // Calls the table's delegate method directly instead of simulating a touch.
    void tapRow(int64_t row) { tab->didSelectRowAtIndexPath(*tab->tableRecents(), {0, row}); ui->pump(); }
    // A finger drawn to the left over the row's title, as a person swipes a row.
    void swipeRow(int64_t row) {
        // A failed assertion here leaves only this helper; the calling test goes on, and its next
        // check has to notice that no swipe took place.
        const auto cell = cellAt(row);
        ASSERT_NE(cell, nullptr);
        const auto& title = *cell->labelTitleText;
        // The middle of the title in window coordinates, which the null target view stands for.
        // The drag then runs 80 points to the left at the same height, so from x 200 it would end
        // at x 120.
        const auto from =
            title.convertPointToView({title.bounds().width() / 2, title.bounds().height() / 2}, nullptr);
        ui->drag(from, {from.x - 80, from.y});
    }
    // Null when the top screen is of another type, so comparing with null also tells which kind of
    // screen is open. It needs show() first, as navigation is empty until then.
    template <class T>
    std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(navigation->topViewController());
    }

    // Made together with the fixture, after the base class has built the harness but before SetUp
    // signs in.
    std::shared_ptr<RecentsViewController> tab = std::make_shared<RecentsViewController>();
    std::shared_ptr<SafeNavigationController> navigation;
};

// dave's row is outgoing and has no alert text, carol's is incoming with one, so the test covers
// the order as well as the detail text of a stored alert.
TEST_F(RecentsTab, RowsComeNewestFirstWithTheirLastExchange) {
    addRow(user("dave"), {}, false);
    show();
    EXPECT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"dave", "carol", "bob"}));
    EXPECT_EQ(cellAt(1)->labelDetailText->text, "lunch?");
    EXPECT_EQ(cellAt(0)->contactName, "dave");
    EXPECT_NE(std::dynamic_pointer_cast<RecentsTableViewCell>(cellAt(0)), nullptr) << "the consumer row";
    EXPECT_EQ(ui->visibleScreen(), RecentsViewController::kScreenCode);
    ASSERT_NE(rightButton(), nullptr);
    EXPECT_EQ(rightButton()->title, SystemHelper::localize("button_edit"));
    EXPECT_TRUE(rightButton()->enabled);
}

// Shows the same row first in the tab and then in the panel, and compares the age each writes with
// one worked out from the device's clock at the time the row was added.
TEST_F(RecentsTab, TheTabAndThePanelCountARowsAgeOnTheDeviceClock) {
    // A row dated by a server clock a minute and a half ahead is just made on the device's.
    const test::ServerClockAhead ahead(90);
    // addRow moves the clock before it adds the entry, so the time read on the next line is the
    // very moment the row was made on the device's clock. Moving the clock between the two lines
    // would break the expected text.
    addRow(user("dave"), {}, false);
    const double madeAt = kit::Clock::now();
    const auto panel = std::make_shared<RecentsSlideViewController>();
    // Each case installs its own screen as the root just before it is read, so the panel takes the
    // tab's place in the second pass.
    const struct {
        const char* screen;
        std::function<std::shared_ptr<kit::ui::TableView>()> show;
    } cases[] = {
        {"tab",
         [&] {
             show();
             return tab->tableRecents();
         }},
        {"panel",
         [&] {
             ui->setRootViewController(panel);
             ui->pump();
             return panel->tableRecents();
         }},
    };
    for (const auto& c : cases) {
        const auto table = c.show();
        const auto cell = std::dynamic_pointer_cast<RecentsBaseTableViewCell>(table->cellForRowAtIndexPath({0, 0}));
        ASSERT_NE(cell, nullptr) << c.screen;
        EXPECT_EQ(cell->contactName, "dave") << c.screen;
        // The expected text is computed at the moment of the check, on the same clock the screen
        // uses, so time spent showing the screens does not matter.
        EXPECT_EQ(cell->labelDetailText->text, SystemHelper::timeDifference(madeAt)) << c.screen;
    }
}

// Switches between the segments twice on one tab: bob has two unplayed messages in the first pass
// and none in the second, so the second also proves that a row listed before leaves Missed again.
TEST_F(RecentsTab, MissedHoldsTheRowsWithUnplayedMessages) {
    const struct {
        const char* name;
        int bobPending;
        std::vector<std::string> missed;
    } cases[] = {{"bob has two", 2, {"bob"}}, {"nobody has any", 0, {}}};
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count changes before the segment does, because no event is sent here: the switch
        // itself has to build the list from the new count.
        user("bob")->setPendingMessagesCount(c.bobPending);
        selectSegment(1);
        EXPECT_EQ(names(tab->arrayMissed()), c.missed);
        EXPECT_EQ(tab->tableRecents()->numberOfRowsInSection(0), static_cast<int64_t>(c.missed.size()));
        EXPECT_FALSE(rightButton()->enabled) << "no editing in Missed";
        // bob stays the one being heard through the second case as well, where Missed must still
        // be empty: being heard does not put a contact there.
        if (c.bobPending > 0) {
            hearing(user("bob"));
            ui->saveScreen("recents-tab-missed");
        }
        // In the second case the table is empty and the index path has no row behind it; the
        // answer must still be no.
        EXPECT_FALSE(tab->canEditRowAtIndexPath(*tab->tableRecents(), {0, 0}));
        selectSegment(0);
        EXPECT_TRUE(rightButton()->enabled);
        EXPECT_EQ(tab->tableRecents()->numberOfRowsInSection(0), 2);
    }
}

// Covers both directions: bob, the older row, moves above carol when his message is heard, and the
// order by date returns when nobody is heard.
TEST_F(RecentsTab, TheRowBeingHeardComesFirstAndShowsBusy) {
    show();
    hearing(user("bob"));
    EXPECT_EQ(names(tab->arrayRecents()).front(), "bob") << "though carol's row is newer";
    EXPECT_EQ(tab->activeContact(), user("bob"));
    ui->pump();
    const auto cell = cellAt(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->contactName, "bob");
    EXPECT_TRUE(cell->isBusy());
    ui->saveScreen("recents-tab-all");
    // Clearing the contact changes only the message manager. The tab learns of it through the
    // event that follows, just as in hearing().
    hub()->getMessageManager()->setIncoming(nullptr);
    send(EVENT_MESSAGE_STATE_CHANGED);
    EXPECT_EQ(tab->activeContact(), nullptr);
    EXPECT_EQ(names(tab->arrayRecents()).front(), "carol");
}

// Edit mode has to hold the rows still, or an index the user is about to delete could come to mean
// another contact. The test sends a rebuild event during editing and again after Done.
TEST_F(RecentsTab, EditModeFreezesTheListUntilDone) {
    show();
    hearing(user("bob"));
    ASSERT_TRUE(ui->tapBarButton(navigation, SystemHelper::localize("button_edit")));
    EXPECT_TRUE(tab->tableInEditingMode());
    EXPECT_EQ(tab->activeContact(), nullptr) << "editing ends the busy look";
    addRow(user("dave"));
    send(EVENT_LOAD_RECENTS);
    EXPECT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"bob", "carol"})) << "nothing changes while editing";
    ASSERT_TRUE(ui->tapBarButton(navigation, SystemHelper::localize("button_done")));
    EXPECT_FALSE(tab->tableInEditingMode());
    EXPECT_EQ(tab->activeContact(), user("bob")) << "Done brings the busy look back";
    // The event refused during editing is sent once more. bob stays first because he is still
    // being heard, and dave comes next as the newest of the others.
    send(EVENT_LOAD_RECENTS);
    EXPECT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"bob", "dave", "carol"}));
}

// A swiped row freezes the list like edit mode does, but through singleCellEdit. It can end in two
// ways, by the Done button or by the row's own delete button, and both are tried here.
TEST_F(RecentsTab, ASwipedRowFreezesTheListUntilItsDeleteButtonGoes) {
    show();
    hearing(user("bob"));
    ASSERT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"bob", "carol"}));
    // bob is on top while heard, so row 1 is carol's.
    swipeRow(1);
    ASSERT_TRUE(cellAt(1)->showingDeleteConfirmation());
    EXPECT_TRUE(tab->singleCellEdit());
    EXPECT_EQ(rightButton()->title, SystemHelper::localize("button_done"));
    EXPECT_EQ(tab->activeContact(), nullptr) << "the swipe ends the busy look";
    addRow(user("dave"));
    send(EVENT_LOAD_RECENTS);
    EXPECT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"bob", "carol"})) << "frozen while swiped";

    // Done takes the delete button away and brings the busy look back.
    ASSERT_TRUE(ui->tapBarButton(navigation, SystemHelper::localize("button_done")));
    EXPECT_FALSE(tab->singleCellEdit());
    EXPECT_FALSE(cellAt(1)->showingDeleteConfirmation());
    EXPECT_EQ(rightButton()->title, SystemHelper::localize("button_edit"));
    EXPECT_EQ(tab->activeContact(), user("bob"));
    // With nobody heard the rows return to the order by date, so dave's, added while the list was
    // frozen, shows first. The loop below depends on this order.
    hub()->getMessageManager()->setIncoming(nullptr);
    send(EVENT_MESSAGE_STATE_CHANGED);
    ASSERT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"dave", "carol", "bob"})) << "caught up";

    // Each row's own delete button removes it from the store; the swipe's end puts
    // Edit back, and the list catches up half a second later: empty, Edit disabled.
    for (const char* name : {"dave", "carol", "bob"}) {
        SCOPED_TRACE(name);
        // The names are in the order of the rows, so row 0 is the named contact's on every pass.
        swipeRow(0);
        ASSERT_TRUE(ui->tap(cellAt(0)->deleteConfirmationButton()));
        EXPECT_FALSE(tab->singleCellEdit());
        EXPECT_FALSE(Recents::hasEntry(user(name)));
        EXPECT_EQ(rightButton()->title, SystemHelper::localize("button_edit"));
        // Lets the list catch up before the next pass swipes row 0 again; until then the row just
        // deleted may still be shown there.
        ui->advance(0.5);
    }
    EXPECT_TRUE(names(tab->arrayRecents()).empty());
    EXPECT_FALSE(rightButton()->enabled);
}

// Twelve newer rows on top of carol's and bob's make fourteen, which puts bob, the oldest, at
// index 13.
TEST_F(RecentsTab, ARowScrolledOffIsMovedUpAndBusyWhenShown) {
    for (int i = 0; i < 12; ++i) {
        auto extra = User::initWithName("user" + std::to_string(i));
        addRow(extra);
    }
    show();
    // The case depends on bob having no cell yet. If the screen were tall enough to show fourteen
    // rows, this stops the test instead of letting it pass for the wrong reason.
    ASSERT_EQ(cellAt(13), nullptr) << "bob's row is off screen";
    hearing(user("bob"));
    EXPECT_EQ(names(tab->arrayRecents()).front(), "bob");
    ui->pump();
    ASSERT_NE(cellAt(0), nullptr);
    EXPECT_TRUE(cellAt(0)->isBusy());
}

// Three channel objects share the name "news": the one stored in the row, the trending one and,
// later, the listed one. The checks tell them apart by full name and by pointer.
TEST_F(RecentsTab, ARowKnownOnlyAsATrendingChannelShowsItAndOpensItsTabBar) {
    auto stored = Channel::initWithName("news");
    auto trending = Channel::initWithName("news");
    // Only the trending object gets a full name, so that title in the row can come from nowhere
    // else.
    trending->setFullName("The News");
    list()->addTrendingChannel(trending);
    addRow(stored);
    show();
    EXPECT_EQ(cellAt(0)->labelTitleText->text, "The News");
    tapRow(0);
    const auto tabs = top<kit::ui::TabBarController>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tab->tabChannelController(), tabs);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // Added from there: the listed channel's talk screen opens 0.5 s after the tab bar closes.
    auto listed = Channel::initWithName("news");
    list()->add(listed);
    // Stands for the tab bar's closing call, made directly. The listed channel has to be added
    // before it, as its talk screen is the one expected.
    tab->tabBarScreenClosed(1);
    // The two steps lie on either side of the 0.5 s delay: nothing may be open at 0.4 s, and the
    // talk screen must be there at 0.6 s.
    ui->advance(0.4);
    EXPECT_EQ(top<TalkViewController>(), nullptr);
    ui->advance(0.2);
    ASSERT_NE(top<TalkViewController>(), nullptr);
    EXPECT_EQ(top<TalkViewController>()->contact(), listed);
}

// bob's picture is added after dave's location, so the picture is at row 0 and the location at row
// 1. The picture's id has no image behind it, which leaves the button visible with the removed
// image on it.
TEST_F(RecentsTab, LocationAndPictureRowsShowTheirButtonsOrTheRemovedImage) {
    addRow(user("dave"), {}, true, {}, true);
    addRow(user("bob"), {}, true, "a1b2c3");
    show();
    const auto picture = cellAt(0);
    const auto location = cellAt(1);
    EXPECT_EQ(location->labelDetailText->text, SystemHelper::localize("send_location_default"));
    EXPECT_FALSE(location->locationMessage->hidden);
    EXPECT_FALSE(picture->imageMessage->hidden);
    EXPECT_EQ(picture->imageMessage->image, ThemeSettings::imageNamed("image_removed.png"))
        << "no picture of that id in the history";
    ui->saveScreen("recents-tab-picture-location");
    ASSERT_TRUE(ui->tap(location->locationMessage));
    const auto map = top<LocationViewController>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->contact()->name(), "dave");
    // The map gets the row's entry along with the contact; it must be the location one.
    ASSERT_TRUE(map->recentEntry().has_value());
    EXPECT_TRUE(map->recentEntry()->isLocation);
}

// Unlike a picture that is merely not found, a disallowed one also has its image view hidden.
TEST_F(RecentsTab, PicturesDisallowedShowTheRemovedImageAndTellSo) {
    // Changed before the row is added and the tab is shown, so the first configuration of the cell
    // already follows it.
    TovikConfig::get()->setAllowImageMessage(false);
    addRow(user("bob"), {}, true, "a1b2c3");
    show();
    const auto picture = cellAt(0);
    EXPECT_TRUE(picture->imageMessage->hidden);
    EXPECT_EQ(picture->imageMessage->image, ThemeSettings::imageNamed("image_removed.png"));
    // The image view is hidden and cannot be tapped, so the press is handed to the tab directly.
    tab->recentsBaseCellImageMessagePressed(*picture);
    ui->pump();
    const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui->visibleAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, SystemHelper::localize("image_removed"));
}

// Saves a picture's files under the id the row carries, then follows it from the thumbnail in the
// row to the viewer, with no history to look the message up in.
TEST_F(RecentsTab, APictureWithHistoryOffComesFromItsFilesAndOpensARebuiltMessage) {
    // With history on, the picture might be found there and the path through the files would not
    // be tested.
    ASSERT_FALSE(hub()->isHistoryAvailable());
    ImageMessage stored("pic-1");
    const auto jpeg = kit::Image::filled({40, 40}, kit::Color::rgb(0, 0, 1))->jpegData();
    stored.setThumbnailData(jpeg);
    stored.setImageData(jpeg);
    ASSERT_TRUE(stored.saveThumbnail());
    ASSERT_TRUE(stored.saveImage());
    addRow(user("bob"), {}, true, "pic-1");
    show();
    const auto cell = cellAt(0);
    ASSERT_FALSE(cell->imageMessage->hidden);
    ASSERT_NE(cell->imageMessage->image, nullptr);
    EXPECT_NE(cell->imageMessage->image, ThemeSettings::imageNamed("image_removed.png"));
    double rowDate = 0;
    {
        // The lock is held just long enough to copy the date and is released at the end of the
        // block, before the tap below makes the tab work on its rows.
        std::lock_guard lock(tab->arrayRecents()->lock);
        rowDate = tab->arrayRecents()->rows.front().date;
    }
    ASSERT_TRUE(ui->tap(cell->buttonImageMessage));
    const auto viewer = top<MediaViewController>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->imageMessage(), nullptr);
    // The viewer's message is a new object put together from the row: the id is the row's, the
    // direction follows addRow's incoming default, and the time equals the row's date. The content
    // type was not set on the stored message.
    EXPECT_EQ(viewer->imageMessage()->messageGuid(), "pic-1");
    EXPECT_EQ(viewer->imageMessage()->contentType(), "image/jpeg");
    EXPECT_EQ(viewer->imageMessage()->direction(), ImageMessage::Incoming);
    EXPECT_DOUBLE_EQ(viewer->imageMessage()->timeAquired(), rowDate);
}

// The badge is shown by being attached to the navigation bar, so a null superview means there is
// none. bob's five unplayed messages alone must not attach it.
TEST_F(RecentsTab, TheBadgeCountsInvitationsButNotTheUnplayedMessagesTheRowsShow) {
    user("bob")->setPendingMessagesCount(5);
    show();
    ASSERT_NE(tab->labelPending(), nullptr);
    EXPECT_EQ(tab->labelPending()->superview(), nullptr) << "only unplayed messages";
    // Two invitations next to five unplayed messages must give "2"; a badge that counted both
    // would show 7.
    test::holdIncomingChannelInvites(2);
    // Changing the number held does not tell the tab; the notification event makes it count again.
    send(EVENT_NOTIFICATION);
    EXPECT_EQ(tab->labelPending()->superview(), navigation->navigationBar());
    EXPECT_EQ(tab->labelPending()->text, "2");
    test::holdIncomingChannelInvites(0);
    send(EVENT_NOTIFICATION);
    EXPECT_EQ(tab->labelPending()->superview(), nullptr);
}

// Row 1 is bob's, the older of the two. The second on the clock after going back leaves time for
// the screen to slide away.
TEST_F(RecentsTab, ATapOnARowOpensItsTalkScreen) {
    show();
    tapRow(1);
    const auto talk = top<TalkViewController>();
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->contact(), user("bob"));
    talk->onBackPressed();
    ui->advance(1);
    EXPECT_EQ(navigation->topViewController(), tab);
}

// Deletes both rows one after the other, each time at index 0: carol's goes first and bob's moves
// up into its place. User rows go without a prompt.
TEST_F(RecentsTab, ADeletedUserRowStaysDeleted) {
    show();
    ASSERT_TRUE(ui->tapBarButton(navigation, SystemHelper::localize("button_edit")));
    tab->commitEditingStyle(*tab->tableRecents(), kit::ui::CellEditingStyle::Delete, {0, 0});
    ui->pump();
    EXPECT_EQ(names(tab->arrayRecents()), std::vector<std::string>{"bob"});
    EXPECT_FALSE(Recents::hasEntry(user("carol")));
    // Not dirty means that the deletion has already been stored and does not wait for a later
    // save.
    EXPECT_FALSE(Recents::isDirty()) << "saved at once";
    tab->commitEditingStyle(*tab->tableRecents(), kit::ui::CellEditingStyle::Delete, {0, 0});
    ui->pump();
    EXPECT_FALSE(tab->tableInEditingMode()) << "the last row gone ends edit mode";
    // A rebuild from the store must not bring back rows that had only been taken off the table.
    send(EVENT_LOAD_RECENTS);
    EXPECT_TRUE(names(tab->arrayRecents()).empty());
}

// A conversation is only remembered in conversationToDelete while the prompt is open, and its row
// stays until the answer. Both answers clear it, but just one removes the row.
TEST_F(RecentsTab, AConversationRowGoesOnlyAfterTheLeavePrompt) {
    auto conversation = Conversation::initWithId("c-17", "", Conversation::Names{"bob", "carol"}, 3, "alice", 0);
    list()->addConversation(conversation, 1);
    addRow(conversation);
    show();
    ASSERT_EQ(names(tab->arrayRecents()).front(), "c-17");
    // No has to come first: it leaves the row in place for the second pass, which then deletes it
    // with Yes.
    for (const char* answer : {"button_no", "button_yes"}) {
        SCOPED_TRACE(answer);
        tab->commitEditingStyle(*tab->tableRecents(), kit::ui::CellEditingStyle::Delete, {0, 0});
        ui->pump();
        EXPECT_EQ(tab->conversationToDelete(), conversation);
        EXPECT_EQ(names(tab->arrayRecents()).front(), "c-17") << "nothing deleted before the answer";
        ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize(answer)));
        EXPECT_EQ(tab->conversationToDelete(), nullptr);
    }
    EXPECT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"carol", "bob"}));
    EXPECT_FALSE(Recents::hasEntry(conversation));
}

// Taps the profile button on rows of four kinds: a listed user, a user no longer listed, a channel
// and a conversation. The first three open a profile screen, the last its talk screen.
TEST_F(RecentsTab, TheProfileButtonOpensWhatTheRowsContactIs) {
    const auto stranger = User::initWithName("erin");
    const auto news = Channel::initWithName("news");
    list()->add(news);
    const auto conversation = Conversation::initWithId("c-17", "", Conversation::Names{"bob", "carol"}, 3, "alice", 0);
    list()->addConversation(conversation, 1);
    // erin is listed while her row is added and is removed only afterwards, so the row points to a
    // contact that the list no longer knows.
    list()->add(stranger);
    // The vector names the base type because the three objects are of different classes and a
    // braced list needs one common type.
    for (const std::shared_ptr<Contact>& contact : std::vector<std::shared_ptr<Contact>>{stranger, news, conversation})
        addRow(contact);
    // erin leaves the contact list; her row stays.
    list()->remove(stranger);
    show();
    // A check runs right after the tap, while the opened screen is still on top. A failed
    // assertion inside one ends only that check, and the loop goes on with the next row.
    const struct {
        const char* row;
        std::function<void()> check;
    } cases[] = {
        {"bob",
         [&] {
             const auto profile = top<UserProfileViewController>();
             ASSERT_NE(profile, nullptr);
             EXPECT_EQ(profile->contact(), user("bob"));
             EXPECT_TRUE(profile->noAction);
             EXPECT_FALSE(profile->isContactAddRequest());
             EXPECT_TRUE(profile->slideMenuButtonHidden);
         }},
        {"erin",
         [&] {
             const auto profile = top<UserProfileViewController>();
             ASSERT_NE(profile, nullptr);
             EXPECT_TRUE(profile->isContactAddRequest()) << "offered to be added";
             EXPECT_FALSE(stranger->authorized());
         }},
        {"news",
         [&] {
             const auto profile = top<ChannelProfileViewController>();
             ASSERT_NE(profile, nullptr);
             EXPECT_EQ(profile->aChannel(), news);
             EXPECT_EQ(profile->mode(), 1);
         }},
        {"c-17",
         [&] {
             ASSERT_NE(top<TalkViewController>(), nullptr) << "a conversation is talked to, not shown";
             EXPECT_EQ(top<TalkViewController>()->contact(), conversation);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The row is looked up by name, so the cases do not depend on the order in which the rows
        // were added.
        const auto index = tab->indexOfContact(c.row);
        ASSERT_GE(index, 0) << ::testing::PrintToString(names(tab->arrayRecents()));
        const auto cell = std::dynamic_pointer_cast<RecentsTableViewCell>(cellAt(index));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(ui->tap(cell->buttonProfile));
        c.check();
        // Goes back without animation, so that the next case finds the tab on top at once.
        navigation->popToRootViewControllerAnimated(false);
        ui->pump();
    }
}

// Row 1 is bob's. The tab keeps hold of the tab bar it opened, and that must be the same object
// the navigation shows.
TEST_F(RecentsTab, TheHistoryButtonOpensTheUsersTabBar) {
    // Turned on before the tab is shown, so that the rows are configured with a visible history
    // button from the start.
    hub()->enableHistory(true);
    show();
    const auto cell = cellAt(1);
    ASSERT_FALSE(cell->buttonHistory->hidden);
    ASSERT_TRUE(ui->tap(cell->buttonHistory));
    ASSERT_NE(top<kit::ui::TabBarController>(), nullptr);
    EXPECT_EQ(tab->tabUserController(), top<kit::ui::TabBarController>());
}

// Goes the whole way by touch: from the row's button to the tab bar, on to its users tab, and from
// there back to the list by the arrow on that tab.
TEST_F(RecentsTab, AChannelsHistoryButtonOpensItsTabBarWhoseUsersTabsBackArrowReturns) {
    hub()->enableHistory(true);
    auto news = Channel::initWithName("news");
    list()->add(news);
    addRow(news);
    show();
    const auto cell = cellAt(0);
    ASSERT_EQ(cell->contactName, "news");
    ASSERT_TRUE(ui->tap(cell->buttonHistory));
    ui->advance(1);
    const auto tabs = top<kit::ui::TabBarController>();
    ASSERT_NE(tabs, nullptr);
    // The middle tab of profile, users and history; the bar draws its items itself.
    ASSERT_EQ(tabs->viewControllers().size(), 3u);
    const auto& bar = tabs->tabBar();
    // With three tabs the centre of the bar lies in the second one, at index 1. The point is
    // converted to window coordinates, as tapAt works on the window.
    ui->tapAt(bar->convertPointToView({bar->bounds().width() / 2, bar->bounds().height() / 2}, nullptr));
    ui->advance(1);
    ASSERT_EQ(tabs->selectedIndex(), 1u);
    ASSERT_TRUE(ui->tapIdentifier("button_back"));
    ui->advance(1);
    EXPECT_EQ(top<RecentsViewController>(), tab);
    // On the way back the tab must also let go of the tab bar controller it kept, not just uncover
    // itself.
    EXPECT_EQ(tab->tabChannelController(), nullptr);
}

// The server is left out here: a ready-made conversation is passed to the method the pick list
// reports to.
TEST_F(RecentsTab, TheCreateButtonOpensThePickListAndACreatedConversationItsTalkScreen) {
    show();
    tab->onButtonCreateConversation();
    ui->advance(1);
    const auto create = top<CreateConversationViewController>();
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(ui->barTitle(*navigation), SystemHelper::localize("create_conversation"));
    auto conversation = Conversation::initWithId("c-9", "", Conversation::Names{"bob"}, 2, "alice", 0);
    tab->createConversationViewController(*create, conversation);
    ui->advance(1);
    const auto talk = top<TalkViewController>();
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->contact(), conversation);
    // Two controllers are the tab and the talk screen. Three would mean the pick list was still
    // underneath, and going back would lead to it.
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "the pick list is gone";
}

// Switches the server's flags while the tab shows. The table must give up exactly the button's
// room when the button appears, and have the full height otherwise.
TEST_F(RecentsTab, TheCreateButtonShowsBelowTheListOnlyWhenTheServerAllowsConversations) {
    show();
    // Measured from the table's top to the bottom of the view before the flags change, as the
    // reference for both cases.
    const double fullHeight = tab->view()->frame().height() - tab->tableRecents()->frame().y();
    const struct {
        const char* name;
        int64_t serverFlags;
        bool shown;
    } cases[] = {{"not allowed", 0, false}, {"allowed", 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hub()->updateFeatureFlags(c.serverFlags, 0);
        // The new flags reach the tab through this event.
        send(EVENT_FEATURE_FLAGS_CHANGED);
        EXPECT_EQ(!tab->buttonAddConversation()->hidden, c.shown);
        EXPECT_EQ(tab->tableRecents()->frame().height(),
                  fullHeight - (c.shown ? RecentsViewController::kAddConversationButtonRoom : 0));
    }
    // This works because the allowed case comes last in the table and leaves the button visible.
    ASSERT_TRUE(ui->tap(tab->buttonAddConversation()));
    ui->advance(1);
    EXPECT_NE(top<CreateConversationViewController>(), nullptr);
}

// The full round with the test network taking part: pick two contacts, start the conversation,
// find its row on top, delete it and see the network and the contact list follow. Steps that wait
// for the network are polled with a limit; the rest are checked at once.
TEST_F(RecentsTab, AGroupConversationMadeFromTheTabOpensAndIsLeftAfterThePrompt) {
    hub()->updateFeatureFlags(4, 0);
    // Both contacts get the conversations feature before the pick list opens.
    for (const char* name : {"bob", "carol"}) user(name)->setFeatureFlags(ContactFeatureConversations);
    show();
    ASSERT_TRUE(ui->tap(tab->buttonAddConversation()));
    ui->advance(1);
    const auto create = top<CreateConversationViewController>();
    ASSERT_NE(create, nullptr);
    // Looks the two up by name, since the order of the pick list is not assumed.
    for (size_t i = 0; i < create->contacts().size(); ++i) {
        const auto name = create->contacts()[i]->user()->name();
        if (name == "bob" || name == "carol")
            create->didSelectRowAtIndexPath(*create->tableContacts(), {0, static_cast<int64_t>(i)});
    }
    ASSERT_TRUE(ui->tapBarButton(navigation, SystemHelper::localize("button_start")));
    // The network makes it; its talk screen replaces the pick list.
    std::shared_ptr<Conversation> made;
    ASSERT_TRUE(test::eventually([&] {
        ui->advance(0.1);
        const auto talk = top<TalkViewController>();
        // Stays null while the pick list or another screen is on top, or while a talk screen
        // belongs to something other than a conversation, so the wait ends only with the new one.
        // The pointer is kept for the checks that follow.
        made = talk ? std::dynamic_pointer_cast<Conversation>(talk->contact()) : nullptr;
        return made != nullptr;
    }, 20.0));
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    top<TalkViewController>()->onBackPressed();
    ui->advance(1);
    ASSERT_EQ(navigation->topViewController(), tab);
    // The row of the new conversation may arrive after its talk screen, so the test waits for it.
    // The deletion below takes index 0 and would otherwise hit carol's row.
    ASSERT_TRUE(test::eventually([&] {
        ui->advance(0.1);
        const auto shown = names(tab->arrayRecents());
        return !shown.empty() && shown.front() == made->name();
    }, 10.0)) << "the new conversation's row on top";

    ASSERT_TRUE(ui->tapBarButton(navigation, SystemHelper::localize("button_edit")));
    tab->commitEditingStyle(*tab->tableRecents(), kit::ui::CellEditingStyle::Delete, {0, 0});
    ui->pump();
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_yes")));
    EXPECT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"carol", "bob"}));
    // The row disappears with the answer, but the request to the supernode goes out in its own
    // time. One request must hold both the command and this conversation's name.
    ASSERT_TRUE(test::eventually([&] {
        ui->advance(0.1);
        for (const auto& request : ui->network()->supernode().requests())
            if (request.body.find("leave_conversation") != std::string::npos &&
                request.body.find(made->name().value_or("?")) != std::string::npos)
                return true;
        return false;
    }, 10.0)) << "the network is told";
    // The contact list drops the conversation separately from its row, so this is waited for as
    // well.
    EXPECT_TRUE(test::eventually([&] {
        ui->advance(0.1);
        return list()->getConversation(made->name().value_or("")) == nullptr;
    }, 10.0)) << "gone from the list";
}

// Twenty extra rows make the table long enough to scroll. The offset is stored first and must be
// found in place when the tab shows.
TEST_F(RecentsTab, TheSavedOffsetIsAppliedOnce) {
    for (int i = 0; i < 20; ++i) addRow(User::initWithName("user" + std::to_string(i)));
    TovikConfig::get()->setRecentTableOffset(120);
    // A new controller replaces the fixture's, which was made before the offset was stored.
    tab = std::make_shared<RecentsViewController>();
    show();
    EXPECT_EQ(tab->tableRecents()->contentOffset().y, 120);
    EXPECT_EQ(tab->lastTableContentOffset(), 120);
    // Scrolls back to the top as a user might and loads again. If the offset were applied on every
    // load, the list would jump to 120 under the user's finger.
    tab->tableRecents()->setContentOffset({0, 0});
    tab->loadRecents();
    EXPECT_EQ(tab->tableRecents()->contentOffset().y, 0) << "only once";
}

// Posts the notification by itself, without changing accounts, so that the pop can come only from
// the tab's reaction to it.
TEST_F(RecentsTab, AnAccountSwitchPopsToTheRoot) {
    show();
    tapRow(0);
    ASSERT_NE(top<TalkViewController>(), nullptr);
    kit::ui::NotificationCenter::defaultCenter().post(Tovik::accountSwitchNotifyName());
    ui->pump();
    EXPECT_EQ(navigation->topViewController(), tab);
}

// Follows the tab from signed in to signed out. The title of the right button depends on the last
// error: kicked offers to sign in, a wrong password to retry.
TEST_F(RecentsTab, SigningOutSlidesTheBannerInAndTheRightButtonFollowsTheState) {
    show();
    EXPECT_TRUE(tab->statusHeader()->hidden);
    // Set before signing out, so that the reason is already there when the tab reacts to the
    // sign-out.
    hub()->setLastErrorEvent(ErrorEvent::initWithError(CLIENT_ERROR_KICKED));
    hub()->signOut();
    // The hub reads as signed out a moment before its run stores the last error and
    // sends the completion that slides the banner in: the clock moves on after that.
    ASSERT_TRUE(delivered(EVENT_SIGN_OUT_COMPLETED));
    ASSERT_TRUE(hub()->signedOut());
    // Covers the slide and the retry interval after it, so the frames are read when the movement
    // is over: the banner at the top and the table starting right below it.
    ui->advance(StatusHeaderSlide::kInSeconds + StatusHeaderSlide::kRetrySeconds);
    EXPECT_FALSE(tab->statusHeader()->hidden);
    EXPECT_EQ(tab->statusHeader()->frame().y(), 0);
    EXPECT_EQ(tab->tableRecents()->frame().y(), StatusHeaderSlide::kHeight);
    ASSERT_NE(rightButton(), nullptr);
    EXPECT_EQ(rightButton()->title, SystemHelper::localize("login_sign_in")) << "kicked gives Sign in";
    EXPECT_TRUE(tab->buttonAddConversation()->hidden);
    hub()->setLastErrorEvent(ErrorEvent::initWithError(CLIENT_ERROR_INVALID_PASSWORD));
    // Replacing the stored error sends the tab no event here, so it is told directly to choose its
    // buttons again.
    tab->setNavigationButtons();
    EXPECT_EQ(rightButton()->title, SystemHelper::localize("button_retry"));
}

class RecentsTabBackground : public RecentsTab {};

// The row is stored while the hub is in the background, but the list must not follow the message
// event. Its appearance after the return shows that it was only held back and not lost.
TEST_F(RecentsTabBackground, MessageEventsInTheBackgroundRebuildNothing) {
    show();
    hub()->setBackground(true);
    addRow(user("dave"));
    send(EVENT_MESSAGE_STATE_CHANGED);
    EXPECT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"carol", "bob"}));
    hub()->setBackground(false);
    // Clearing the flag alone announces nothing; this event is what makes the tab catch up.
    send(EVENT_WILL_ENTER_FOREGROUND);
    EXPECT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"dave", "carol", "bob"}));
}

// Runs the tab with the enterprise look on top of a consumer sign-in: the harness and the network
// are set up as for the other tests, and only the edition flag differs.
class RecentsTabEnterprise : public RecentsTab {
protected:
    RecentsTabEnterprise() : RecentsTab() {}
    void SetUp() override {
        RecentsTab::SetUp();
        // Must come after the base SetUp, because signIn sets the flag from the fixture's
        // enterprise_, which is false here, and would undo it.
        Version::setMesh(true);
    }
};

// In this edition the history button leads to a single history screen instead of the tab bar that
// the consumer row opens. Row 1 is bob's.
TEST_F(RecentsTabEnterprise, TheHistoryButtonOfAUserOpensHisHistoryScreenWhoseBackArrowReturns) {
    hub()->enableHistory(true);
    show();
    const auto cell = cellAt(1);
    // The cell must be the base class and not the consumer subclass, which confirms that the
    // edition was switched before the table made its cells.
    EXPECT_EQ(std::dynamic_pointer_cast<RecentsTableViewCell>(cell), nullptr) << "the enterprise row";
    ASSERT_TRUE(ui->tap(cell->buttonHistory));
    ui->advance(1);
    const auto history = top<HistoryExViewController>();
    ASSERT_NE(history, nullptr);
    ASSERT_NE(history->contact(), nullptr);
    EXPECT_EQ(history->contact()->name(), cell->contactName);
    ASSERT_TRUE(ui->tapIdentifier("button_back"));
    ui->advance(1);
    EXPECT_EQ(top<RecentsViewController>(), tab);
}

}  // namespace
}  // namespace tovik
