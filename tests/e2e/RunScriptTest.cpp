// ./run.sh with the programs of this build: the transcript a person reads, its
// exit status and the folder it keeps.
#include "drivers/ControlledProgram.h"
#include "drivers/SourceFolders.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tovik::test {
namespace {

namespace fs = std::filesystem;

// Runs the script once through a shell and judges it by what it leaves behind: the exit status,
// the lines on stdout, the stderr text and the folder its last line names. runScript gathers
// status and lines into a ScriptRun, and the test matches those lines against patterns before it
// looks into the folder. The status is -1 unless the shell exited normally, so a run ended by a
// signal can't pass for success.
struct ScriptRun {
    int status = -1;
    std::vector<std::string> lines;
};

// The script's stdout, line by line; its stderr goes to a file in the data folder.
ScriptRun runScript() {
    // The shell gets each path between single quotes: spaces in a path do no harm, but no path may
    // contain a single quote.
    const std::string command = "TOVIK_RUN_CLIENT='" + clientProgram() + "' TOVIK_RUN_TESTNET='" + testnetProgram() +
                                "' TMPDIR='" + dataFolder().string() + "' '" + projectFolder().string() +
                                "/run.sh' 2>'" + (dataFolder() / "run.err").string() + "'";
    FILE* output = popen(command.c_str(), "r");
    std::string text;
    char chunk[512];
    while (size_t count = std::fread(chunk, 1, sizeof chunk, output)) text.append(chunk, count);
    // The output is read to its end first, since a script still writing would meet a closed pipe.
    // pclose gives a wait status, not the exit code: on Linux an exit with 3 arrives as 768, which
    // WEXITSTATUS turns back into 3.
    const int status = pclose(output);
    ScriptRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

TEST(RunScript, PrintsAShortTranscriptOfTheMainJobAndKeepsItsFolder) {
    const ScriptRun run = runScript();
    const std::string transcript = joined(run.lines);
    std::ifstream errors(dataFolder() / "run.err");
    const std::string stderrText((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    ASSERT_EQ(run.status, 0) << transcript << stderrText;
    EXPECT_LE(run.lines.size(), 45u) << transcript;

    const std::string seconds = R"(\(\d+\.\d s\))";
    // The correlation must lie between 0.00 and 1.00 with two decimals, so a negative one fails;
    // the delay may be negative, so "-12 ms" fits.
    const std::string voice = R"(alice -> bob: voice \d+\.\d s, heard \d+\.\d s, correlation (0\.\d\d|1\.00), )"
                              R"(mouth-to-ear -?\d+ ms)";
    const std::vector<std::string> expected = {
        "alice registered " + seconds,
        "alice signed in " + seconds,
        "bob signed in " + seconds,
        "alice and bob added each other and hear each other's presence " + seconds,
        voice + R"( \(first message: default jitter length\))",
        voice,
        R"(bob went away; alice talked to him \(voice \d+\.\d s\) and sent an alert; he signed in again )"
        "and his history shows both " + seconds,
        R"(alice -> bob: alert "Call me when you hear this" )" + seconds,
        "alice -> bob: picture welcome.png " + seconds,
        "alice -> bob: location Alexanderplatz, Berlin " + seconds,
        "bob went to the background; a VoIP push woke him and he is still signed in " + seconds,
        "alice's history: 3 voice, 2 alert, 1 picture, 1 location, .*",
        "bob's history: 3 voice, 2 alert, 1 picture, 1 location, .*",
        "bob started again and signed in by himself " + seconds,
        "error events: none",
    };
    for (const auto& pattern : expected) {
        bool found = false;
        // The whole line has to fit. The bare voice pattern therefore isn't met by the first
        // message's line, which goes on after "ms", and a second voice line is needed. The order
        // of the lines is not checked.
        for (const auto& line : run.lines) found = found || std::regex_match(line, std::regex(pattern));
        EXPECT_TRUE(found) << pattern << "\n" << transcript;
    }

    std::smatch kept;
    ASSERT_FALSE(run.lines.empty());
    // The folder is the text up to the colon, "/tmp/x" from "kept in /tmp/x: ", and \S+ allows no
    // space in its path.
    ASSERT_TRUE(std::regex_search(run.lines.back(), kept, std::regex(R"(kept in (\S+): )"))) << run.lines.back();
    const fs::path folder = kept[1].str();
    for (const char* file : {"alice.out", "bob.out", "testnet.out", "alice.log", "bob.log", "testnet.log"})
        EXPECT_TRUE(fs::exists(folder / file)) << file;
    int wavs = 0;
    for (const auto& entry : fs::directory_iterator(folder / "bob-out")) wavs += entry.path().extension() == ".wav";
    EXPECT_GE(wavs, 3) << "bob's three voice messages";
}

}  // namespace
}  // namespace tovik::test
