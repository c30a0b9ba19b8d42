/*
 * Sends abuse reports through the hub to a test report server and checks what arrived there and
 * which events came back. A report on a channel's user goes out as a signed form; the reports on a
 * channel, a user or a picture are JSON. After each call the tests read the recorded hits, the
 * delivered events and the log, with no waiting in between. Hits and events pile up during a test,
 * so a test that reports repeatedly compares with the counts before the call. The signing pair
 * sits in a static source, which SetUp fills and TearDown empties.
 */
#include "WebListFixture.h"

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "foundation/RsaKeysImpl.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "wire/FixedKeyPair.h"

namespace tovik::test {
namespace {

using nlohmann::json;

// Reports signed with a small fixed pair of the account's, whose public half the
// report server checks the "Sign" headers with.
class Reports : public WebListTest {
protected:
    void SetUp() override {
        WebListTest::SetUp();
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(pair_));
        // The server has to know the public half of the very pair installed above, or its check of
        // the JSON reports' signatures would fail.
        pages().setUserKey("ann", pair_->getKeyPublic()->serialize().value_or(""));
    }
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    std::vector<std::shared_ptr<const TrackerEvent>> trackerEvents() {
        std::vector<std::shared_ptr<const TrackerEvent>> found;
        // The cast gives null for an event of another class, so callers rely on EVENT_TRACKER
        // being sent with a TrackerEvent.
        for (const auto& event : delivered(EVENT_TRACKER))
            found.push_back(std::dynamic_pointer_cast<const TrackerEvent>(event));
        return found;
    }
    // Verifies over the bytes of the body exactly as received. The form must therefore be escaped
    // before it is signed, and a missing header counts as a failed check.
    bool formSignatureVerifies(const testnet::ServicePages::Hit& hit) const {
        const auto sign = hit.headers.find("X-Sign");
        if (sign == hit.headers.end()) return false;
        const std::vector<uint8_t> bytes(hit.body.begin(), hit.body.end());
        return pair_->getKeyPublic()->verify(bytes, 0, static_cast<int64_t>(bytes.size()), sign->second);
    }

    const std::shared_ptr<RsaKeyPairImpl> pair_ = std::make_shared<RsaKeyPairImpl>(512);
};

TEST_F(Reports, AChannelUserReportEscapesEveryValueSoThatNoTextAddsAField) {
    // The text is built to break a form: taken raw, "&reporter=mallory" would start a second
    // reporter field, and the plus would be decoded as a space. The server's parsed value has to
    // equal the text as typed.
    hub_->doReportChannelUser("news", "bob", "spam & more&reporter=mallory+x=1");
    const auto hits = pages().hits("/report/");
    ASSERT_EQ(hits.size(), 1u);
    const auto& params = hits[0].params;
    // One value, and the next line shows that it is the account's own name.
    EXPECT_EQ(params.count("reporter"), 1u);
    EXPECT_EQ(params.find("reporter")->second, "ann");
    EXPECT_EQ(params.find("message")->second, "spam & more&reporter=mallory+x=1");
    EXPECT_EQ(params.count("x"), 0u);
    EXPECT_EQ(params.find("user")->second, "bob");
    EXPECT_EQ(params.find("platform")->second, "iOS");
    EXPECT_EQ(params.find("contactsCount")->second, "0");
    // Searching backwards from position 0 can match only at the start, so this is a prefix check
    // that also fixes the order of the first fields.
    EXPECT_EQ(hits[0].body.rfind("channel=news&user=bob&message=", 0), 0u) << hits[0].body;
    EXPECT_TRUE(formSignatureVerifies(hits[0])) << "signed over the escaped body";
    // The length is that of the escaped body, which is longer than the text typed.
    EXPECT_EQ(hits[0].headers.at("Content-Length"), std::to_string(hits[0].body.size()));
    EXPECT_EQ(delivered(EVENT_CHANNEL_USER_REPORTED).size(), 1u);
    const auto tracked = trackerEvents();
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0]->action(), "report");
    EXPECT_EQ(tracked[0]->label(), "news");
}

TEST_F(Reports, AChannelUserReportCountsOnlyTheExactAnswerOne) {
    // The line break makes the answer differ from "1", so the report counts as failed.
    pages().setReportAnswer("1\n");
    kit::log::Capture capture;
    // The empty user name is sent as "eUnknown" and not left blank.
    hub_->doReportChannelUser("news", "", "text");
    EXPECT_EQ(pages().hits("/report/").at(0).params.find("user")->second, "eUnknown");
    EXPECT_TRUE(delivered(EVENT_CHANNEL_USER_REPORTED).empty());
    EXPECT_TRUE(capture.contains("[QC] doReportChannelUser  failed. Response:[ 1\n ]"));
    EXPECT_EQ(trackerEvents().size(), 1u) << "tracked whether or not it succeeded";
}

// Without a pair the reports still go out, just without their signature headers: "X-Sign" on the
// form, "Sign" on the JSON.
TEST_F(Reports, WithoutAValidPairNothingIsSigned) {
    ClientKeyPairSource::install(nullptr);
    hub_->doReportChannelUser("news", "bob", "text");
    hub_->doReportChannel("news", 0, "text");
    EXPECT_EQ(pages().hits("/report/").at(0).headers.count("X-Sign"), 0u);
    EXPECT_EQ(pages().hits("/abusive-channel").at(0).headers.count("Sign"), 0u);
}

TEST_F(Reports, JsonReportsSendTheReasonWordAndTheirEventOnSuccess) {
    const struct {
        const char* what;
        std::function<void(TovikClient&)> report;
        const char* path;
        // Holds the fields worth checking for the row, not the whole body; the second row looks at
        // the type alone.
        json expected;
        int event;
        const char* action;
        // The tracker gets the type number as it was passed: 9 stays 9 and -1 stays -1, although
        // both are sent to the server as "hate".
        double value;
    } cases[] = {
        {"a channel with a type outside the list", [](TovikClient& hub) { hub.doReportChannel("news", 9, "ignored"); },
         "/abusive-channel", {{"channel", "news"}, {"user", "ann"}, {"type", "hate"}}, EVENT_CHANNEL_REPORTED,
         "report_channel", 9},
        {"a channel's last reason", [](TovikClient& hub) { hub.doReportChannel("news", 5, ""); }, "/abusive-channel",
         {{"type", "child_abuse"}}, EVENT_CHANNEL_REPORTED, "report_channel", 5},
        {"a user without a channel", [](TovikClient& hub) { hub.doReportUser("bob", 3, "ignored", ""); },
         "/abusive-user", {{"reported_user", "bob"}, {"user", "ann"}, {"channel", "??"}, {"type", "sex_audio_message"}},
         EVENT_USER_REPORTED, "report_user", 3},
        {"a user with a negative type", [](TovikClient& hub) { hub.doReportUser("bob", -1, "", "news"); },
         "/abusive-user", {{"channel", "news"}, {"type", "hate"}}, EVENT_USER_REPORTED, "report_user", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first two rows share a path and an event, as do the last two, so each row is
        // measured by its increase.
        const size_t hitsBefore = pages().hits(c.path).size();
        const size_t eventsBefore = delivered(c.event).size();
        const size_t trackedBefore = trackerEvents().size();
        c.report(*hub_);
        const auto hits = pages().hits(c.path);
        ASSERT_EQ(hits.size(), hitsBefore + 1);
        const auto body = json::parse(hits.back().body);
        for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(body[key], value) << key;
        EXPECT_EQ(body["language"], hub_->language());
        EXPECT_FALSE(body.contains("message")) << "the reporter's text is not sent";
        EXPECT_TRUE(hits.back().signatureValid);
        EXPECT_EQ(hits.back().headers.at("Content-Type"), "application/json");
        EXPECT_EQ(delivered(c.event).size(), eventsBefore + 1);
        const auto tracked = trackerEvents();
        ASSERT_EQ(tracked.size(), trackedBefore + 1);
        EXPECT_EQ(tracked.back()->action(), c.action);
        EXPECT_EQ(tracked.back()->value(), c.value);
    }
}

// An "error" in the answer is enough to withhold the reported event, while the tracker event is
// sent all the same.
TEST_F(Reports, AnAnswerWithAnErrorIsLoggedAndSendsNoEvent) {
    pages().setJsonReportAnswer(R"({"error":"rate limited"})");
    kit::log::Capture capture;
    hub_->doReportUser("bob", 0, "", "");
    EXPECT_TRUE(delivered(EVENT_USER_REPORTED).empty());
    EXPECT_TRUE(capture.contains("[QC] doReportUser bob failed."));
    EXPECT_EQ(trackerEvents().size(), 1u);
}

TEST_F(Reports, APictureReportNamesTheImageAndIsDroppedWhenAValueIsMissing) {
    auto image = std::make_shared<ImageMessage>();
    image->setContact(Channel::initWithName("news"));
    image->setAuthor(std::make_shared<ChannelUser>("bob", std::nullopt, 0));
    kit::log::Capture capture;
    // User and channel are there but the image has no guid, so the report stops before any request
    // or tracker event. The log line lists the three values, which shows the guid as the blank
    // one.
    hub_->doReportChannelImage(image);
    EXPECT_TRUE(pages().hits("/abusive-user").empty());
    EXPECT_TRUE(trackerEvents().empty());
    EXPECT_TRUE(capture.contains("[QC] doReportChannelImage missing value user:bob channel:news guid: "));

    // The guid was the one value missing, so the same message now goes through.
    image->setMessageGuid("img-7");
    hub_->doReportChannelImage(image);
    const auto hits = pages().hits("/abusive-user");
    ASSERT_EQ(hits.size(), 1u);
    const auto body = json::parse(hits[0].body);
    EXPECT_EQ(body["type"], "bad_image");
    EXPECT_EQ(body["image_id"], "img-7");
    EXPECT_EQ(body["reported_user"], "bob");
    EXPECT_EQ(body["channel"], "news");
    EXPECT_EQ(delivered(EVENT_USER_REPORTED).size(), 1u);
    // One event in total: the dropped attempt above added none.
    ASSERT_EQ(trackerEvents().size(), 1u);
    EXPECT_EQ(trackerEvents()[0]->value(), 7);
}

}  // namespace
}  // namespace tovik::test
