#include <gtest/gtest.h>

#include "kit/LeakSuppressions.h"
#include "kit/net/CryptoLibraryStart.h"
#include "support/LeakCheck.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

std::atomic<bool> leakCheckAtExit{true};

}  // namespace

void tovik::test::skipLeakCheckAtExit() { leakCheckAtExit = false; }

extern "C" const char* __lsan_default_suppressions() { return tovik::kit::kThirdPartyLeakSuppressions; }

extern "C" const char* __tsan_default_suppressions() { return tovik::kit::kThirdPartyRaceSuppressions; }

#if defined(__SANITIZE_ADDRESS__)
#define TOVIK_TEST_ASAN 1
#elif defined(__SANITIZE_THREAD__)
#define TOVIK_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIK_TEST_ASAN 1
#elif __has_feature(thread_sanitizer)
#define TOVIK_TEST_TSAN 1
#endif
#endif

#if defined(TOVIK_TEST_ASAN)
extern "C" void __lsan_do_leak_check();
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DataFolderEnvironment);
    const int result = RUN_ALL_TESTS();
#if defined(TOVIK_TEST_TSAN)
    // The thread checker turns the exit status into its verdict at exit.
    return result;
#else
    // A case may leave the hub's threads working; the process ends without running
    // static destructors under them. The leak check that exit would run runs here.
#if defined(TOVIK_TEST_ASAN)
    if (leakCheckAtExit) __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(result);
#endif
}
