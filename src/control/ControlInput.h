#pragma once

#include "control/ControlLineReader.h"
#include "control/ControlLineSplitter.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tovik {

namespace kit {
class RunLoop;
}

// Feeds the lines of a file descriptor (stdin, a script) to a ControlLineReader:
// each line is handled on the given run loop (the main one, where events reach
// their listeners) as soon as it is read, without waiting for the answers of the
// lines before it, so a long op (a wait) holds nothing up and replies may come in
// any order, each with its request's id. A guard that passes answers "timed out"
// in the op's place. Blank lines are skipped; a line longer than
// ControlLineSplitter::kLongestLine gets an error reply and is skipped. At the
// end of the input every reply still open is answered that the input ended, then
// onEnd runs on the run loop; endOpen does the same for "quit".
//
// Guards count real seconds, also under the manual clock: they only keep a broken
// script from hanging, and under the manual clock no other time passes by itself.
//
// Reads on a thread of its own ("Tovik_Control"), from start() until the end of
// the input or the destructor, which stops it. Request lines are never logged:
// they may carry passwords.
class ControlInput {
public:
    ControlInput(int fd, const ControlLineReader& reader, ControlReply::Writer writer,
                 std::shared_ptr<kit::RunLoop> runLoop, std::function<void()> onEnd);
    ~ControlInput();

    void start();

    // Answers every reply still open with the error why ("ended by quit"); on
    // the run loop.
    void endOpen(const std::string& why);

    // Writes each line to stdout and flushes it; safe from any thread.
    static ControlReply::Writer standardOutput();

    ControlInput(const ControlInput&) = delete;
    ControlInput& operator=(const ControlInput&) = delete;

private:
    using Deadline = std::chrono::steady_clock::time_point;

    void read();
    void wake();
    void dispatch(const ControlLineSplitter::Line& line);
    // Answers the guards that have passed; the poll timeout until the next, -1 for none.
    int answerPassedGuards();

    const int fd_;
    const ControlLineReader& reader_;
    const ControlReply::Writer writer_;
    const std::shared_ptr<kit::RunLoop> runLoop_;
    const std::function<void()> onEnd_;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    ControlLineSplitter splitter_;
    // The replies not yet answered and their guards, shared with the run loop.
    struct Open {
        std::mutex mutex;
        std::vector<std::weak_ptr<ControlReply>> replies;
        std::multimap<Deadline, std::pair<std::weak_ptr<ControlReply>, double>> guards;
    };
    const std::shared_ptr<Open> open_ = std::make_shared<Open>();
    std::thread thread_;
};

}  // namespace tovik
