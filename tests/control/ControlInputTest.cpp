// The control's input: lines from a descriptor handled on the main run loop as
// they come, the guard of a late answer, a line past the bound, and quit and the
// end of the input while an answer is open.
#include "control/ControlInput.h"

#include "kit/runloop/RunLoop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tovik {
namespace {

// The test writes request lines into a pipe whose other end input_ reads. The ops run on the main
// run loop, which is the test's own thread, so nothing is handled until a test pumps that loop.
// Answers gather in lines_ under mutex_, and ended_ tells that the input came to its end.
class ControlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(fds_), 0);
        reader_.addOp("echo", [](const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply) {
            EXPECT_TRUE(kit::RunLoop::isMainThread());
            reply->succeed({{"n", request.value("n", 0)}});
        });
        // Never answers by itself: only the guard, quit or the end of the input end it.
        reader_.addOp("hang", [this](const nlohmann::json&, const std::shared_ptr<ControlReply>& reply) {
            hung_.push_back(reply);
        });
        // Answers itself before it ends the open answers. In the other order quit would still be
        // open when endOpen() runs, and its own reply would not be the first line as the quit case
        // expects.
        reader_.addOp("quit", [this](const nlohmann::json&, const std::shared_ptr<ControlReply>& reply) {
            reply->succeed();
            input_->endOpen("ended by quit");
        });
        input_ = std::make_unique<ControlInput>(
            fds_[0], reader_,
            [this](const std::string& line) {
                std::lock_guard lock(mutex_);
                lines_.push_back(line);
            },
            kit::RunLoop::main(), [this] { ended_ = true; });
        input_->start();
    }
    void TearDown() override {
        // The input goes before its descriptor is closed, so its reader cannot read from a closed
        // or reused number.
        input_.reset();
        close(fds_[0]);
        // After endInput() this is -1, which keeps the descriptor from being closed twice.
        if (fds_[1] >= 0) close(fds_[1]);
    }
    // The assertion leaves just this helper, not the test that called it. A write larger than the
    // free room in the pipe blocks until the other end is read.
    void feed(const std::string& text) { ASSERT_EQ(write(fds_[1], text.data(), text.size()), ssize_t(text.size())); }
    // This is the one write end, so closing it is what gives the reader its end of file.
    void endInput() {
        close(fds_[1]);
        fds_[1] = -1;
    }
    // Gives a copy taken under the lock, so a caller can compare it while further lines may come
    // in.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Waits for at least count lines; a surplus one does not stop the wait but fails the
    // comparison that follows it.
    bool pumpUntil(size_t count) {
        return kit::RunLoop::main()->runUntil([&] { return lines().size() >= count; });
    }

    int fds_[2] = {-1, -1};
    ControlLineReader reader_;
    std::vector<std::shared_ptr<ControlReply>> hung_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    bool ended_ = false;
    // Declared after the members its callbacks use, so it would be destroyed before them.
    std::unique_ptr<ControlInput> input_;
};

TEST_F(ControlInputTest, LinesAreAnsweredInOrderAndTheEndOfInputEndsTheRun) {
    // Five lines, of which the empty one and the one of blanks and a carriage return get no
    // answer. With the unended line below that makes four replies.
    feed("{\"id\":1,\"op\":\"echo\",\"n\":1}\n\n  \r\n{\"id\":2,\"op\":\"echo\",\"n\":2}\nnonsense\n");
    // The last line needs no line break.
    feed("{\"id\":3,\"op\":\"echo\",\"n\":3}");
    endInput();
    ASSERT_TRUE(kit::RunLoop::main()->runUntil([&] { return ended_; }));
    EXPECT_EQ(lines(), (std::vector<std::string>{R"({"id":1,"ok":true,"n":1})", R"({"id":2,"ok":true,"n":2})",
                                                 R"({"ok":false,"error":"not a JSON object"})",
                                                 R"({"id":3,"ok":true,"n":3})"}));
}

TEST_F(ControlInputTest, AnAnswerThatDoesNotComeWithinItsGuardTimesOutWhileTheNextLineRuns) {
    feed("{\"id\":1,\"op\":\"hang\",\"timeout\":0.05}\n{\"id\":2,\"op\":\"echo\"}\n");
    ASSERT_TRUE(pumpUntil(2));
    // The echo comes first although it was sent second, and its "n" is 0 because the request has
    // none.
    EXPECT_EQ(lines(), (std::vector<std::string>{R"({"id":2,"ok":true,"n":0})",
                                                 R"({"id":1,"ok":false,"error":"timed out after 0.05 s"})"}));
    // hung_ still holds the reply the guard has already answered, so this second answer must write
    // nothing.
    hung_.front()->succeed();
    EXPECT_EQ(lines().size(), 2u) << "a late answer after the guard is dropped";
    EXPECT_FALSE(ended_);
}

TEST_F(ControlInputTest, AnOpenAnswerHoldsNoLaterLineAndTheyAnswerInTheirOwnOrder) {
    feed("{\"id\":1,\"op\":\"hang\",\"timeout\":60}\n{\"id\":2,\"op\":\"echo\",\"n\":2}\n");
    ASSERT_TRUE(pumpUntil(1));
    EXPECT_EQ(lines(), std::vector<std::string>{R"({"id":2,"ok":true,"n":2})"});
    hung_.front()->succeed();
    // No pumping is needed in between: succeed() writes its line before it returns.
    EXPECT_EQ(lines(), (std::vector<std::string>{R"({"id":2,"ok":true,"n":2})", R"({"id":1,"ok":true})"}));
}

TEST_F(ControlInputTest, QuitAndTheEndOfTheInputEndOpenAnswersAtOnceSayingSo) {
    struct Case {
        const char* name;
        bool quit;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"quit", true,
         {R"({"id":3,"ok":true})", R"({"id":1,"ok":false,"error":"ended by quit"})",
          R"({"id":2,"ok":false,"error":"ended by quit"})"}},
        {"the end of the input", false,
         {R"({"id":1,"ok":false,"error":"ended: the input ended"})",
          R"({"id":2,"ok":false,"error":"ended: the input ended"})"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own pipe and input, so the fixture is taken down and set up again by
        // hand. The lists are cleared in between, when no input is left that could write to them.
        TearDown();
        lines_.clear();
        hung_.clear();
        ended_ = false;
        SetUp();
        // Two waits of a minute's guard; the guard would answer only after 60 s.
        feed("{\"id\":1,\"op\":\"hang\",\"timeout\":60}\n{\"id\":2,\"op\":\"hang\",\"timeout\":60}\n");
        // Both waits must be open before the end comes, or the case would not show that it ends
        // them.
        ASSERT_TRUE(kit::RunLoop::main()->runUntil([&] { return hung_.size() == 2; }));
        if (c.quit) feed("{\"id\":3,\"op\":\"quit\"}\n");
        else endInput();
        ASSERT_TRUE(pumpUntil(c.lines.size()));
        EXPECT_EQ(lines(), c.lines);
        // Quit ends the open answers but does not report the end of the input; closing the pipe
        // does.
        EXPECT_EQ(ended_, !c.quit);
    }
}

TEST_F(ControlInputTest, ALinePastTheBoundIsRefusedWithoutAnIdAndTheNextLineIsAnswered) {
    // The padding alone is as long as the bound, so the line with its other members is surely past
    // it.
    const std::string tooLong =
        "{\"id\":1,\"op\":\"echo\",\"pad\":\"" + std::string(ControlLineSplitter::kLongestLine, 'x') + "\"}\n";
    // Written from a second thread because a full pipe blocks the writer, and the main thread has
    // to be free to pump the answers.
    std::thread writer([&] {
        feed(tooLong);
        feed("{\"id\":2,\"op\":\"echo\"}\n");
    });
    const bool answered = pumpUntil(2);
    // Joined before the assertion, since leaving the test with a joinable thread would end the
    // whole process.
    writer.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(lines(), (std::vector<std::string>{"{\"ok\":false,\"error\":\"" + ControlLineSplitter::tooLongError() + "\"}",
                                                 R"({"id":2,"ok":true,"n":0})"}));
}

TEST_F(ControlInputTest, TheDestructorStopsAReaderThatWaitsForInputOrForAnAnswer) {
    feed("{\"id\":1,\"op\":\"hang\"}\n");
    ASSERT_TRUE(kit::RunLoop::main()->runUntil([&] { return !hung_.empty(); }));
    input_.reset();
    // Stopping the input from outside is not the end of the input, so the end callback stays
    // silent.
    EXPECT_FALSE(ended_);
}

}  // namespace
}  // namespace tovik
