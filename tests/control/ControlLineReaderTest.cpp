// The control's line reader: which lines reach an op, the error replies of the
// others, the request's id given back and the reply written once.
#include "control/ControlLineReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tovik {
namespace {

// Two ops stand for the two ways of answering: "echo" answers inside the call, "late" leaves its
// reply in late_ for the test to answer. Lines go straight into reader_ and what it writes is
// collected, so no descriptor or run loop takes part.
class ControlLineReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        reader_.addOp("echo", [this](const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply) {
            // Counts the requests that got through, which lets a test prove that a refused line
            // did not reach the op.
            ++calls_;
            reply->succeed({{"said", request.value("text", "")}});
        });
        // The 7 is this op's own guard in seconds, used when the request names no "timeout".
        reader_.addOp(
            "late", [this](const nlohmann::json&, const std::shared_ptr<ControlReply>& reply) { late_ = reply; }, 7);
    }
    // The reply lines one request line gave.
    std::vector<nlohmann::json> handle(const std::string& line, double* guard = nullptr) {
        std::vector<nlohmann::json> lines;
        // handle() returns the guard in seconds beside writing the reply. The reader does not time
        // anything here; a caller would have to act on the value.
        const auto handled =
            reader_.handle(line, [&](const std::string& text) { lines.push_back(nlohmann::json::parse(text)); });
        if (guard) *guard = handled.guardSeconds;
        return lines;
    }

    ControlLineReader reader_;
    int calls_ = 0;
    std::shared_ptr<ControlReply> late_;
};

TEST_F(ControlLineReaderTest, LinesThatNameNoOpGetAnErrorReplyAndReachNoOp) {
    struct Case {
        const char* line;
        nlohmann::json reply;
    };
    // The first line lacks its closing brace, yet its id is given back. The array, the bare text
    // and the empty line have no id to give, so their replies carry none.
    const std::vector<Case> cases = {
        {"{\"id\":1,\"op\":\"echo\"", {{"id", 1}, {"ok", false}, {"error", "not a JSON object"}}},
        {"[1,2]", {{"ok", false}, {"error", "not a JSON object"}}},
        {"\"echo\"", {{"ok", false}, {"error", "not a JSON object"}}},
        {"", {{"ok", false}, {"error", "not a JSON object"}}},
        {"{\"id\":2}", {{"id", 2}, {"ok", false}, {"error", "no \"op\" text"}}},
        {"{\"id\":3,\"op\":7}", {{"id", 3}, {"ok", false}, {"error", "no \"op\" text"}}},
        {"{\"id\":\"x\",\"op\":\"fly\"}", {{"id", "x"}, {"ok", false}, {"error", "unknown op fly"}}},
        {"{\"id\":4,\"op\":\"echo\",\"timeout\":-1}",
         {{"id", 4}, {"ok", false}, {"error", "\"timeout\" must be seconds, 0 to 3600"}}},
        {"{\"id\":5,\"op\":\"echo\",\"timeout\":\"soon\"}",
         {{"id", 5}, {"ok", false}, {"error", "\"timeout\" must be seconds, 0 to 3600"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Comparing with a list of one also proves that a refused line is answered exactly once.
        EXPECT_EQ(handle(c.line), std::vector<nlohmann::json>{c.reply});
    }
    // The two lines with a bad "timeout" name a known op, so the check of the envelope has to come
    // before the call.
    EXPECT_EQ(calls_, 0);
}

TEST_F(ControlLineReaderTest, AReplyGivesBackANumberWithin2To53OrATextIdAsItCameAndRefusesOthersWithoutOne) {
    const std::string refused = R"({"ok":false,"error":"\"id\" must be a number within 2^53 or a text"})";
    struct Case {
        std::string line;
        std::string reply;
    };
    // 9007199254740992 is 2^53, up to which a double holds every whole number. One more,
    // 9007199254740993, would round back to 2^53 and the script would get an id it did not send.
    // 18446744073709551616 is 2^64 and does not fit a 64-bit integer at all.
    const std::vector<Case> cases = {
        {R"({"id":9007199254740992,"op":"echo"})", R"({"id":9007199254740992,"ok":true,"said":""})"},
        {R"({"id":-9007199254740992,"op":"echo"})", R"({"id":-9007199254740992,"ok":true,"said":""})"},
        {R"({"id":0.5,"op":"echo"})", R"({"id":0.5,"ok":true,"said":""})"},
        {R"({"id":"","op":"echo"})", R"({"id":"","ok":true,"said":""})"},
        {R"({"id":"a\u00e9","op":"echo"})", R"({"id":"aé","ok":true,"said":""})"},
        {R"({"id":9007199254740993,"op":"echo"})", refused},
        {R"({"id":-9007199254740993,"op":"echo"})", refused},
        {R"({"id":18446744073709551616,"op":"echo"})", refused},
        {R"({"id":1e300,"op":"echo"})", refused},
        {R"({"id":[1],"op":"echo"})", refused},
        {R"({"id":{"n":1},"op":"echo"})", refused},
        {R"({"id":true,"op":"echo"})", refused},
        {R"({"id":null,"op":"echo"})", refused},
        // A line that breaks off after its id still gets it back.
        {R"({"id":"x","op":"echo",)", R"({"id":"x","ok":false,"error":"not a JSON object"})"},
        // Only the envelope's own id: one inside a member is the op's business.
        {R"({"op":"echo","n":{"id":3}})", R"({"ok":true,"said":""})"},
        // Members named twice are refused, with the first id.
        {R"({"id":1,"op":"echo","id":"x"})",
         R"({"id":1,"ok":false,"error":"\"id\" given twice; \"id\" and \"op\" are the request's own, an op's own )"
         R"~(identifiers have names of their own (\"picture\")"})~"},
        {R"({"id":2,"op":"echo","op":"late"})",
         R"({"id":2,"ok":false,"error":"\"op\" given twice; \"id\" and \"op\" are the request's own, an op's own )"
         R"~(identifiers have names of their own (\"picture\")"})~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> lines;
        // The raw text is kept here instead of parsed json, so the order of the members and the
        // written form of the number are checked too.
        reader_.handle(c.line, [&](const std::string& text) { lines.push_back(text); });
        EXPECT_EQ(lines, std::vector<std::string>{c.reply});
    }
}

TEST_F(ControlLineReaderTest, AnOpGetsTheRequestAndItsReplyCarriesTheIdFirst) {
    std::string written;
    // The id stands after "op" in the request and still comes first in the reply.
    reader_.handle(R"({"op":"echo","id":9,"text":"hi"})", [&](const std::string& line) { written = line; });
    EXPECT_EQ(written, R"({"id":9,"ok":true,"said":"hi"})");
    // A request without an id is valid; its reply just has no "id" member.
    EXPECT_EQ(handle(R"({"op":"echo"})"), (std::vector<nlohmann::json>{{{"ok", true}, {"said", ""}}}));
    EXPECT_EQ(calls_, 2);
}

TEST_F(ControlLineReaderTest, ALateOpAnswersOnceWithItsGuardOrTheRequestsOwn) {
    double guard = 0;
    std::vector<std::string> lines;
    const auto writer = [&](const std::string& line) { lines.push_back(line); };
    guard = reader_.handle(R"({"id":1,"op":"late"})", writer).guardSeconds;
    EXPECT_EQ(guard, 7);
    ASSERT_NE(late_, nullptr);
    // The op has returned without answering, so the reply stays open for as long as somebody holds
    // it.
    EXPECT_FALSE(late_->answered());
    late_->fail("timed out after 7 s");
    // The first answer wins: after the failure this success writes nothing.
    late_->succeed();
    EXPECT_EQ(lines, (std::vector<std::string>{R"({"id":1,"ok":false,"error":"timed out after 7 s"})"}));
    // The request's 0.5 replaces the op's 7, and the empty list shows that nothing is written
    // while the answer is open.
    EXPECT_TRUE(handle(R"({"id":2,"op":"late","timeout":0.5})", &guard).empty());
    EXPECT_EQ(guard, 0.5);
    EXPECT_TRUE(handle(R"({"id":3,"op":"echo"})", &guard).size() == 1);
    // guard still held 0.5 from the request before, so the 0 really comes from this call.
    EXPECT_EQ(guard, 0) << "echo sets no guard";
}

TEST_F(ControlLineReaderTest, TextsThatAreNoUtf8AreWrittenWithReplacementCharacters) {
    // The byte 0xff cannot occur in UTF-8. By default nlohmann's dump throws on such a text, which
    // would lose the whole reply; the expected bytes EF BF BD are U+FFFD.
    nlohmann::ordered_json value = {{"text", std::string("a\xff")}};
    EXPECT_EQ(ControlReply::line(value), "{\"text\":\"a\xEF\xBF\xBD\"}");
}

TEST(ControlLineReaderMembers, ReadEachMemberOnlyAsItsKind) {
    // "big" is 2^64 - 1, a valid json number but above the greatest signed 64-bit value.
    const auto request = nlohmann::json::parse(
        R"({"t":"x","n":1.5,"i":-3,"b":true,"big":18446744073709551615})");
    EXPECT_EQ(ControlLineReader::text(request, "t"), "x");
    EXPECT_EQ(ControlLineReader::text(request, "n"), std::nullopt);
    EXPECT_EQ(ControlLineReader::number(request, "n"), 1.5);
    // A whole number is read as a number too, while the reverse does not hold: 1.5 is not cut to 1
    // as an integer.
    EXPECT_EQ(ControlLineReader::number(request, "i"), -3);
    EXPECT_EQ(ControlLineReader::integer(request, "i"), -3);
    EXPECT_EQ(ControlLineReader::integer(request, "n"), std::nullopt);
    // Out of range gives no value, where a plain cast would wrap to -1.
    EXPECT_EQ(ControlLineReader::integer(request, "big"), std::nullopt);
    EXPECT_EQ(ControlLineReader::flag(request, "b"), true);
    // A number does not count as a flag, not even one that C++ would take for true.
    EXPECT_EQ(ControlLineReader::flag(request, "i"), std::nullopt);
    // An absent member and one of the wrong kind look the same to the caller.
    EXPECT_EQ(ControlLineReader::text(request, "absent"), std::nullopt);
}

}  // namespace
}  // namespace tovik
