#include "control/ControlInput.h"

#include "kit/ThreadName.h"
#include "kit/runloop/RunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace tovik {

ControlInput::ControlInput(int fd, const ControlLineReader& reader, ControlReply::Writer writer,
                           std::shared_ptr<kit::RunLoop> runLoop, std::function<void()> onEnd)
    : fd_(fd), reader_(reader), writer_(std::move(writer)), runLoop_(std::move(runLoop)), onEnd_(std::move(onEnd)) {
    if (pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) wakeFds_[0] = wakeFds_[1] = -1;
}

ControlInput::~ControlInput() {
    stopping_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    for (int fd : wakeFds_)
        if (fd >= 0) close(fd);
}

void ControlInput::start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { read(); });
}

void ControlInput::endOpen(const std::string& why) {
    std::vector<std::weak_ptr<ControlReply>> replies;
    {
        std::lock_guard lock(open_->mutex);
        replies.swap(open_->replies);
        open_->guards.clear();
    }
    for (const auto& weak : replies)
        if (const auto reply = weak.lock()) reply->fail(why);
}

ControlReply::Writer ControlInput::standardOutput() {
    auto mutex = std::make_shared<std::mutex>();
    return [mutex](const std::string& line) {
        std::lock_guard lock(*mutex);
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

void ControlInput::wake() {
    if (wakeFds_[1] < 0) return;
    const char byte = 0;
    [[maybe_unused]] const auto written = write(wakeFds_[1], &byte, 1);
}

void ControlInput::read() {
    kit::setCurrentThreadName("Tovik_Control");
    while (!stopping_) {
        pollfd watched[2] = {{fd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (poll(watched, wakeFds_[0] >= 0 ? 2 : 1, answerPassedGuards()) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[1].revents & POLLIN) {
            char drained[64];
            while (::read(wakeFds_[0], drained, sizeof drained) > 0) {
            }
            continue;
        }
        if (!(watched[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char chunk[65536];
        const ssize_t count = ::read(fd_, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        for (const auto& line : splitter_.append({chunk, static_cast<size_t>(count)})) dispatch(line);
    }
    if (stopping_) return;
    // A last line without its line break still counts.
    for (const auto& line : splitter_.finish()) dispatch(line);
    runLoop_->perform([this] {
        endOpen("ended: the input ended");
        onEnd_();
    });
}

void ControlInput::dispatch(const ControlLineSplitter::Line& line) {
    if (line.tooLong) {
        runLoop_->perform([writer = writer_] { ControlReply(nullptr, writer).fail(ControlLineSplitter::tooLongError()); });
        return;
    }
    if (line.text.find_first_not_of(" \t\r") == std::string::npos) return;
    runLoop_->perform([this, text = line.text] {
        const auto handled = reader_.handle(text, writer_);
        if (handled.reply->answered()) return;
        {
            std::lock_guard lock(open_->mutex);
            std::erase_if(open_->replies, [](const auto& weak) {
                const auto reply = weak.lock();
                return !reply || reply->answered();
            });
            open_->replies.push_back(handled.reply);
            if (handled.guardSeconds > 0) {
                const auto deadline = std::chrono::steady_clock::now() +
                                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(handled.guardSeconds));
                open_->guards.emplace(deadline, std::pair(std::weak_ptr(handled.reply), handled.guardSeconds));
            }
        }
        wake();
    });
}

int ControlInput::answerPassedGuards() {
    std::vector<std::pair<std::weak_ptr<ControlReply>, double>> passed;
    int timeoutMs = -1;
    {
        std::lock_guard lock(open_->mutex);
        const auto now = std::chrono::steady_clock::now();
        auto& guards = open_->guards;
        while (!guards.empty() && guards.begin()->first <= now) {
            passed.push_back(std::move(guards.begin()->second));
            guards.erase(guards.begin());
        }
        if (!guards.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(guards.begin()->first - now).count();
            timeoutMs = static_cast<int>(std::min<long long>(left, INT_MAX));
        }
    }
    if (!passed.empty())
        runLoop_->perform([passed = std::move(passed)] {
            for (const auto& [weak, guard] : passed) {
                const auto reply = weak.lock();
                if (!reply) continue;
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%g", guard);
                reply->fail(std::string("timed out after ") + seconds + " s");
            }
        });
    return timeoutMs;
}

}  // namespace tovik
