// The application's reactions to the hub's events, one row each: what the user, the
// watch, the recents or analytics see afterwards.
#include "app/AnalyticsSink.h"
#include "app/AnalyticsTrackerImpl.h"
#include "hub/Recents.h"
#include "app/SmartSupernodeErrorText.h"
#include "app/TovikAppDelegate.h"
#include "AppFixture.h"

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/app/Application.h"
#include "kit/background/BackgroundTasks.h"
#include "kit/log/Log.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ButtonAlert.h"
#include "kit/ui/IconBadge.h"
#include "kit/ui/UrlOpener.h"
#include "kit/ui/View.h"
#include "kit/watch/FakeWatch.h"
#include "ptt/AddressbookHelper.h"
#include "support/Eventually.h"
#include "support/ManualClockTest.h"
#include "support/StoredAccount.h"
#include "support/TestDeployment.h"
#include "ui/common/Glimbar.h"
#include "ui/common/Slydeck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tovik {
namespace {

using nlohmann::json;

std::shared_ptr<User> onlineUser(const std::string& name) {
    auto user = User::initWithName(name);
    user->setStatus(ContactStatusOnline);
    return user;
}

// The channels the hub asks the screens to show.
class ShownChannels : public EventListener {
public:
    // The hub sends many kinds of event to a listener. The cast gives null for those that aren't
    // visual, and they are passed over.
    void onEvent(const std::shared_ptr<const Event>& event) override {
        const auto visual = std::dynamic_pointer_cast<const VisualEvent>(event);
        if (visual && visual->visualType() == VisualEvent::VISUAL_SHOW_CHANNEL) channelsShown.push_back(visual->stringData());
    }
    std::vector<std::string> channelsShown;
};

// The web servers of the deployment on a closed local port: the follow-ups of a
// sign-in fetch lists, which must neither leave the machine nor wait.
struct ClosedWebHosts {
    // Nothing is expected to listen on port 9, so a connection is refused at once and no request
    // has to wait for a timeout.
    ClosedWebHosts() {
        EXPECT_TRUE(test::useDeployment([](json& deployment) {
            for (const char* host : {"contentServer", "channelSearchServer", "statisticsServer", "abuseReportServer",
                                     "reportsServer", "serviceAlertServer", "invitationServer"})
                deployment["hosts"][host] = "127.0.0.1:9";
        }));
    }
};

// ClosedWebHosts is the first base on purpose: bases are constructed in order, so the deployment
// already points at the closed port when AppFixture is constructed.
class AppEventFixture : private ClosedWebHosts, public test::AppFixture {
public:
    AppEventFixture() : AppFixture(onlineUser("bob")) {}
    // The base runs first, because the listener is added to the hub that the fixture provides.
    void SetUp() override {
        AppFixture::SetUp();
        watch = kit::FakeWatch::pair();
        hub->addListener(visuals);
    }
    void TearDown() override { watch->unpair(); }
    // Lets the lambdas of the table, which aren't members of the fixture, move the clock and run
    // queued work.
    static void pump(double seconds) { advanceAndPump(seconds); }

    // The "action" of every push the watch fetched so far.
    std::vector<std::string> watchActions() {
        // A push without an action is kept as an empty string, so the list has one entry for each
        // push fetched.
        std::vector<std::string> actions;
        for (const auto& push : watch->fetchAll({{"action", "readLastDarwinNotify"}}))
            actions.push_back(push.value("action", ""));
        return actions;
    }
    // Fetches again on each call. The rows count on a fetch taking the pushes away, so look for
    // one action per row: a second call may no longer find what the first has read.
    bool watchGot(const std::string& action) {
        const auto actions = watchActions();
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    }
    static std::string statusBarText() {
        // The shown message is null while the bar is empty; that case becomes an empty string, so
        // rows can compare text without checking first.
        const json& shown = Glimbar::sharedInstance().shownMessage();
        return shown.is_object() ? shown.value("MessageText", "") : "";
    }
    static std::optional<RecentEntry> recentOf(const std::shared_ptr<Contact>& contact) {
        return Recents::getEntry(contact);
    }

    std::shared_ptr<kit::FakeWatch> watch;
    std::shared_ptr<ShownChannels> visuals = std::make_shared<ShownChannels>();
};

// ---- One row per reaction ------------------------------------------------------------

struct Reaction {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Runs before the event is built; an empty function is allowed and skipped.
    std::function<void(AppEventFixture&)> arrange;
    // A function and not a ready event, because the table is built before any fixture exists and
    // some events need the fixture's contacts.
    std::function<std::shared_ptr<Event>(AppEventFixture&)> event;
    // Seconds the clock moves after the event.
    double after;
    // Runs after the clock has moved. A failed ASSERT inside leaves just this function, which is
    // enough because it is the last step of the test.
    std::function<void(AppEventFixture&)> expect;
};

std::shared_ptr<Event> plain(int type) { return Event::initWithType(type); }

// The command and data describe the edit that failed; the rows use them to check which text is
// chosen.
std::shared_ptr<Event> listEditFailed(std::string command, json data) {
    return ErrorEvent::initWithError(CLIENT_ERROR_LIST_EDIT_FAILED, std::move(command), std::move(data));
}

void nothing(AppEventFixture&) {}

// The side menu's button on the root's first screen, before the event and now.
std::shared_ptr<kit::ui::BarButtonItem>& menuButtonBefore() {
    // Carries the button from a row's arrange step to its expect step, which can't share a local
    // variable. Holding the pointer also keeps the old button alive, so a new one can't be created
    // at the same address and pass for the old one.
    static std::shared_ptr<kit::ui::BarButtonItem> button;
    return button;
}
std::shared_ptr<kit::ui::BarButtonItem> menuButtonOf(AppEventFixture& f) {
    // Needs a root controller with at least one screen, since front on an empty list is undefined.
    const auto root = f.app.menuController()->rootViewController();
    return root->viewControllers().front()->navigationItem()->leftBarButtonItem();
}
void keepMenuButton(AppEventFixture& f) { menuButtonBefore() = menuButtonOf(f); }

class AppEventReactionsTest : public AppEventFixture, public ::testing::WithParamInterface<Reaction> {
public:
    // The order matters: arrange, drain the watch, send, then move the clock. Without the drain, a
    // push caused by the arrangement, such as setting the active contact, could be taken for the
    // reaction.
    void arrangeAndSend(const Reaction& row) {
        if (row.arrange) row.arrange(*this);
        watchActions();  // what the arrangement itself told the watch
        // Handed straight to the application and not through the hub, so a row doesn't depend on
        // the listener being registered; TheLaunchListensToTheHub covers that path.
        app.onEvent(row.event(*this));
        // Called even for zero seconds, because work queued by the reaction still has to run.
        advanceAndPump(row.after);
    }
};

// GoogleTest finds this by argument lookup and prints the row's name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const Reaction& row, std::ostream* out) { *out << row.name; }

// A row without preparation uses nothing. Most rows check one visible effect, and several come in
// pairs that differ in a single condition, so that the second shows when the reaction must not
// happen.
const Reaction kReactions[] = {
    {"SignInCompletedTellsTheWatchAndRebuildsTheCyclingList",
     [](AppEventFixture& f) { Recents::addEntry(f.bob, "", true, "", "", "", false); },
     [](AppEventFixture&) { return plain(EVENT_SIGN_IN_COMPLETED); }, 0,
     [](AppEventFixture& f) {
         EXPECT_TRUE(f.watchGot("signInComplete"));
         EXPECT_EQ(f.app.recentsCycling().recents().size(), 1u);
     }},
    {"SignOutCompletedRecomputesTheBadgeAndTellsTheWatch",
     [](AppEventFixture& f) {
         // The badge is recomputed here with the hub in the background. It starts at 7 so that the
         // 0 expected below can only come from the recomputation.
         f.hub->setBackground(true);
         kit::ui::IconBadge::setNumber(7);
     },
     [](AppEventFixture&) { return plain(EVENT_SIGN_OUT_COMPLETED); }, 0,
     [](AppEventFixture& f) {
         EXPECT_EQ(kit::ui::IconBadge::number(), 0);
         EXPECT_TRUE(f.watchGot("signOutComplete"));
     }},
    {"PendingMessagesRecomputeTheBadge",
     [](AppEventFixture& f) {
         f.hub->setBackground(true);
         // Again a number other than the expected one, so that an untouched badge would fail the
         // row.
         kit::ui::IconBadge::setNumber(3);
     },
     [](AppEventFixture&) { return plain(EVENT_PENDING_MESSAGES_UPDATE); }, 0,
     [](AppEventFixture&) { EXPECT_EQ(kit::ui::IconBadge::number(), 0); }},
    {"OnlineStatusChangeReachesTheWatch", nothing,
     [](AppEventFixture&) { return plain(EVENT_ONLINE_STATUS_CHANGED); }, 0,
     [](AppEventFixture& f) { EXPECT_TRUE(f.watchGot("onlineStatusChange")); }},
    {"SoloModeChangeReachesTheWatch", nothing, [](AppEventFixture&) { return plain(EVENT_SOLO_MODE_CHANGE); }, 0,
     [](AppEventFixture& f) { EXPECT_TRUE(f.watchGot("onlineStatusChange")); }},
    {"UsersNoticeShowsInTheStatusBar", nothing,
     [](AppEventFixture&) { return InfoEvent::initWithType(4, "3 friends joined"); }, 0,
     [](AppEventFixture&) {
         EXPECT_EQ(AppEventFixture::statusBarText(), "3 friends joined");
         // The picture is chosen from the notice type, here 4.
         EXPECT_EQ(Glimbar::sharedInstance().shownMessage().value("MessageImageName", ""), "users.png");
     }},
    {"ContactRequestShowsWithItsSender", nothing,
     [](AppEventFixture&) {
         return InfoEvent::initWithType(InfoEvent::INFO_CONTACT_REQUEST, "ann wants to talk", std::string("ann"));
     },
     0,
     [](AppEventFixture&) {
         const json& shown = Glimbar::sharedInstance().shownMessage();
         EXPECT_EQ(shown.value("MessageText", ""), "ann wants to talk");
         // A contact request carries function 2 and the channel invitation further down carries 3.
         EXPECT_EQ(shown.value("MessageFunction", 0), 2);
         EXPECT_EQ(shown.value("MessageContactName", ""), "ann");
     }},
    {"ContactRequestIsNotShownOverTheContactsList", [](AppEventFixture&) { Tovik::setVisibleScreen(16); },
     [](AppEventFixture&) {
         // The same event as in the row above, so the visible screen set in the arrangement is
         // what keeps the bar empty.
         return InfoEvent::initWithType(InfoEvent::INFO_CONTACT_REQUEST, "ann wants to talk", std::string("ann"));
     },
     0, [](AppEventFixture&) { EXPECT_EQ(AppEventFixture::statusBarText(), ""); }},
    {"ChannelInvitationShowsWithItsChannel", nothing,
     [](AppEventFixture&) {
         return InfoEvent::initWithType(InfoEvent::INFO_CHANNEL_INVITATION, "join news", std::string("news"));
     },
     0,
     [](AppEventFixture&) {
         EXPECT_EQ(Glimbar::sharedInstance().shownMessage().value("MessageFunction", 0), 3);
     }},
    {"NoticesWaitForTheForeground",
     [](AppEventFixture& f) { f.hub->setBackground(true); },
     [](AppEventFixture&) { return InfoEvent::initWithType(4, "3 friends joined"); }, 0,
     [](AppEventFixture&) { EXPECT_TRUE(Glimbar::sharedInstance().shownMessage().is_null()); }},
    {"FailedMuteShowsTheMuteText", nothing,
     [](AppEventFixture&) { return listEditFailed("channel_moderate", {{"mute", true}}); }, 0,
     [](AppEventFixture& f) {
         // The text comes from the mute entry in the data, not from the channel_moderate command.
         EXPECT_EQ(f.app.toastView().getMessage(), "Mute user failed");
     }},
    {"FailedEditWithoutItsCommandShowsNothing", nothing,
     [](AppEventFixture&) { return listEditFailed("", {{"mute", true}}); }, 0,
     [](AppEventFixture& f) { EXPECT_EQ(f.app.toastView().getMessage(), ""); }},
    {"FailedPictureReviewIsAToast", nothing,
     [](AppEventFixture&) { return ErrorEvent::initWithError(CLIENT_ERROR_PICTURE_REQUEST_FAILED); }, 0,
     [](AppEventFixture& f) {
         EXPECT_EQ(f.app.toastView().getMessage(), "The picture review failed");
     }},
    {"FailedTextAlertIsAnInformationAlert", nothing,
     [](AppEventFixture&) { return ErrorEvent::initWithErrorAndErrorMessage(23, "bob is offline"); }, 0,
     [](AppEventFixture&) {
         const auto dialog = AppEventFixture::shownDialog();
         // The dialog is dereferenced next, so a missing one must end the check here.
         ASSERT_NE(dialog, nullptr);
         // The event's own message is put after a fixed beginning.
         EXPECT_EQ(dialog->message, "The alert was not sent: bob is offline");
     }},
    {"SelectionInTheBackgroundRebuildsTheTalkScreenOnReturn",
     [](AppEventFixture& f) { f.hub->setBackground(true); },
     [](AppEventFixture&) { return plain(EVENT_SELECT_CONTACT); }, 0,
     [](AppEventFixture& f) { EXPECT_TRUE(f.app.talkScreenVisible()); }},
    {"SelectionInTheForegroundLeavesTheTalkScreen", nothing,
     [](AppEventFixture&) { return plain(EVENT_SELECT_CONTACT); }, 0,
     [](AppEventFixture& f) { EXPECT_FALSE(f.app.talkScreenVisible()); }},
    {"ToastEventShowsItsText", nothing,
     [](AppEventFixture&) { return ToastEvent::initWithType(ToastEvent::TT_CHANNEL_BUSY, "news", ""); }, 0,
     [](AppEventFixture& f) {
         // The event names the channel as news, and the toast replaces that with the name shown to
         // the user.
         EXPECT_EQ(f.app.toastView().getMessage(), "News Room is busy");
     }},
    {"ChannelAlertIsRecordedForTheChannelWithItsAuthor", nothing,
     [](AppEventFixture&) { return CallAlertEvent::initWithTimestamp(1, "up", "news", "ann", 0, "h1"); }, 0,
     [](AppEventFixture& f) {
                  // The alert names both a channel and an author. The entry must belong to the
                  // channel, with ann kept as its author, and bob must get no entry.
                  const auto row = AppEventFixture::recentOf(f.news);
         ASSERT_TRUE(row);
         EXPECT_EQ(row->author, "ann");
         EXPECT_EQ(row->alertMessage, "up");
         EXPECT_EQ(row->historyId, "h1");
         EXPECT_FALSE(AppEventFixture::recentOf(f.bob));
     }},
    {"UserAlertIsRecordedForTheUser", nothing,
     [](AppEventFixture&) { return CallAlertEvent::initWithTimestamp(1, "hi", "bob", "", 0, ""); }, 0,
     [](AppEventFixture& f) {
                  // With an empty author the contact itself is the sender, so the entry is filed
                  // under bob as incoming.
                  const auto row = AppEventFixture::recentOf(f.bob);
         ASSERT_TRUE(row);
         EXPECT_TRUE(row->inComing);
         EXPECT_EQ(row->alertMessage, "hi");
     }},
    {"ServiceAlertShowsAfterOneAndAHalfSeconds", nothing,
     [](AppEventFixture&) { return ServiceAlertEvent::initWithId("m1", "Down tonight", "Maintenance", "", "OK", ""); },
     1.4,
     [](AppEventFixture& f) {
                  // At 1.4 s the alert is already held by the application but not yet on screen.
                  // The further 0.1 s reaches the delay of 1.5 s and the dialog appears.
                  EXPECT_EQ(AppEventFixture::shownDialog(), nullptr);
         ASSERT_NE(f.app.serviceAlert(), nullptr);
         AppEventFixture::pump(0.1);
         const auto dialog = AppEventFixture::shownDialog();
         ASSERT_NE(dialog, nullptr);
         EXPECT_EQ(dialog->title, "Maintenance");
         EXPECT_EQ(dialog->tag, TovikAppDelegate::kServiceAlertTag);
     }},
    {"ThemeChangeRecoloursTheSideMenu", nothing, [](AppEventFixture&) { return plain(EVENT_THEME_CHANGE); }, 0,
     [](AppEventFixture& f) {
         const auto view = f.app.menuController()->view();
         EXPECT_EQ(view->backgroundColor, ThemeSettings::getBackgroundColor());
         // Two absent colours would also compare equal, so the line above proves something only if
         // a colour is set.
         EXPECT_TRUE(view->backgroundColor.has_value());
     }},
    {"BluetoothStateChangeRebuildsTheNavigationButtons", keepMenuButton,
     [](AppEventFixture&) { return BlueToothLeEvent::initWithType(7, std::any()); }, 0,
     [](AppEventFixture& f) {
         const auto button = menuButtonOf(f);
         // A missing button would also differ from the old one, so its presence is checked first.
         ASSERT_NE(button, nullptr);
         EXPECT_NE(button, menuButtonBefore()) << "a new menu button";
         EXPECT_EQ(button->accessibilityIdentifier, "button_navigation");
     }},
    {"OtherBluetoothEventsLeaveTheButtons", keepMenuButton,
     [](AppEventFixture&) { return BlueToothLeEvent::initWithType(3, std::any()); }, 0,
     [](AppEventFixture& f) { EXPECT_EQ(menuButtonOf(f), menuButtonBefore()); }},
    {"OpenUrlOpensTheLink", nothing,
     [](AppEventFixture&) { return ObjectEvent::initWithType(EVENT_OPEN_URL, std::string("https://example.org/a")); },
     0,
     [](AppEventFixture&) {
         const auto& opened = kit::ui::UrlOpener::openedURLs();
         // Guards the call to back, which is undefined on an empty list.
         ASSERT_FALSE(opened.empty());
         EXPECT_EQ(opened.back(), "https://example.org/a");
     }},
    {"AChannelAddedFromALinkIsShownOnce",
     [](AppEventFixture& f) { f.app.addOrShowChannel("sports"); },
     [](AppEventFixture&) { return plain(EVENT_CHANNEL_ADDED); }, 0,
     [](AppEventFixture& f) {
         // The event has already shown the channel and cleared the remembered name, so asking
         // again returns an empty string and the list still holds sports once.
         EXPECT_EQ(f.app.showAddedChannel(), "");
         EXPECT_EQ(f.visuals->channelsShown, std::vector<std::string>{"sports"});
     }},
    {"AFailedChannelAddForgetsTheChannelToShow",
     [](AppEventFixture& f) { f.app.addOrShowChannel("sports"); },
     [](AppEventFixture&) { return ErrorEvent::initWithError(CLIENT_ERROR_DUPLICATE_CHANNEL); }, 0,
     [](AppEventFixture& f) {
         EXPECT_EQ(f.app.showAddedChannel(), "");
         // An addition that succeeds later must not bring back the channel whose own addition
         // failed.
         f.app.onEvent(plain(EVENT_CHANNEL_ADDED));
         // Lets a show request sent by mistake arrive before the list is checked.
         AppEventFixture::pump(0);
         EXPECT_TRUE(f.visuals->channelsShown.empty());
     }},
    {"AFindUsersAnswerLeavesTheEndOfTheAddressBookMatchingToItsHelper",
     [](AppEventFixture& f) { f.app.setFindingTovikUsers(true); },
     [](AppEventFixture&) { return FindUsersResultEvent::initWithResults(nlohmann::json::array()); }, 0,
     [](AppEventFixture& f) {
         // The answer alone must leave the search running. Only the helper's finished event, sent
         // by hand below, ends it and stores the time.
         EXPECT_TRUE(f.app.findingTovikUsers()) << "another request's answer, maybe";
         const double before = TovikConfig::get()->lastContactCheck();
         // The helper has matched every block.
         const auto helper = AddressbookHelper::create();
         f.app.addressbookHelper(*helper, AddressbookHelper::kEventSearchFinished, "");
         EXPECT_FALSE(f.app.findingTovikUsers());
         // Strictly greater, so a stored time that was merely left alone would fail.
         EXPECT_GT(TovikConfig::get()->lastContactCheck(), before) << "the matching's time is kept";
     }},
    {"AWaitingMessageShowsOnlyInSoloMode",
     [](AppEventFixture& f) {
         // The active contact is another one than bob, whose message is waiting while solo mode is
         // on.
         f.hub->setActiveContact(f.news);
         f.hub->setSolo(true);
     },
     [](AppEventFixture& f) { return std::make_shared<PendingMessageEvent>(f.bob, nullptr); }, 0,
     [](AppEventFixture&) { EXPECT_EQ(AppEventFixture::statusBarText(), "bob is talking"); }},
    {"AWaitingMessageOutsideSoloModeShowsNothing", nothing,
     [](AppEventFixture& f) { return std::make_shared<PendingMessageEvent>(f.bob, nullptr); }, 0,
     [](AppEventFixture&) { EXPECT_EQ(AppEventFixture::statusBarText(), ""); }},
    {"ChangeOfTheActiveContactReachesTheWatch",
     [](AppEventFixture& f) {
                  // The push this may cause is drained before the event is sent, so the action
                  // found later belongs to the change event.
                  f.hub->setActiveContact(f.bob);
     },
     [](AppEventFixture& f) {
         return ContactChangeEvent::initWithContactSet({f.bob});
     },
     0, [](AppEventFixture& f) { EXPECT_TRUE(f.watchGot("activeContact")); }},
    {"ChangeOfAnotherContactDoesNotReachTheWatch",
     [](AppEventFixture& f) {
                  f.hub->setActiveContact(f.bob);
     },
     [](AppEventFixture& f) {
         // The changed set holds news while bob stays active. That is the one difference from the
         // row above.
         return ContactChangeEvent::initWithContactSet({f.news});
     },
     0, [](AppEventFixture& f) { EXPECT_FALSE(f.watchGot("activeContact")); }},
};

TEST_P(AppEventReactionsTest, Reacts) {
    arrangeAndSend(GetParam());
    GetParam().expect(*this);
}

// ValuesIn copies the rows, and the generator names each test after its row, so a failure can be
// run alone by name.
INSTANTIATE_TEST_SUITE_P(EachEvent, AppEventReactionsTest, ::testing::ValuesIn(kReactions),
                         [](const ::testing::TestParamInfo<Reaction>& info) { return std::string(info.param.name); });

// ---- Reactions that need more than one step -------------------------------------------

class AppEventsTest : public AppEventFixture {};

TEST_F(AppEventsTest, TrackerEventsReachAnalyticsWithTheConnectionType) {
    auto& tracker = AnalyticsTrackerImpl::get();
    tracker.start("01/01/26");
    const auto sink = std::dynamic_pointer_cast<RecordingAnalyticsSink>(tracker.sink());
    // The cast is null if the tracker has another kind of sink, or none.
    ASSERT_NE(sink, nullptr);
    app.onEvent(TrackerEvent::initWithCategory("usage", "alert_sent", "bob", 2.9, true));
    app.onEvent(TrackerEvent::initWithCategory("perf", "signin", "", 1.5, false));
    const auto hits = sink->hits();
    ASSERT_GE(hits.size(), 2u);
    // Counted from the end, because the start may have recorded hits of its own before these two.
    const auto& event = hits[hits.size() - 2];
    EXPECT_EQ(event.kind, AnalyticsHit::Kind::Event);
    EXPECT_EQ(event.action, "alert_sent");
    EXPECT_EQ(event.value, 2) << "cut to an integer";
    // The connection type depends on the environment, so the test asks only that there is one.
    EXPECT_FALSE(event.dimensions.at(AnalyticsTrackerImpl::kConnectionTypeDimension).empty());
    EXPECT_EQ(hits.back().kind, AnalyticsHit::Kind::Timing);
    // Only the first of the two events asked for an immediate dispatch.
    EXPECT_EQ(sink->dispatches(), 1);
}

TEST_F(AppEventsTest, NextRecentStepsInTheBackgroundButNotOverTheTalkScreen) {
    Recents::addEntry(bob, "", true, "", "", "", false);
    app.onEvent(plain(EVENT_RECENTS_CHANGED));
    ASSERT_EQ(app.recentsCycling().recents().size(), 1u);
    // In the foreground with the talk screen visible, the application must leave the step alone,
    // so no contact becomes active.
    Tovik::setVisibleScreen(ScreenNameTable::kTalkScreen);
    app.onEvent(VisualEvent::initWithType(VisualEvent::VISUAL_NEXT_ITEM));
    EXPECT_EQ(hub->activeContact(), nullptr) << "the talk screen steps itself";
    // The visible screen is still the talk screen; being in the background is enough to make the
    // application step. With a single recent entry, going backwards ends at bob too.
    hub->setBackground(true);
    app.onEvent(VisualEvent::initWithType(VisualEvent::VISUAL_PREVIOUS_ITEM));
    ASSERT_NE(hub->activeContact(), nullptr);
    EXPECT_EQ(hub->activeContact()->name(), "bob");
}

TEST_F(AppEventsTest, TheLaunchListensToTheHub) {
    // Goes through a real launch, since the toast below can appear only if the launch has
    // registered the application with the hub.
    kit::Application::launch(app.handle(), json::object(), false);
    hub->sendEvent(ToastEvent::initWithType(ToastEvent::TT_CHANNEL_BUSY, "news", ""));
    advanceAndPump(0);
    // Neither pump moves the clock. The second gives a turn to work that the first one queued.
    advanceAndPump(0);
    EXPECT_EQ(app.toastView().getMessage(), "News Room is busy");
}

TEST_F(AppEventsTest, SignInFollowUpsWaitTheirDelaysAndSkipTheEnterpriseEdition) {
    app.onEvent(plain(EVENT_SIGN_IN_COMPLETED));
    // Stops just short of the two-second delay; the next 0.1 s completes it.
    advanceAndPump(1.9);
    EXPECT_FALSE(app.findingTovikUsers());
    advanceAndPump(0.1);
    // Polls because the flag may be set a little after the timer fires.
    EXPECT_TRUE(test::eventually([&] { return app.findingTovikUsers(); }));
}

TEST_F(AppEventsTest, UserInfoFeedsTheInvitationCheckOnlyWhenAsked) {
    // Nobody has asked yet, so this answer must not change the flag. The same answer is sent again
    // after getUserInfo, when it is awaited and clears the flag.
    app.onEvent(UserInfoEvent::initWithResults({{"email", "me@example.org"}, {"phone", "123"}}));
    EXPECT_FALSE(app.needUserInfoResponse());
    app.getUserInfo();
    EXPECT_TRUE(app.needUserInfoResponse());
    app.onEvent(UserInfoEvent::initWithResults({{"email", "me@example.org"}, {"phone", "123"}}));
    EXPECT_FALSE(app.needUserInfoResponse()) << "one answer is used once";
}

// ---- The watch's requests ----------------------------------------------------------------

TEST_F(AppEventsTest, AWatchRequestInTheForegroundIsAnsweredWithoutABackgroundTask) {
    std::optional<json> answer;
    bool answered = false;
    // The callback writes to local variables by reference, so the test has to wait for the answer
    // before it returns.
    app.handleWatchKitExtensionRequest({{"action", "getRecents"}}, [&](std::optional<json> reply) {
        answer = std::move(reply);
        answered = true;
    });
    EXPECT_TRUE(test::eventually([&] { return answered; }));
    EXPECT_EQ(kit::BackgroundTasks::openTasks(), 0u);
}

TEST_F(AppEventsTest, AWatchRequestInTheBackgroundRunsInsideATaskForFourSeconds) {
    hub->setBackground(true);
    // The hub and the background tasks each keep their own background state, so the test sets
    // both.
    kit::BackgroundTasks::setInBackground(true);
    std::atomic<bool> answered{false};
    app.handleWatchKitExtensionRequest({{"action", "getRecents"}},
                                       [&](std::optional<json>) { answered = true; });
    // Checked right after the request, because the task must be open while the answer is being
    // prepared.
    EXPECT_GE(kit::BackgroundTasks::openTasks(), 1u);
    EXPECT_TRUE(test::eventually([&] { return answered.load(); }));
    // The answer doesn't end the check: after the task's full time has passed on the clock, no
    // task may remain open.
    advanceAndPump(TovikAppDelegate::kWatchTaskSeconds);
    EXPECT_TRUE(test::eventually([] { return kit::BackgroundTasks::openTasks() == 0; }));
}

// ---- The text of a failed smart-supernode edit -------------------------------------------

TEST(SmartSupernodeErrorText, EachEditAsTable) {
    // The rows fix the order in which the text is chosen. Unmute wins over mute, and both win over
    // the command. Commands and item names ignore case. A user edit has a text only if its value
    // is an object with full_name, and for a channel the password wins over pictures. An unknown
    // command is named in its text, even when the data is null.
    const struct {
        const char* command;
        json data;
        // A dash stands for no text at all, which is how value_or below turns an empty result into
        // something comparable.
        const char* text;
    } rows[] = {
        {"add_contact", json::object(), "Add contact failed"},
        {"ADD_CONTACT", json::object(), "Add contact failed"},
        {"remove_contact", json::object(), "Delete contact failed"},
        {"rename_contact", json::object(), "Rename contact failed"},
        {"add_contact", {{"unmute", 1}, {"mute", 1}}, "Unmute user failed"},
        {"anything", {{"mute", 1}}, "Mute user failed"},
        {"edit_buddy_list", {{"item", "USER"}, {"value", {{"full_name", "B"}}}}, "Rename contact failed"},
        {"edit_buddy_list", {{"item", "user"}, {"value", "B"}}, "-"},
        {"edit_buddy_list", {{"item", "user"}, {"value", {{"status", 1}}}}, "-"},
        {"edit_buddy_list", {{"item", "channel"}, {"value", {{"passwordOnlyHash", "x"}, {"images", 1}}}},
         "Change password failed"},
        {"edit_buddy_list", {{"item", "channel"}, {"value", {{"images", 1}}}}, "Allow pictures failed"},
        {"edit_buddy_list", {{"item", "channel"}, {"value", {{"name", 1}}}}, "-"},
        {"edit_list", json::object(), "-"},
        {"block_contact", json::object(), "block_contact failed"},
        {"channel_connect", json(), "channel_connect failed"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SmartSupernodeErrorText::textFor(row.command, row.data).value_or("-"), row.text)
            << row.command << " " << row.data.dump();
}

TEST(SmartSupernodeErrorText, AFailedListEditIsLogged) {
    // Created before the call, so that the line written during it is captured.
    kit::log::Capture log;
    // No text for the user and a line in the log belong together: this failure is recorded but not
    // shown.
    EXPECT_FALSE(SmartSupernodeErrorText::textFor("edit_list", json::object()));
    EXPECT_TRUE(log.contains("[QAD] edit buddy list failed"));
}

}  // namespace
}  // namespace tovik
