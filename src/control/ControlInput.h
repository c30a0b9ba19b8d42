#pragma once

#include "control/ControlLineReader.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tovik {

namespace kit {
class RunLoop;
}

// Feeds the lines of a file descriptor (stdin, a script) to a ControlLineReader,
// one request at a time: each line is handled on the given run loop (the main
// one, where events reach their listeners), and the next is read only once its
// reply is written or its guard has passed, so a script reads as a sequence. A
// guard that passes answers "timed out" in the op's place. Blank lines are
// skipped. At the end of the input, onEnd runs on the run loop.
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

    // Writes each line to stdout and flushes it; safe from any thread.
    static ControlReply::Writer standardOutput();

    ControlInput(const ControlInput&) = delete;
    ControlInput& operator=(const ControlInput&) = delete;

private:
    void read();
    // Handles one line on the run loop and waits for its answer; false once stopping.
    bool run(const std::string& line);
    // The next line, or nothing at the end of the input or when stopping.
    std::optional<std::string> nextLine();

    const int fd_;
    const ControlLineReader& reader_;
    const ControlReply::Writer writer_;
    const std::shared_ptr<kit::RunLoop> runLoop_;
    const std::function<void()> onEnd_;
    int wakeFds_[2] = {-1, -1};
    std::string pending_;
    // Shared with the replies' writers, which may outlive the input.
    struct Progress {
        std::mutex mutex;
        std::condition_variable changed;
        bool stopping = false;
    };
    const std::shared_ptr<Progress> progress_ = std::make_shared<Progress>();
    std::thread thread_;
};

}  // namespace tovik
