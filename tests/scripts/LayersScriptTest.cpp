#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "drivers/SourceFolders.h"

// scripts/layers.sh run on small source trees made here: it must refuse exactly the
// includes that run upward, and name them.
namespace {

namespace fs = std::filesystem;

struct SourceFile {
    std::string path;
    std::string text;
};

struct Outcome {
    int status = -1;
    std::string output;
};

class LayersScript : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tovik-layers-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tree_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(tree_, ignored);
    }

    Outcome run(const std::vector<SourceFile>& files) {
        for (const auto& file : files) {
            const fs::path path = tree_ / file.path;
            fs::create_directories(path.parent_path());
            std::ofstream(path) << file.text;
        }
        const std::string script = (tovik::test::projectFolder() / "scripts/layers.sh").string();
        const std::string command = "bash '" + script + "' '" + tree_.string() + "' 2>&1";
        Outcome outcome;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return outcome;
        std::array<char, 512> chunk{};
        while (fgets(chunk.data(), chunk.size(), pipe) != nullptr) outcome.output += chunk.data();
        const int status = pclose(pipe);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

    fs::path tree_;
};

// The folders every case has, so that each case adds only what it is about.
const std::vector<SourceFile> kBase = {
    {"kit/Clock.h", "#pragma once\n"},
    {"foundation/Queue.h", "#pragma once\n#include \"kit/Clock.h\"\n#include <vector>\n"},
    {"hub/Hub.h", "#pragma once\n#include \"foundation/Queue.h\"\n"},
    {"voice/Engine.cpp", "#include \"hub/Hub.h\"\n#include \"asio/ssl.hpp\"\n"},
    {"app/Shell.cpp", "#include \"voice/Engine.h\"\n#include \"kit/Clock.h\"\n"},
};

struct Case {
    const char* name;
    SourceFile added;
    bool refused;
    const char* named;  // what the refusal must name
};

TEST_F(LayersScript, RefusesExactlyTheIncludesThatRunUpward) {
    const Case cases[] = {
        {"downward and within a layer", {"signin/Logon.cpp", "#include \"hub/Hub.h\"\n#include \"voice/Engine.h\"\n"}, false, ""},
        {"the bottom includes the foundation", {"kit/Text.cpp", "#include \"kit/Clock.h\"\n  #include \"foundation/Queue.h\"\n"},
         true, "kit/Text.cpp:2 includes \"foundation/Queue.h\""},
        {"the client includes the shell", {"history/Store.cpp", "// x\n#include \"app/Shell.h\"\n"}, true,
         "history/Store.cpp:2 includes \"app/Shell.h\""},
        {"a header deep in a folder", {"kit/ui/View.h", "#include \"config/Theme.h\"\n"}, true,
         "kit/ui/View.h:1 includes \"config/Theme.h\""},
        {"a folder without a layer", {"extras/Thing.cpp", "#include \"kit/Clock.h\"\n"}, true, "folder extras/ has no layer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::vector<SourceFile> files = kBase;
        files.push_back(c.added);
        const Outcome outcome = run(files);
        EXPECT_EQ(outcome.status, c.refused ? 1 : 0) << outcome.output;
        if (c.refused) {
            EXPECT_NE(outcome.output.find(c.named), std::string::npos) << outcome.output;
        } else {
            EXPECT_EQ(outcome.output, "");
        }
    }
}

}  // namespace
