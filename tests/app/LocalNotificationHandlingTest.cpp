// What the application does with a delivered local notification: held back while the
// screens are built, the contact when tapped in the background, a dialog or a
// status-bar message in the foreground; the dialogs' buttons, the service alert's
// dialog and the cancelling of scheduled notifications.
#include "hub/Recents.h"
#include "app/TovikAppDelegate.h"
#include "AppFixture.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "kit/notify/LocalNotifications.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ButtonAlert.h"
#include "kit/ui/UrlOpener.h"
#include "support/ManualClockTest.h"
#include "support/Recorder.h"
#include "support/StoredAccount.h"
#include "ui/common/Glimbar.h"
#include "ui/common/Slydeck.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using nlohmann::json;
using kit::notify::LocalNotification;
using kit::notify::LocalNotifications;

// The status-bar notices (visual kind 5) the hub raises: their function codes.
class StatusBarNotices : public EventListener {
public:
    // A failed cast gives null, so events of other classes are passed over. The by-value any_cast
    // throws if a notice carries something other than an int, so a change of that payload type
    // shows up as an exception rather than as an empty list.
    void onEvent(const std::shared_ptr<const Event>& event) override {
        const auto visual = std::dynamic_pointer_cast<const VisualEvent>(event);
        if (visual && visual->visualType() == VisualEvent::VISUAL_CONTACT_NOTIFICATION)
            functions.add(std::any_cast<int>(visual->object()));
    }
    test::Recorder<int> functions;
};

// The contacts the hub selects, in order: a talk screen opened for one sets the active
// contact again as it is made, so the active contact alone does not tell the order.
class Selections : public EventListener {
public:
    // Other object events reach the listener too, hence the test of the event type after the cast.
    // A contact without a name is recorded as an empty string, so it still takes its place in the
    // order.
    void onEvent(const std::shared_ptr<const Event>& event) override {
        const auto selected = std::dynamic_pointer_cast<const ObjectEvent>(event);
        if (!selected || event->type() != EVENT_SELECT_CONTACT) return;
        // Held in a local because the pointer form of any_cast below points into it. That form
        // gives null when the stored type differs, and the match is exact: a shared_ptr<User> in
        // the event would not be taken for a shared_ptr<Contact>.
        const auto object = selected->object();
        if (const auto* contact = std::any_cast<std::shared_ptr<Contact>>(&object))
            names.add((*contact)->name().value_or(""));
    }
    test::Recorder<std::string> names;
};

// Adds builders for notifications and reminders to the application fixture, plus a view of what is
// still scheduled. The tests hand notifications straight to the delegate and then read the active
// contact, the dialog, the status-bar overlay and the scheduled types.
class LocalNotificationHandlingTest : public test::AppFixture {
protected:
    // The base set-up runs first because the hub used on the next line belongs to it. The opened
    // links are recorded for the whole process, so they are emptied here; otherwise the tests that
    // count them would see those of an earlier test.
    void SetUp() override {
        AppFixture::SetUp();
        hub->addListener(notices);
        kit::ui::UrlOpener::clearRecord();
    }
    // A notification as Alerts posts it, with an id of its own.
    LocalNotification note(json info, std::string body = "body") {
        LocalNotification notification;
        // Counted up before use: the first notification of a test has id 1001, the next 1002, so
        // two in one test never share an id.
        notification.id = ++lastId_;
        notification.alertBody = std::move(body);
        notification.userInfo = std::move(info);
        return notification;
    }
    // The state of the application travels inside the notification as "background"; the tests
    // choose between the tapped and the foreground handling with this flag alone, without moving
    // the application itself.
    json alertFrom(const std::shared_ptr<Contact>& contact, const std::string& message, bool background,
                   const char* type = "alert") {
        // A braced list of pairs that each start with a string becomes a JSON object, not an
        // array.
        return {{"id", contact->getId()}, {"alertmessage", message}, {"type", type}, {"background", background}};
    }
    // A reminder scheduled a minute ahead, as Alerts schedules them.
    static uint64_t schedule(json info) {
        // The first firing is 60 s after the clock's present time, so a reminder stays in the
        // scheduled list unless the test lets that much time pass or the delegate cancels it.
        LocalNotification reminder;
        reminder.alertBody = "reminder";
        reminder.userInfo = std::move(info);
        reminder.fireDate = kit::Clock::now() + 60;
        reminder.repeatInterval = 60;
        return LocalNotifications::scheduleLocalNotification(reminder);
    }
    // Gives one entry per scheduled notification, with an empty string where the type is missing,
    // so the size of the result is also the number of reminders left. The tests compare whole
    // lists, which shows both what was cancelled and what survived.
    static std::vector<std::string> scheduledTypes() {
        std::vector<std::string> types;
        for (const auto& scheduled : LocalNotifications::scheduledLocalNotifications())
            types.push_back(scheduled.userInfo.value("type", ""));
        return types;
    }

    // Made with the fixture object, before SetUp runs, so it is ready to be registered there.
    std::shared_ptr<StatusBarNotices> notices = std::make_shared<StatusBarNotices>();

private:
    uint64_t lastId_ = 1000;
};

TEST_F(LocalNotificationHandlingTest, NotificationsWaitForTheScreensAndAreHandledInArrivalOrder) {
    const auto selections = std::make_shared<Selections>();
    hub->addListener(selections);
    // While this flag is set the delegate keeps what arrives instead of handling it: both
    // notifications below are counted in delayedAlerts and no contact becomes active.
    app.setCreatingRoot(true);
    app.didReceiveLocalNotification(note({{"id", bob->getId()}, {"type", "live"}}));
    const auto second = note({{"id", news->getId()}, {"type", "pending"}});
    app.didReceiveLocalNotification(second);
    EXPECT_EQ(app.delayedAlerts().size(), 2u);
    EXPECT_EQ(active(), "");

    // The side menu builds its screens as it first shows: 0.3 s later the kept ones
    // are handled.
    app.removeNavBar();
    // Stops 0.01 s short of the delay, where nothing may have been handled yet; the next 0.01 s
    // reaches it exactly. Together the two steps pin the delay from both sides.
    advanceAndPump(Slydeck::kDelayedAlertsSeconds - 0.01);
    EXPECT_EQ(active(), "");
    advanceAndPump(0.01);
    EXPECT_FALSE(app.creatingRoot());
    EXPECT_TRUE(app.delayedAlerts().empty());
    EXPECT_EQ(selections->names.values(), (std::vector<std::string>{"bob", "news"}));
}

TEST_F(LocalNotificationHandlingTest, TheDevicesNotificationsReachTheDelegateOnceItListens) {
    // Has to come before the notification is presented: here the delegate gets it from the
    // device's notifications and not by a direct call as in the other tests.
    app.listenForLocalNotifications();
    LocalNotification notification;
    notification.userInfo = {{"id", bob->getId()}, {"type", "live"}};
    LocalNotifications::presentLocalNotificationNow(notification);
    // Runs the loop without moving the clock, so the delivery must not depend on time passing.
    advanceAndPump(0);
    EXPECT_EQ(active(), "bob");
}

// Each row names the contact expected to be active afterwards and whether every reminder is gone.
// A missing contact and a missing id both leave zed selected, but they differ in the second
// column: "u-missing" keeps the reminder, no id at all cancels it.
TEST_F(LocalNotificationHandlingTest, KindsWithoutADialogSelectTheirContactOrCancelEverything) {
    // Listed under "c##1", which the conversation row finds; "c##2" is never added, so its row
    // stands for a conversation that is gone.
    auto talk = Conversation::initWithId("c##1", "Talk", std::nullopt, 2, "bob", 0);
    hub->getContactList()->addConversation(talk, 0);
    // Selected before each row: a row that selects nothing leaves it.
    auto zed = User::initWithName(std::string("zed"));
    hub->getContactList()->add(zed);
    const struct {
        const char* name;
        json info;
        const char* selected;
        bool cancelsAll;
    } rows[] = {
        {"a voice message tapped later", {{"id", bob->getId()}, {"type", "live"}}, "bob", false},
        {"a waiting message of a channel", {{"id", news->getId()}, {"type", "pending"}}, "news", false},
        {"by the old key", {{"userid", bob->getId()}, {"type", "pending"}}, "bob", false},
        {"a conversation", {{"id", "c##1"}, {"type", "conversation"}}, "c##1", false},
        {"a conversation that is gone", {{"id", "c##2"}, {"type", "conversation"}}, "zed", false},
        {"a contact that is gone", {{"id", "u-missing"}, {"type", "live"}}, "zed", false},
        {"no id", {{"type", "live"}}, "zed", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hub->setActiveContact(zed);
        // No row has the type "alert", so this reminder disappears only if the handling cancels
        // everything, not just reminders of the row's own type.
        schedule({{"type", "alert"}});
        app.didReceiveLocalNotification(note(row.info));
        EXPECT_EQ(active(), row.selected);
        EXPECT_EQ(scheduledTypes().empty(), row.cancelsAll);
        // A reminder left over from this row would make the next row's list non-empty even if its
        // own reminder had been cancelled.
        LocalNotifications::cancelAllLocalNotifications();
    }
}

// The background flag is true, so the tap goes straight to the contact without a dialog. Of the
// two reminders the "alert" one goes with it, while "channel_alert" stays because the cancelling
// is by type.
TEST_F(LocalNotificationHandlingTest, ATextAlertTappedInTheBackgroundSelectsTheUserAndCancelsItsReminders) {
    schedule(alertFrom(bob, "hi", true));
    schedule({{"type", "channel_alert"}});
    app.didReceiveLocalNotification(note(alertFrom(bob, "hi", true)));
    EXPECT_EQ(active(), "bob");
    EXPECT_EQ(scheduledTypes(), std::vector<std::string>{"channel_alert"});
    EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(LocalNotificationHandlingTest, ATextAlertInTheForegroundShowsOneDialogThatANewerOneReplaces) {
    // The empty message makes the dialog fall back to its own text, "Talk to me!", checked below
    // together with the sender's name as title.
    app.didReceiveLocalNotification(note(alertFrom(bob, "", false)));
    auto first = shownDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tag, TovikAppDelegate::kCallAlertTag);
    EXPECT_EQ(first->title, bob->displayName());
    EXPECT_EQ(first->message, "Talk to me!") << "an empty alert";
    EXPECT_EQ(first->numberOfButtons(), 2);
    EXPECT_EQ(first->buttonTitleAtIndex(1), "Talk now");

    app.didReceiveLocalNotification(note(alertFrom(bob, "see https://example.org/x now", false)));
    // Gives the replaced dialog its time to go away; the count of visible dialogs is taken after
    // that and must be one.
    advanceAndPump(kit::ui::ButtonAlert::kDismissSeconds);
    ASSERT_EQ(kit::ui::ButtonAlert::visibleAlerts().size(), 1u);
    auto second = shownDialog();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->numberOfButtons(), 3) << "a link adds a button";
    EXPECT_EQ(second->buttonTitleAtIndex(2), "Go to website");
    EXPECT_EQ(app.alertConfirm(), second);

    // Scheduled after the dialog is up, so that its removal can be put down to the button and not
    // to the arrival of the alert.
    schedule(alertFrom(bob, "again", false));
    second->tapButtonAtIndex(2);
    EXPECT_TRUE(scheduledTypes().empty()) << "any button cancels the reminders";
    // The delegate lets go of the dialog and its sender as the button is tapped, before the link
    // opens. The link therefore cannot depend on these two still being set when the delay ends.
    EXPECT_EQ(app.alertConfirm(), nullptr);
    EXPECT_EQ(app.contactAlertFrom(), nullptr);
    // The link opens only when kLinkDelaySeconds have passed: nothing is recorded 0.01 s before,
    // exactly one address at the mark.
    advanceAndPump(TovikAppDelegate::kLinkDelaySeconds - 0.01);
    EXPECT_TRUE(kit::ui::UrlOpener::openedURLs().empty());
    advanceAndPump(0.01);
    ASSERT_EQ(kit::ui::UrlOpener::openedURLs().size(), 1u);
    EXPECT_EQ(kit::ui::UrlOpener::openedURLs()[0], "https://example.org/x");
    EXPECT_EQ(active(), "") << "the link button does not select";
}

// Index 1 is "Talk now" in both dialogs. For the user alert the selected contact is checked; for
// the channel alert the title and the reminders, of which "channel_alert" goes and "alert" stays.
TEST_F(LocalNotificationHandlingTest, TalkNowSelectsTheSenderOfAUserOrChannelAlert) {
    app.didReceiveLocalNotification(note(alertFrom(bob, "hi", false)));
    shownDialog()->tapButtonAtIndex(1);
    EXPECT_EQ(active(), "bob");

    json channel = alertFrom(news, "up", false, "channel_alert");
    // The author is not part of what alertFrom builds. It appears in the title after the channel's
    // display name, giving "News Room", the arrow and "Ann".
    channel["author"] = "Ann";
    app.didReceiveLocalNotification(note(channel));
    // The first dialog was closed by its button just before; this lets it finish going away so
    // that shownDialog finds the channel's.
    advanceAndPump(kit::ui::ButtonAlert::kDismissSeconds);
    const auto dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->tag, TovikAppDelegate::kChannelAlertTag);
    EXPECT_EQ(dialog->title, "News Room \u27a4 Ann");
    schedule({{"type", "channel_alert"}});
    schedule({{"type", "alert"}});
    dialog->tapButtonAtIndex(1);
    EXPECT_EQ(scheduledTypes(), std::vector<std::string>{"alert"});
}

// In the background the hub raises a notice with the function code, 4 for a picture and 6 for a
// location, and the overlay stays empty. In the foreground no notice is raised and the overlay
// carries the same code as "MessageFunction". Of the four rows, only the picture in the background
// adds to the recents.
TEST_F(LocalNotificationHandlingTest, PicturesAndLocationsByStateAsTable) {
    const struct {
        const char* name;
        json info;
        bool background;
        // Function codes expected from the hub, in order; an empty list means no notice at all.
        std::vector<int> notices;
        json statusBar;  // the fields shown, null for none
        bool recentsRow;
    } rows[] = {
        {"picture in the background",
         {{"type", "image_alert"}, {"messageGuid", "g1"}, {"author", "ann"}},
         true,
         {4},
         nullptr,
         true},
        {"picture in the foreground",
         {{"type", "image_alert"}, {"messageGuid", "g1"}},
         false,
         {},
         {{"MessageString", "g1"}, {"MessageImageName", "nav_image.png"}, {"MessageFunction", 4}},
         false},
        {"location in the background", {{"type", "location"}, {"serverId", "s1"}}, true, {6}, nullptr, false},
        {"location in the foreground",
         {{"type", "location"}, {"serverId", "s1"}},
         false,
         {},
         {{"MessageString", "s1"}, {"MessageImageName", "notification__location_received.png"}, {"MessageFunction", 6}},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row leaves bob in the recents; without the removal the second row, which
        // expects no entry, would find that one.
        Recents::removeEntry(bob);
        // The overlay's chain runs out before the next row.
        Glimbar::sharedInstance().clear();
        advanceAndPump(Glimbar::kFadeSeconds);
        advanceAndPump(Glimbar::kStepSeconds);
        notices->functions.clear();
        // The row is const, so the id and the flag go into a copy. The copy serves both the
        // reminder and the notification, which therefore have the same type.
        json info = row.info;
        info["id"] = bob->getId();
        info["background"] = row.background;
        // One reminder of the row's own type and one of another type: the first must be cancelled
        // and the second must remain.
        schedule(info);
        schedule({{"type", "alert"}});
        app.didReceiveLocalNotification(note(info, "bob sent a picture"));
        advanceAndPump(0);
        EXPECT_EQ(notices->functions.values(), row.notices);
        // Read after the loop has run, since the reference shows the overlay's present message and
        // not the one from the time of the call.
        const json& shown = Glimbar::sharedInstance().shownMessage();
        if (row.statusBar.is_null()) {
            EXPECT_TRUE(shown.is_null());
        } else {
            // A missing key reads as null and so differs from the expected value; the key is
            // printed to tell which field failed. The fields that are the same for both foreground
            // rows are checked after the loop.
            for (const auto& [key, value] : row.statusBar.items()) EXPECT_EQ(shown.value(key, json()), value) << key;
            EXPECT_EQ(shown.value("MessageText", ""), "bob sent a picture");
            EXPECT_EQ(shown.value("MessageContactName", ""), "bob");
            EXPECT_EQ(shown.value("MessageDuration", 0), 3);
        }
        const auto recent = Recents::getEntry(bob);
        EXPECT_EQ(recent.has_value(), row.recentsRow);
        // Guards the reads when there is no entry; whether there should be one has been checked
        // just above.
        if (recent) {
            EXPECT_EQ(recent->mediaGuid, "g1");
            EXPECT_EQ(recent->author, "ann");
        }
        EXPECT_EQ(scheduledTypes(), std::vector<std::string>{"alert"}) << "its own kind is cancelled";
        // The "alert" reminder is still scheduled here and would appear twice in the next row's
        // list.
        LocalNotifications::cancelAllLocalNotifications();
    }
}

// Takes the four foreground kinds that would show a dialog or an overlay, with an id that no
// listed contact has. The reminder has the same type as the notification, so it would be the one
// cancelled if the handling went on past the missing contact.
TEST_F(LocalNotificationHandlingTest, AnAlertFromAContactNotListedShowsAndCancelsNothing) {
    for (const char* type : {"alert", "channel_alert", "image_alert", "location"}) {
        SCOPED_TRACE(type);
        schedule({{"type", type}});
        app.didReceiveLocalNotification(note({{"id", "u-missing"}, {"type", type}, {"background", false}}));
        EXPECT_EQ(shownDialog(), nullptr);
        EXPECT_TRUE(Glimbar::sharedInstance().shownMessage().is_null());
        EXPECT_EQ(scheduledTypes().size(), 1u);
        LocalNotifications::cancelAllLocalNotifications();
    }
}

// "Alert" and "alert" differ in case only, and cancelling "alert" removes just the second. Called
// without a type, cancelAllAlerts takes whatever is left.
TEST_F(LocalNotificationHandlingTest, CancellingMatchesTheTypeExactly) {
    schedule({{"type", "Alert"}});
    schedule({{"type", "alert"}});
    schedule({{"type", "location"}});
    app.cancelAllAlerts("alert");
    EXPECT_EQ(scheduledTypes(), (std::vector<std::string>{"Alert", "location"}));
    app.cancelAllAlerts();
    EXPECT_TRUE(scheduledTypes().empty());
}

TEST_F(LocalNotificationHandlingTest, OnReturnOnlyTheNewestReminderIsShownAndTheOlderOnesStay) {
    for (const char* message : {"one", "two", "three"}) {
        schedule(alertFrom(bob, message, false));
        // Moves the fire dates a second apart, at 60, 61 and 62 s after the start, so that "three"
        // is clearly the newest. Only three seconds pass in all, so none of them has fired by
        // itself.
        kit::Clock::advance(1);
    }
    app.checkForAlerts("alert");
    const auto dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->message, "three");
    // Showing "three" takes that reminder off the schedule; "one" and "two" remain.
    EXPECT_EQ(scheduledTypes().size(), 2u);
}

// The last two arguments of the event are the positive and the negative answer. With neither there
// is no dialog, just a log line; with one the dialog has a single button; with both the negative
// one stands at index 0 and the positive one at index 1.
TEST_F(LocalNotificationHandlingTest, ServiceAlertDialogsByTheirAnswers) {
    kit::log::Capture log;
    app.handleServiceAlert(*ServiceAlertEvent::initWithId("a", "m", "t", "https://example.org/s", "", ""));
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_TRUE(log.contains("HandleServiceAlert: Missing both positive and negative response"));

    // Only a positive answer: one button, which does nothing.
    app.onEvent(ServiceAlertEvent::initWithId("b", "", "", "https://example.org/s", "OK", ""));
    // The dialog comes after a delay of its own, so the clock has to move before it can be looked
    // up.
    advanceAndPump(TovikAppDelegate::kServiceAlertDelaySeconds);
    auto dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->numberOfButtons(), 1);
    // The event has an empty message, and the dialog puts this text in its place.
    EXPECT_EQ(dialog->message, "Service alert");
    dialog->tapButtonAtIndex(0);
    // Leaves ample time for a delayed link to open, so the empty list shows that this button opens
    // none although the event carries an address.
    advanceAndPump(1);
    EXPECT_TRUE(kit::ui::UrlOpener::openedURLs().empty());
    EXPECT_NE(app.serviceAlert(), nullptr);

    // Both answers: the positive one opens the link 0.2 s later.
    app.onEvent(ServiceAlertEvent::initWithId("c", "Read this", "News", "https://example.org/s", "Open", "Later"));
    advanceAndPump(TovikAppDelegate::kServiceAlertDelaySeconds);
    dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->buttonTitleAtIndex(0), "Later");
    EXPECT_EQ(dialog->buttonTitleAtIndex(1), "Open");
    dialog->tapButtonAtIndex(1);
    // With two buttons the tap makes the delegate drop the dialog at once, unlike the
    // single-button case above, where it is still held.
    EXPECT_EQ(app.serviceAlert(), nullptr);
    advanceAndPump(TovikAppDelegate::kLinkDelaySeconds);
    ASSERT_EQ(kit::ui::UrlOpener::openedURLs().size(), 1u);
    EXPECT_EQ(kit::ui::UrlOpener::openedURLs()[0], "https://example.org/s");
}

TEST_F(LocalNotificationHandlingTest, TheLogNamesTheKindAndIdButNotTheText) {
    kit::log::Capture log;
    // The text is given twice, in the user info and in the body of the notification, so the check
    // covers a log line made from either of them.
    app.didReceiveLocalNotification(note(alertFrom(bob, "my secret plans", true), "bob: my secret plans"));
    EXPECT_TRUE(log.contains("[QAD] Received local notification: type alert id " + bob->getId()));
    EXPECT_FALSE(log.contains("my secret plans"));
}

// Here the true flag gives the dialog a button at index 1 that leads to the settings. The address
// is opened during the tap: the clock is not moved before the check, in contrast to the links of
// the other dialogs.
TEST_F(LocalNotificationHandlingTest, TheSettingsAlertOpensTheSettingsPage) {
    app.alertMessage("Allow the microphone", true);
    auto dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->tapButtonAtIndex(1);
    ASSERT_EQ(kit::ui::UrlOpener::openedURLs().size(), 1u);
    EXPECT_EQ(kit::ui::UrlOpener::schemeOf(kit::ui::UrlOpener::openedURLs()[0]), "app-settings");
}

}  // namespace
}  // namespace tovik
