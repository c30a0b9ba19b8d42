// The control's "select", "accept" and "history", the event lines of what the
// user is shown beside the screens (dialogs, local notifications and toasts), and
// that no event line of any kind carries a reply's "id".
#include "control/ClientControl.h"

#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "control/ControlEventJson.h"
#include "control/ControlEventWriter.h"
#include "history/History.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/MessageEvents.h"
#include "hub/events/NoticeEvents.h"
#include "hub/events/NotificationEvents.h"
#include "hub/events/SessionEvents.h"
#include "kit/audio/AudioDevice.h"
#include "kit/clock/Clock.h"
#include "kit/notify/LocalNotifications.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/AlertView.h"
#include "support/Eventually.h"
#include "support/Recorder.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tovik {
namespace {

// Every test starts with the user bob and the channel news listed. Replies come back through
// send(), while the lines ClientControl writes by itself, its events, gather in lines_ and are
// picked out by name with written(). The hub is not started or signed in until a test asks for it.
class SessionOps : public ::testing::Test {
protected:
    void SetUp() override {
        hub_->getContactList()->add(User::initWithName("bob"));
        hub_->getContactList()->add(Channel::initWithName("news"));
    }
    nlohmann::json send(nlohmann::json request) {
        request["id"] = ++id_;
        nlohmann::json reply;
        // This writer is used for the one request, which keeps its reply apart from the event
        // lines in lines_.
        control_.reader().handle(request.dump(), [&](const std::string& line) { reply = nlohmann::json::parse(line); });
        // The loop runs while reply is still in scope, so an answer posted to the main loop is
        // caught too. One that comes from another thread later is not; such requests need a writer
        // that outlives the call.
        kit::RunLoop::main()->runUntilIdle();
        return reply;
    }
    // The hub's command thread running and the hub signed in, as the ops that need a
    // session find it.
    void startSignedIn() {
        hub_->start();
        // A failed assertion returns from this helper alone, so each caller asks HasFatalFailure()
        // before it goes on.
        ASSERT_TRUE(test::eventually([&] { return hub_->running(); }));
        hub_->setSignedIn(true);
    }
    // The control's own lines (events) of the given name.
    std::vector<nlohmann::json> written(const std::string& event) {
        // Events may still be queued on the main loop, so it is run before the lines are searched.
        kit::RunLoop::main()->runUntilIdle();
        std::vector<nlohmann::json> found;
        for (const auto& line : lines_)
            if (line.value("event", "") == event) found.push_back(line);
        return found;
    }

    // Taken from Tovik and not built here, so that the test and code that asks Tovik for the
    // client work on the same one.
    std::shared_ptr<TovikClient> hub_ = Tovik::getClient();
    std::vector<nlohmann::json> lines_;
    int id_ = 0;
    // Last, because its writer fills lines_ and must not outlive it.
    ClientControl control_{hub_, [this](const std::string& line) { lines_.push_back(nlohmann::json::parse(line)); },
                           [] {}};
};

TEST_F(SessionOps, SelectMakesAListedContactActiveAndRefusesOthers) {
    // Without a name, select changes nothing and reports the active contact, null at first. Later
    // lines use this form to read the state back.
    EXPECT_TRUE(send({{"op", "select"}})["active"].is_null());
    EXPECT_EQ(send({{"op", "select"}, {"user", "bob"}})["active"], "bob");
    EXPECT_EQ(hub_->activeContact()->name(), "bob");
    EXPECT_FALSE(send({{"op", "select"}, {"user", "bob"}}).contains("muted")) << "only a channel tells";
    EXPECT_EQ(send({{"op", "select"}, {"channel", "news"}})["active"], "news");
    EXPECT_EQ(send({{"op", "select"}, {"channel", "news"}})["muted"], false);
    // Set directly on the listed channel; the next reply shows it because select reads the state
    // anew with each request.
    hub_->getContactList()->getChannel("news")->setMute(true);
    EXPECT_EQ(send({{"op", "select"}})["muted"], true) << "the user is muted in the active channel";
    EXPECT_EQ(send({{"op", "select"}})["online"], false);
    hub_->getContactList()->getChannel("news")->setStatus(ContactStatusOnline);
    EXPECT_EQ(send({{"op", "select"}})["online"], true) << "the channel's status as the service told it";
    const struct {
        nlohmann::json request;
        const char* error;
    } refused[] = {
        {{{"op", "select"}, {"user", "carol"}}, "no such user"},
        {{{"op", "select"}, {"channel", "bob"}}, "no such channel"},
        {{{"op", "select"}, {"user", "bob"}, {"channel", "news"}}, "give either \"user\" or \"channel\""},
    };
    // bob is listed, but as a user, so asking for a channel of that name finds nothing.
    for (const auto& entry : refused) EXPECT_EQ(send(entry.request)["error"], entry.error) << entry.request;
    EXPECT_EQ(send({{"op", "select"}})["active"], "news") << "a refusal keeps the active contact";
}

TEST_F(SessionOps, AcceptTakesAWaitingRequestOnceAndOnlyThat) {
    // Signed in once the command thread, which starts signed out, runs.
    startSignedIn();
    if (HasFatalFailure()) return;
    hub_->setSignInTime(0);
    // Stored as "Carol" and accepted below as "carol".
    hub_->saveNotification(ContactRequestNotificationEvent::initWithName("Carol", 900));
    ASSERT_EQ(hub_->getContactRequestNotificationCount(), 1);
    // Both refusals come while Carol's request waits, and the count after them shows that it was
    // not used up.
    EXPECT_EQ(send({{"op", "accept"}, {"username", "dave"}})["error"], "no contact request from that user waits");
    EXPECT_EQ(send({{"op", "accept"}})["error"], "\"username\" must be a text, not empty");
    EXPECT_EQ(hub_->getContactRequestNotificationCount(), 1);
    EXPECT_EQ(send({{"op", "accept"}, {"username", "carol"}})["ok"], true) << "the name's case does not matter";
    EXPECT_EQ(hub_->getContactRequestNotificationCount(), 0);
    // The accepted request is gone, so the same line is refused the second time.
    EXPECT_EQ(send({{"op", "accept"}, {"username", "carol"}})["ok"], false);
}

TEST_F(SessionOps, ProfileAnswersTheStoredProfileOfAUserAndRefusesBadRequests) {
    // Has to run before startSignedIn(), as it is the signed-out case.
    EXPECT_EQ(send({{"op", "profile"}, {"user", "bob"}})["error"], "not signed in: sign in first");
    startSignedIn();
    if (HasFatalFailure()) return;
    const struct {
        nlohmann::json request;
        const char* error;
    } refused[] = {{{{"op", "profile"}}, "\"user\" must be a text, not empty"},
                   {{{"op", "profile"}, {"user", ""}}, "\"user\" must be a text, not empty"},
                   {{{"op", "profile"}, {"user", "bob"}, {"fetch", "yes"}}, "\"fetch\" must be true or false"}};
    // These come after the sign-in, since signed out the op would give the error above whatever
    // else is wrong.
    for (const auto& c : refused) EXPECT_EQ(send(c.request)["error"], c.error) << c.request.dump();

    const auto none = send({{"op", "profile"}, {"user", "bob"}});
    EXPECT_EQ(none["ok"], true);
    // An unknown profile is an explicit null in a successful reply, not an error. contains() is
    // asked first because operator[] on a const json must not be used with a missing key.
    EXPECT_TRUE(none.contains("profile") && none["profile"].is_null()) << none.dump();
    auto stored = UserProfile::initWithContactName("bob");
    stored->setUserFullName("Bob Stone");
    stored->setPictureUrl("http://127.0.0.1:1/u/bob/picture.jpg");
    stored->setVoiceUrl("http://127.0.0.1:1/u/bob/voice.wav");
    // Stored without any server, so the reply below can come from the list alone.
    ASSERT_TRUE(Tovik::getProfileList()->addProfile(stored, false));
    const auto profile = send({{"op", "profile"}, {"user", "bob"}})["profile"];
    EXPECT_EQ(profile.value("name", ""), "bob");
    EXPECT_EQ(profile.value("fullName", ""), "Bob Stone");
    EXPECT_EQ(profile.value("pictureUrl", ""), stored->pictureUrl());
    EXPECT_EQ(profile.value("voiceUrl", ""), stored->voiceUrl());
    // The default "x" tells a missing member from an empty one: an unset text has to be present as
    // "".
    EXPECT_EQ(profile.value("about", "x"), "");
}

TEST_F(SessionOps, AcceptTakesAWaitingChannelInvitationOnceAndRefusesTheRest) {
    startSignedIn();
    if (HasFatalFailure()) return;
    hub_->setSignInTime(0);
    const auto list = hub_->getContactList();
    // Listed as "Radio", so the accept of "radio" below also tests that case is ignored.
    list->addIncomingChannelInvite(ChannelInvitation::initWithChannel("Radio", "bob", "hash", std::nullopt, 900));
    const struct {
        nlohmann::json request;
        const char* error;
    } refused[] = {
        {{{"op", "accept"}, {"channel", "jazz"}}, "no invitation to that channel waits"},
        {{{"op", "accept"}, {"channel", ""}}, "\"channel\" must be a text, not empty"},
        {{{"op", "accept"}, {"channel", "radio"}, {"username", "bob"}}, "give either \"username\" or \"channel\""},
    };
    // The last entry names a waiting channel and a listed user; giving both is refused instead of
    // one being preferred.
    for (const auto& entry : refused) EXPECT_EQ(send(entry.request)["error"], entry.error) << entry.request;
    // None of the refusals may use up the invitation.
    EXPECT_EQ(list->getIncomingChannelInvites()->size(), 1);
    EXPECT_EQ(send({{"op", "accept"}, {"channel", "radio"}})["ok"], true) << "the name's case does not matter";
    // Accepting takes the invitation off the list, which is why the repeat finds none.
    EXPECT_EQ(list->getIncomingChannelInvites()->size(), 0);
    EXPECT_EQ(send({{"op", "accept"}, {"channel", "radio"}})["error"], "no invitation to that channel waits");
}

TEST_F(SessionOps, HistoryWantsAnOpenHistoryAndAListedContact) {
    EXPECT_EQ(send({{"op", "history"}})["error"], "no history is open (sign in with history on)");
    // No history is open here either, yet the unknown user is what gets reported, so the contact
    // is looked up before the history.
    EXPECT_EQ(send({{"op", "history"}, {"user", "carol"}})["error"], "no such user");
    // A refused request must not leave entry lines behind.
    EXPECT_TRUE(written("history_entry").empty());
}

TEST_F(SessionOps, TheSwitchOpensAndClosesTheHistoryBeforeItAnswers) {
    // The switch needs an account, its name on the hub and the client's queue; the three lines
    // make these without a sign-in.
    test::activateStoredAccount(std::make_shared<AccountEntry>("ann", std::string(), false));
    hub_->setUsername("ann");
    hub_->makeClientQueue();
    // Refused from inside the call, so send() can still be used for this one.
    EXPECT_EQ(send({{"op", "history"}, {"enable", "yes"}})["error"], "\"enable\" must be true or false");
    for (const bool enable : {true, false}) {
        // The switch answers from the client's queue.
        test::Recorder<nlohmann::json> replies;
        // Not sent through send(), whose local reply would be gone when the queue answers. The
        // recorder stays in scope until the wait below is over.
        control_.reader().handle(nlohmann::json({{"id", 1}, {"op", "history"}, {"enable", enable}}).dump(),
                                 [&](const std::string& line) { replies.add(nlohmann::json::parse(line)); });
        ASSERT_TRUE(test::eventually([&] { return !replies.values().empty(); }));
        EXPECT_EQ(replies.values().front()["enabled"], enable);
        // Checked right after the reply, without a further wait: opening or closing must be
        // finished when the answer is written. A closed history may be a null pointer or an object
        // that is not open.
        EXPECT_EQ(hub_->getHistory() != nullptr && hub_->getHistory()->isOpened(), enable);
        if (enable) {
            // A history that has just been opened for this account has no entries, and a count of
            // 0 is a success.
            EXPECT_EQ(send({{"op", "history"}})["count"], 0);
        }
    }
    // The last round switched it off, so reading is refused again.
    EXPECT_FALSE(send({{"op", "history"}})["ok"]);
}

TEST_F(SessionOps, ADialogAndALocalNotificationEachBecomeOneLine) {
    // "No" is the cancel title and comes before the others in the line's "buttons": No is 0 and
    // Yes is 1.
    auto alert = kit::ui::AlertView::make("Add bob?", "bob wants to be your contact", {}, std::string("No"), {"Yes"});
    alert->show();
    kit::notify::LocalNotification notification;
    notification.alertBody = "bob: hello";
    notification.soundName = "alert.caf";
    kit::notify::LocalNotifications::presentLocalNotificationNow(notification);
    const auto dialogs = written("dialog");
    // Asserted, not just expected, because the next lines index the first element.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]["title"], "Add bob?");
    EXPECT_EQ(dialogs[0]["message"], "bob wants to be your contact");
    EXPECT_EQ(dialogs[0]["buttons"], nlohmann::json({"No", "Yes"}));
    const auto notifications = written("notification");
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0]["alertBody"], "bob: hello");
    EXPECT_EQ(notifications[0]["soundName"], "alert.caf");
    // The number goes by "notificationId", since "id" belongs to replies. The null default turns a
    // missing member into a failed check instead of an exception.
    EXPECT_TRUE(notifications[0].value("notificationId", nlohmann::json()).is_number_integer())
        << notifications[0].dump();
}

// A script pairs each reply with its request by the top-level "id", so no event line
// may have one: every event of the bus, one of each kind the control writes out
// member by member and one plain event of every number, and each line of the
// control's own (a history entry, the audio timeline's two, a dialog, a notification).
TEST_F(SessionOps, OnlyARepliesLineCarriesAnId) {
    kit::Clock::useManualTime(1767225600);
    const auto bob = hub_->getContactList()->getUser("bob");
    // A second writer, fed by hand, so events of the bus can be tried without the hub sending
    // them. Its lines go to the same lines_ as the control's own.
    ControlEventWriter bus([this](const std::string& line) { lines_.push_back(nlohmann::json::parse(line)); });
    // One event for each class whose members are written out one by one, as that is where a member
    // named "id" could slip in.
    const std::vector<std::shared_ptr<Event>> kinds = {
        SignInStartedEvent::initWithReconnecting(true),
        SignInCompletedEvent::initWithReconnecting(false),
        SignOutStartedEvent::initWithReconnecting(false),
        SignOutCompletedEvent::initWithSoft(true, false),
        CountDownEvent::initWithType(EVENT_RECONNECT_COUNT_DOWN, 5),
        ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_NO_INTERNET, "No internet"),
        InfoEvent::initWithType(InfoEvent::INFO_STATUS, "status.connecting"),
        ImageMessageEvent::initWithCommand("image", "guid-1", bob),
        ToastEvent::initWithType(ToastEvent::TT_TEXT, "bob", "Saved"),
        HistoryChangedEvent::initWithAdded({nullptr}, {}, {}),
        VisualEvent::initWithType(VisualEvent::VISUAL_CONTACT_NOTIFICATION, std::any(1), "bob", "bob: hi"),
        CallAlertEvent::initWithTimestamp(1767225500, "call me", "bob", "", 1, "h1"),
        ContactChangeEvent::initWithContactSet({bob}, true),
        SearchResultEvent::initWithContacts({bob}, true),
        ContactRequestNotificationEvent::initWithName("carol", 900),
    };
    for (const auto& event : kinds) bus.onEvent(event);
    // Goes up to and including the highest number, with bob as the payload of each, so a type
    // without a class of its own is covered too.
    for (int type = 0; type <= ControlEventWriter::kHighestEventType; ++type)
        bus.onEvent(Event::initWithType(type, std::shared_ptr<Contact>(bob)));

    test::activateStoredAccount(std::make_shared<AccountEntry>("ann", std::string(), false));
    hub_->setUsername("ann");
    hub_->makeClientQueue();
    test::Recorder<nlohmann::json> switched;
    // Switched on through its own writer, as the answer comes from the client's queue. The
    // addAlertIn() call below needs the open history.
    control_.reader().handle(nlohmann::json({{"id", 1}, {"op", "history"}, {"enable", true}}).dump(),
                             [&](const std::string& line) { switched.add(nlohmann::json::parse(line)); });
    ASSERT_TRUE(test::eventually([&] { return !switched.values().empty(); }));
    const auto history = hub_->getHistory();
    ASSERT_NE(history, nullptr);
    history->addAlertIn(std::string("hi"), bob, kit::Clock::now(), std::nullopt, std::nullopt, 0, nullptr, 0);
    // The entry is not there at once, so the test waits for it; reading too early would give a
    // count of 0 and no entry line.
    ASSERT_TRUE(test::eventually([&] { return history->items().size() == 1; }));
    // The reply carries the count, while the entry itself is written as a "history_entry" event
    // into lines_.
    EXPECT_EQ(send({{"op", "history"}})["count"], 1);

    auto& device = kit::audio::AudioDevice::instance();
    // Leads to the "audio_in_start" line looked for at the end.
    device.inputStartFrame(16000);
    std::string failure;
    // The folder has to be set before the output is opened. TOVIK_HOME must be in the environment,
    // because a path cannot be built from a null pointer.
    ASSERT_TRUE(device.virtualBackend()->setOutputFolder(std::filesystem::path(std::getenv("TOVIK_HOME")) / "out",
                                                         failure))
        << failure;
    // Writes 160 samples of the value 7, which leads to the "audio_out_segment" line. The
    // temporary vector lives until the end of the statement, long enough for the write.
    device.virtualBackend()->openOutput({16000, 1}, 12.5)->write(std::vector<int16_t>(160, 7).data(), 160);
    kit::ui::AlertView::make("Add bob?", "bob wants to be your contact", {}, std::string("No"), {"Yes"})->show();
    kit::notify::LocalNotification notification;
    notification.alertBody = "bob: hello";
    kit::notify::LocalNotifications::presentLocalNotificationNow(notification);
    // Lines still waiting on the main loop must be in lines_ before it is searched.
    kit::RunLoop::main()->runUntilIdle();

    // A reply is the line with "ok"; every other line is an event.
    std::set<std::string> events;
    for (const auto& line : lines_) {
        if (line.contains("ok")) continue;
        // A line without an "event" would be entered here as an empty name.
        events.insert(line.value("event", ""));
        EXPECT_FALSE(line.contains("id")) << line.dump();
    }
    // Without this check the test would also pass if one of these lines had not been written at
    // all.
    for (const char* own : {"history_entry", "audio_in_start", "audio_out_segment", "dialog", "notification"})
        EXPECT_TRUE(events.contains(own)) << own;
    // The two names come from the bus writer, so a run that wrote nothing for it fails as well.
    EXPECT_TRUE(events.contains("EVENT_CALL_ALERT"));
    EXPECT_TRUE(events.contains("EVENT_1000"));
}

// Calls the conversion directly, with no hub or control, so just the members of the json are
// tested.
TEST(ControlEventJson, AToastCarriesItsTextAStatusBarMessageItsContactAndAHistoryChangeItsCounts) {
    const auto toast = controlEventJson(*ToastEvent::initWithType(ToastEvent::TT_TEXT, "bob", "Saved"));
    EXPECT_EQ(toast["toastType"], ToastEvent::TT_TEXT);
    EXPECT_EQ(toast["text"], "Saved");
    const auto silent = controlEventJson(*ToastEvent::initWithType(ToastEvent::TT_SILENT_7, "bob", "x"));
    // A silent toast is still turned into json, but the text "x" it was made with is left out.
    EXPECT_FALSE(silent.contains("text"));
    const auto bar = controlEventJson(
        *VisualEvent::initWithType(VisualEvent::VISUAL_CONTACT_NOTIFICATION, std::any(1), "bob", "bob: hi"));
    EXPECT_EQ(bar["visualType"], VisualEvent::VISUAL_CONTACT_NOTIFICATION);
    EXPECT_EQ(bar["contact"], "bob");
    EXPECT_EQ(bar["text"], "bob: hi");
    // The entries are null pointers, so the conversion may count them but not look into them: two
    // added, none deleted and one changed give 2, 0 and 1.
    const auto history = controlEventJson(*HistoryChangedEvent::initWithAdded({nullptr, nullptr}, {}, {nullptr}));
    EXPECT_EQ(history["added"], 2);
    EXPECT_EQ(history["deleted"], 0);
    EXPECT_EQ(history["changed"], 1);
}

}  // namespace
}  // namespace tovik
