#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovik::test {
namespace {

// The test network as a child process, stopped (and reaped) by the destructor.
class TestnetProcess {
public:
    TestnetProcess() {
        addressFile_ = std::filesystem::path(std::getenv("TOVIK_HOME")) / "supernode";
        std::filesystem::remove(addressFile_);
        pid_ = fork();
        if (pid_ == 0) {
            execl(TOVIK_TESTNET_PROGRAM, TOVIK_TESTNET_PROGRAM, "--address-file", addressFile_.c_str(), nullptr);
            _exit(127);
        }
    }
    ~TestnetProcess() { stop(); }

    // "127.0.0.1:PORT" once it listens, or "".
    std::string address() const {
        if (!eventually([&] { return std::filesystem::exists(addressFile_); })) return "";
        std::string text;
        std::ifstream(addressFile_) >> text;
        return text;
    }
    // SIGTERM, then the exit status.
    int stop() {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::filesystem::path addressFile_;
    pid_t pid_ = -1;
};

// Runs the client program to its end: its exit status and what it printed.
std::pair<int, std::string> runClient(const std::string& arguments) {
    std::string command = std::string(TOVIK_CLIENT_PROGRAM) + " " + arguments + " 2>&1";
    FILE* output = popen(command.c_str(), "r");
    std::string text;
    char chunk[512];
    while (size_t count = std::fread(chunk, 1, sizeof chunk, output)) text.append(chunk, count);
    int status = pclose(output);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST(TestnetProgramTest, TheClientGetsARequestConfirmedEachWayAndBothProgramsEnd) {
    TestnetProcess testnet;
    std::string address = testnet.address();
    ASSERT_FALSE(address.empty());
    auto [status, output] = runClient("--supernode " + address);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[App] Supernode confirmed a request over UDP"), std::string::npos) << output;
    EXPECT_NE(output.find("[App] Supernode confirmed a request over the pipe"), std::string::npos) << output;
    EXPECT_EQ(testnet.stop(), 0);
}

TEST(TestnetProgramTest, TheClientReportsASupernodeThatIsNotThere) {
    TestnetProcess testnet;
    std::string address = testnet.address();
    ASSERT_FALSE(address.empty());
    ASSERT_EQ(testnet.stop(), 0);
    auto [status, output] = runClient("--supernode " + address);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("[App] Cannot reach the supernode's TCP port at " + address), std::string::npos) << output;
}

TEST(TestnetProgramTest, TheClientRefusesToStartWithAnAudioInputItCannotRead) {
    const auto missing = std::filesystem::temp_directory_path() / "tovik-no-such-input.wav";
    auto [status, output] = runClient("--audio-in " + missing.string());
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find("tovik: --audio-in " + missing.string() + ": cannot read"), std::string::npos) << output;
    EXPECT_EQ(output.find("started"), std::string::npos) << "refused before the start";
}

TEST(TestnetProgramTest, TheClientRefusesToStartWhenNoSoundCardOpens) {
    // A driver that does not exist stands for a machine without sound.
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto [status, output] = runClient("--audio-device");
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find("tovik: --audio-device: no sound driver"), std::string::npos) << output;
}

}  // namespace
}  // namespace tovik::test
