#include <gtest/gtest.h>

#include "kit/LeakSuppressions.h"
#include "kit/app/ProcessEnd.h"
#include "kit/clock/ManualClockFollower.h"
#include "kit/log/Log.h"
#include "kit/net/CryptoLibraryStart.h"
#include "support/LeakCheck.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

// Every test process gets a data folder of its own, removed when it ends.
namespace {

class DataFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovik-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) FAIL() << "cannot make a temporary data folder";
        folder_ = pattern;
        setenv("TOVIK_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
};

// A failed test tells the client's log lines of its run (errors, warnings and
// information): those up to its first failure at once, since a test that then
// hangs until its time-out never reaches its end, and the rest as it ends.
class FailureLog : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        std::lock_guard lock(mutex_);
        capture_ = std::make_unique<tovik::kit::log::Capture>(tovik::kit::log::Error | tovik::kit::log::Warning |
                                                              tovik::kit::log::Info);
        told_ = 0;
    }
    // Also from the test's other threads.
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.failed()) tell();
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (info.result()->Failed()) tell();
        std::lock_guard lock(mutex_);
        capture_.reset();
    }

    void tell() {
        std::lock_guard lock(mutex_);
        if (!capture_) return;
        const auto lines = capture_->texts();
        if (told_ == 0 && !lines.empty()) std::fprintf(stderr, "The log of the test:\n");
        for (size_t index = told_; index < lines.size(); ++index) std::fprintf(stderr, "%s\n", lines[index].c_str());
        told_ = lines.size();
    }

    std::mutex mutex_;
    std::unique_ptr<tovik::kit::log::Capture> capture_;
    size_t told_ = 0;
};

std::atomic<bool> leakCheckAtExit{true};

}  // namespace

void tovik::test::skipLeakCheckAtExit() { leakCheckAtExit = false; }

extern "C" const char* __lsan_default_suppressions() { return tovik::kit::kThirdPartyLeakSuppressions; }

extern "C" const char* __tsan_default_suppressions() { return tovik::kit::kThirdPartyRaceSuppressions; }

#if defined(__SANITIZE_ADDRESS__)
#define TOVIK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIK_TEST_ASAN 1
#endif
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DataFolderEnvironment);
    // The listeners own what they are given.
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureLog);
    const int result = RUN_ALL_TESTS();
    // What a case left running (a hub, the kit's timers and workers) ends before
    // the static objects go, as it does in the program; what it left waiting on a
    // manual clock sees its time pass.
    {
        const tovik::kit::ManualClockFollower clockAfterTheTests;
        tovik::kit::ProcessEnd::run();
    }
#if defined(TOVIK_TEST_ASAN)
    if (!leakCheckAtExit) {
        // The exit's leak check would walk the window's stale thread tables.
        std::fflush(nullptr);
        std::_Exit(result);
    }
#endif
    return result;
}
