#include "control/ControlInput.h"

#include "kit/ThreadName.h"
#include "kit/runloop/RunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace tovik {

ControlInput::ControlInput(int fd, const ControlLineReader& reader, ControlReply::Writer writer,
                           std::shared_ptr<kit::RunLoop> runLoop, std::function<void()> onEnd)
    : fd_(fd), reader_(reader), writer_(std::move(writer)), runLoop_(std::move(runLoop)), onEnd_(std::move(onEnd)) {
    if (pipe2(wakeFds_, O_CLOEXEC) != 0) wakeFds_[0] = wakeFds_[1] = -1;
}

ControlInput::~ControlInput() {
    {
        std::lock_guard lock(progress_->mutex);
        progress_->stopping = true;
    }
    progress_->changed.notify_all();
    if (wakeFds_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const auto written = write(wakeFds_[1], &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : wakeFds_)
        if (fd >= 0) close(fd);
}

void ControlInput::start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { read(); });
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

void ControlInput::read() {
    kit::setCurrentThreadName("Tovik_Control");
    while (const auto line = nextLine()) {
        if (line->find_first_not_of(" \t\r") == std::string::npos) continue;
        if (!run(*line)) return;
    }
    std::lock_guard lock(progress_->mutex);
    if (!progress_->stopping) runLoop_->perform(onEnd_);
}

bool ControlInput::run(const std::string& line) {
    struct Line {
        std::shared_ptr<ControlReply> reply;
        double guardSeconds = 0;
        bool handled = false;
        bool answered = false;
    };
    auto current = std::make_shared<Line>();
    // The reply's writer tells this thread that the answer is out; it holds the
    // line weakly, as the line holds the reply.
    auto writer = [writer = writer_, progress = progress_, weakLine = std::weak_ptr(current)](const std::string& text) {
        writer(text);
        if (const auto line = weakLine.lock()) {
            std::lock_guard lock(progress->mutex);
            line->answered = true;
        }
        progress->changed.notify_all();
    };
    runLoop_->perform([this, current, line, writer] {
        const auto handled = reader_.handle(line, writer);
        {
            std::lock_guard lock(progress_->mutex);
            current->reply = handled.reply;
            current->guardSeconds = handled.guardSeconds;
            current->handled = true;
        }
        progress_->changed.notify_all();
    });
    std::unique_lock lock(progress_->mutex);
    auto& changed = progress_->changed;
    changed.wait(lock, [&] { return progress_->stopping || current->handled; });
    if (progress_->stopping) return false;
    const auto answeredOrStopping = [&] { return progress_->stopping || current->answered; };
    if (current->guardSeconds > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(current->guardSeconds);
        if (!changed.wait_until(lock, deadline, answeredOrStopping)) {
            const auto reply = current->reply;
            const double guard = current->guardSeconds;
            runLoop_->perform([reply, guard] {
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%g", guard);
                reply->fail(std::string("timed out after ") + seconds + " s");
            });
        }
    }
    changed.wait(lock, answeredOrStopping);
    return !progress_->stopping;
}

std::optional<std::string> ControlInput::nextLine() {
    while (true) {
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        pollfd watched[2] = {{fd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (poll(watched, wakeFds_[0] >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (watched[1].revents & POLLIN) return std::nullopt;
        char chunk[4096];
        const ssize_t count = ::read(fd_, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            // A last line without its line break still counts.
            if (pending_.empty()) return std::nullopt;
            std::string line;
            line.swap(pending_);
            return line;
        }
        pending_.append(chunk, static_cast<size_t>(count));
    }
}

}  // namespace tovik
