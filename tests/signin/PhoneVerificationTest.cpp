/*
 * Drives the phone verification flow from its prompt to its result, with a testnet supernode and a
 * scripted account behind the hub. A flow begins with verify, or with verifyForChannel, which asks
 * in an alert first. It then shows the kit's screen, takes a code through complete, sends
 * "verify_phone" over the pipe and, when that succeeds, raises an event and may connect the
 * channel. Alerts and screens move only while the UI is pumped, so the waiting helpers pump it.
 * The hub and the verification object are shared by the tests, so one flow has to end before the
 * next can start.
 */
#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "hub/Command.h"
#include "hub/Tovik.h"
#include "hub/events/ContactEvents.h"
#include "kit/ui/ButtonAlert.h"
#include "signin/PhoneNumberVerification.h"
#include "testnet/Supernode.h"
#include "transport/EngineFixture.h"

#include "harness/ViewHarness.h"
#include "support/Eventually.h"
#include "support/Recorder.h"

namespace tovik::test {
namespace {

// Keeps only the types, since the tests count the verified events and look at nothing else in
// them.
class Heard : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { types.add(event->type()); }
    Recorder<int> types;
};

// The accessor's hub with a pipe to a testnet supernode that accepts the code
// "good", a screen in a window to present from, and the account's phone coming
// from a scripted user information answer.
class PhoneVerification : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        hub->setUsername("alice");
        installPipe();
        // Answers "verify_phone" alone; for other requests it returns nullopt and so supplies no
        // reply of its own.
        supernode_.setRequestAnswerer([](const testnet::ReceivedRequest& request) {
            // The last argument makes a body that is not JSON a discarded value instead of an
            // exception. Such a value is no object, so the check below turns it away.
            const auto body = nlohmann::json::parse(request.body, nullptr, false);
            if (!body.is_object() || body.value("command", "") != "verify_phone") return std::optional<std::vector<std::vector<uint8_t>>>();
            // A missing code reads as empty and is refused like a wrong one.
            const nlohmann::json answer = body.value("code", "") == "good"
                                              ? nlohmann::json{{"status", "success"}, {"verified", true}}
                                              : nlohmann::json{{"error", "invalid code"}};
            return std::optional(std::vector<std::vector<uint8_t>>{testnet::Supernode::replyTo(request, answer.dump())});
        });
        // Answers the request for user information inside the hub. accountPhone is read when the
        // command runs, not when the handler is added.
        hub->commandDispatchTable().add(InternalCommandId::GET_USER_INFO, [this](TovikClient& client, const CommandValue&) {
            client.sendEvent(UserInfoEvent::initWithResults({{"phone", accountPhone}}));
        });
        // Notes the channel's name instead of connecting, with a suffix for a read-only connect,
        // so an expected plain "hikers" also says that the connect was not read-only.
        hub->commandDispatchTable().add(InternalCommandId::CONNECT_CHANNEL, [this](TovikClient&, const CommandValue& data) {
            connected.add(data["name"].asText().value_or("") + (data["readOnly"].asBool() ? " read-only" : ""));
        });
        hub->addListener(heard);
        ui.setRootViewController(screen);
    }
    void TearDown() override {
        // The verification object outlives the test, so a flow left open by a failed check is
        // closed here; otherwise the next test's prompt would not be shown.
        verification->verificationComplete();
        supernode_.setRequestAnswerer(nullptr);
        EngineTest::TearDown();
    }

    // The kit's screen once it is presented.
    std::shared_ptr<kit::PhoneLoginViewController> kitScreen() {
        // Pumps on each try, because the screen is presented by work that runs on the UI loop. An
        // earlier screen must have been dismissed, or it would be returned at once in place of the
        // new one.
        eventually([&] {
            ui.pump();
            return screen->presentedViewController() != nullptr;
        });
        // Gives null both when nothing was presented in time and when the presented screen is of
        // another type.
        return std::dynamic_pointer_cast<kit::PhoneLoginViewController>(screen->presentedViewController());
    }
    // Waits for the flow to close, whatever its outcome; false means that it was still open when
    // the waiting gave up.
    bool flowEnds() {
        return eventually([&] {
            ui.pump();
            return !verification->inProgress();
        });
    }
    // Makes a new channel object on each call, all with the same name, so the tests can tell them
    // apart only by the object.
    std::shared_ptr<Channel> channelRequiring(int requirement) {
        auto channel = Channel::initWithName(std::string("hikers"));
        channel->setPhoneVerificationRequirement(requirement);
        return channel;
    }

    ViewHarness ui;
    const std::shared_ptr<TovikClient>& hub = Tovik::getClient();
    // Like hub above, a reference to a shared object and not a copy: what a test leaves in it is
    // there for the next.
    const std::shared_ptr<PhoneNumberVerification>& verification = PhoneNumberVerification::instance();
    std::shared_ptr<kit::ui::ViewController> screen = std::make_shared<kit::ui::ViewController>();
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    Recorder<std::string> connected;
    std::string accountPhone = "15551234567";
};

TEST_F(PhoneVerification, ElevenDigitsWithALeadingOneOrSevenSplitOffTheCountryCode) {
    // The country code and the remaining number that the kit should be offered, or nullopt when it
    // should get no number.
    struct Case {
        std::string phone;
        std::optional<std::pair<std::string, std::string>> offered;
    };
    // Length and first digit must both fit. "15551234567" has eleven digits and starts with 1, so
    // it splits into "1" and "5551234567". "44201234567" has eleven but starts with 4,
    // "5551234567" has ten and "155512345678" has twelve, so these are offered whole with no
    // country code.
    const std::vector<Case> cases = {
        {"15551234567", std::pair{"1", "5551234567"}},
        {"74951234567", std::pair{"7", "4951234567"}},
        {"44201234567", std::pair{"", "44201234567"}},
        {"5551234567", std::pair{"", "5551234567"}},
        {"155512345678", std::pair{"", "155512345678"}},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        verification->verify(c.phone, screen);
        const auto kit = kitScreen();
        ASSERT_NE(kit, nullptr) << c.phone;
        EXPECT_EQ(kit->skinType, 2);
        // Asserted rather than expected, because the lines below read the number whenever one is
        // due.
        ASSERT_EQ(kit->phoneNumber().has_value(), c.offered.has_value()) << c.phone;
        if (c.offered) {
            EXPECT_EQ(kit->phoneNumber()->countryCode, c.offered->first) << c.phone;
            EXPECT_EQ(kit->phoneNumber()->phoneNumber, c.offered->second) << c.phone;
        }
        // The flow has to end before the next verify, which is ignored while one is open, and the
        // screen has to go so that kitScreen waits for the new one.
        kit->cancel();
        EXPECT_TRUE(flowEnds());
        screen->dismissViewControllerAnimated(false);
        ui.pump();
    }
}

TEST_F(PhoneVerification, ASecondPromptWhileOneIsOpenIsNotShownAndNoEndsTheFlow) {
    const auto channel = channelRequiring(1);
    verification->verifyForChannel(channel, screen);
    const auto first = verification->alertConfirm();
    // Neither another channel nor a direct verify may replace the open prompt; the single alert
    // and the unchanged pointer below show that both calls did nothing.
    verification->verifyForChannel(channelRequiring(2), screen);
    verification->verify("15551234567", screen);
    ui.pump();
    EXPECT_EQ(kit::ui::ButtonAlert::visibleAlerts().size(), 1u);
    EXPECT_EQ(verification->alertConfirm(), first);
    ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("button_no")));
    EXPECT_TRUE(flowEnds());
    // Answering no lowers this channel's requirement from 1 to 0.
    EXPECT_EQ(channel->phoneVerificationRequirement(), 0) << "not asked again until the channel data is refreshed";
}

TEST_F(PhoneVerification, AVerifiedPhoneConnectsAnOfflineChannelThatRequiresItToJoin) {
    // The rounds differ only in the requirement. Both must verify the phone, but just one of them
    // may lead to a connect.
    for (const int requirement : {2, 1}) {
        const auto channel = channelRequiring(requirement);
        verification->verifyForChannel(channel, screen);
        ui.pump();
        ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("button_yes")));
        const auto kit = kitScreen();
        ASSERT_NE(kit, nullptr);
        ASSERT_TRUE(kit->phoneNumber());
        // verifyForChannel is given no number. It comes from accountPhone, "15551234567", whose
        // leading 1 has been split off as the country code.
        EXPECT_EQ(kit->phoneNumber()->phoneNumber, "5551234567") << "the account's phone from the server";
        // The state must be the one the kit was opened with; the next test passes another and gets
        // no verification.
        kit->complete("good", kit->state());
        EXPECT_TRUE(flowEnds()) << requirement;
        screen->dismissViewControllerAnimated(false);
        ui.pump();
    }
    ASSERT_TRUE(eventually([&] { return !connected.values().empty(); }));
    EXPECT_EQ(connected.values(), std::vector<std::string>{"hikers"});
    const auto verified = [&] {
        // Copied once, so that begin and end belong to the same list while events may still be
        // arriving.
        const auto types = heard->types.values();
        return std::count(types.begin(), types.end(), EVENT_PHONE_NUMBER_VERIFIED);
    };
    // Waits for two events at least, and the check after it asks for exactly two, so a surplus
    // event seen by then fails the test.
    eventually([&] {
        ui.pump();
        return verified() >= 2;
    });
    EXPECT_EQ(verified(), 2);
}

TEST_F(PhoneVerification, ACodeForAnotherStateOrAFailureEndsTheFlowWithoutVerifying) {
    verification->verify("15551234567", screen);
    // The code is the one the supernode accepts, so only the foreign state can stop this flow.
    kitScreen()->complete("good", "some other state");
    EXPECT_TRUE(flowEnds());
    screen->dismissViewControllerAnimated(false);
    ui.pump();

    verification->verify("15551234567", screen);
    const auto kit = kitScreen();
    kit->complete("bad", kit->state());
    EXPECT_TRUE(flowEnds()) << "a refused code ends the flow too";
    const auto types = heard->types.values();
    EXPECT_EQ(std::count(types.begin(), types.end(), EVENT_PHONE_NUMBER_VERIFIED), 0);
    size_t verifyRequests = 0;
    // Counts over both flows: none from the mismatched state and one from the refused code make 1.
    for (const auto& request : supernode_.requests())
        if (request.body.find("verify_phone") != std::string::npos) ++verifyRequests;
    EXPECT_EQ(verifyRequests, 1u) << "the mismatched state sent nothing";

    // With no screen the flow is over when the call returns, so nothing has to be pumped or
    // awaited.
    verification->verify("15551234567", nullptr);
    EXPECT_FALSE(verification->inProgress()) << "no screen to show the kit on";
}

// The user check goes through the same pipe.
TEST_F(PhoneVerification, AUserCheckGoesOutWhileSignedInAndNeverForTheEchoUser) {
    // Lists the usernames of the "check_user" requests that reached the supernode; bodies that are
    // not JSON objects are passed over.
    const auto checks = [&] {
        std::vector<std::string> names;
        for (const auto& request : supernode_.requests()) {
            const auto body = nlohmann::json::parse(request.body, nullptr, false);
            if (body.is_object() && body.value("command", "") == "check_user") names.push_back(body.value("username", ""));
        }
        return names;
    };
    hub->doCheckUser("bob");  // signed out
    // The command thread starts signed out.
    hub->start();
    ASSERT_TRUE(eventually([&] { return hub->running(); }));
    hub->setSignedIn(true);
    // Written in capitals, so the echo user has to be recognised whatever the case. The empty name
    // on the next line must be dropped too.
    hub->checkUser("ECHO");
    hub->checkUser("");
    // A second check while the first waits at the queue's head would be dropped.
    ASSERT_TRUE(eventually([&] {
        ui.pump();
        return hub->waitingCommandsCount() == 0;
    }));
    hub->checkUser("carl");
    ASSERT_TRUE(eventually([&] {
        ui.pump();
        return !checks().empty();
    }));
    // "carl" is asked for last, so by the time it arrives a request for one of the earlier names
    // would be expected in the list as well.
    EXPECT_EQ(checks(), std::vector<std::string>{"carl"});
}

}  // namespace
}  // namespace tovik::test
