// The problem report posted to the report page of a testnet web server: its
// body and escaping, the User-Agent by account, success only on "1", and the
// report a supernode push asks for.
#include "hub/Command.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "testnet/WebServer.h"

#include "support/Eventually.h"
#include "support/Recorder.h"
#include "support/StoredAccount.h"
#include "support/TestDeployment.h"
#include "support/WebTls.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

class Outcomes : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event)) codes.add(-error->errorCode());
        else if (event->type() != EVENT_INFO) codes.add(event->type());
    }
    test::Recorder<int> codes;
};

class ProblemReport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::serveTrusted(
            web, [&](nlohmann::json& deployment) { deployment["hosts"]["mainWebDomain"] = web.authority(); }));
    }
    // The hub of the account, listened to.
    std::shared_ptr<TovikClient> hubOf(const std::string& username, const std::string& network) {
        test::activateStoredAccount(std::make_shared<AccountEntry>(username, "secret", network, false));
        auto hub = std::make_shared<TovikClient>("device-1");
        hub->addListener(listener);
        return hub;
    }
    std::vector<int> outcomes(size_t count) {
        test::eventually([&] {
            kit::RunLoop::main()->runUntilIdle();
            return listener->codes.values().size() >= count;
        });
        return listener->codes.values();
    }

    testnet::WebServer web;
    std::shared_ptr<Outcomes> listener = std::make_shared<Outcomes>();
};

TEST_F(ProblemReport, TheBodyEscapesTheTextAndNamesTheAccountAndNetwork) {
    struct Case {
        const char* username;
        const char* network;
        const char* text;
        const char* postedName;
        const char* userAgent;
    } cases[] = {
        {"ann&co", "", "a & b=c", "ann&co", "Tovik/iOS"},
        {"ann", "acme", "", "ann.acme", "Tovik@Vemtrix/iOS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.username);
        const auto hub = hubOf(c.username, c.network);
        const size_t before = web.pages().hits("/report/").size();
        hub->doSubmitReport(std::string(c.text));
        const auto hits = web.pages().hits("/report/");
        ASSERT_EQ(hits.size(), before + 1);
        const auto& hit = hits.back();
        EXPECT_EQ(hit.params.find("username")->second, c.postedName);
        EXPECT_EQ(hit.headers.at("User-Agent"), c.userAgent);
        EXPECT_EQ(hit.headers.at("Content-Length"), std::to_string(hit.body.size()));
        EXPECT_EQ(hit.body.rfind("&username=", 0), 0u) << "the body starts with its first field";
        const std::string data = hit.params.find("data")->second;
        EXPECT_EQ(data.rfind(std::string(c.text) + "\n----------------------\n", 0), 0u);
        for (const char* section : {"QoS: ", "Run Time:", " minutes\n", "Thread: [ ", "Resident: ", "Virtual:  ",
                                    "Total:    ", "\n----------------------\n\n"})
            EXPECT_NE(data.find(section), std::string::npos) << section;
        EXPECT_EQ(data.find("\"password\""), std::string::npos) << "the configuration goes without secrets";
    }
    const auto body = web.pages().hits("/report/").front().body;
    EXPECT_NE(body.find("&data=a%20%26%20b"), std::string::npos) << body.substr(0, 200);
    EXPECT_EQ(body.find("username=ann&co"), std::string::npos) << "no text adds a field of its own";
}

TEST_F(ProblemReport, AReportLongerThanAFormPageArrivesWhole) {
    const auto hub = hubOf("ann", "");
    const std::string text(20000, 'x');
    hub->doSubmitReport(text);
    EXPECT_EQ(outcomes(1), std::vector<int>{EVENT_REPORT_SENT});
    const auto hits = web.pages().hits("/report/");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].params.find("data")->second.rfind(text + "\n", 0), 0u);
}

TEST_F(ProblemReport, OnlyTheAnswerOneCountsAsSent) {
    const auto hub = hubOf("ann", "");
    for (const char* answer : {"1", "1\n", "0"}) {
        web.pages().setReportAnswer(answer);
        hub->doSubmitReport(std::nullopt);
    }
    EXPECT_EQ(outcomes(3), (std::vector<int>{EVENT_REPORT_SENT, -CLIENT_ERROR_REPORT_NOT_SENT,
                                             -CLIENT_ERROR_REPORT_NOT_SENT}));
}

TEST_F(ProblemReport, ASupernodePushForTheLogQueuesTheReportWithItsTitle) {
    const auto hub = hubOf("ann", "");
    test::Recorder<std::string> queued;
    hub->commandDispatchTable().add(InternalCommandId::SUBMIT_REPORT, [&queued](TovikClient&, const CommandValue& data) {
        queued.add(data["reportText"].asText().value_or("(none)"));
    });
    hub->onSupernodePush(nullptr, nullptr, {{"command", "push"}, {"action", "GET_LOG"}, {"title", "slow audio"}});
    hub->onSupernodePush(nullptr, nullptr, {{"command", "push"}, {"action", "get_log"}});
    ASSERT_TRUE(test::eventually([&] { return queued.values().size() == 2; }));
    EXPECT_EQ(queued.values(), (std::vector<std::string>{"Submitted using web-console push.\nslow audio",
                                                         "Submitted using web-console push."}));
}

}  // namespace
}  // namespace tovik
