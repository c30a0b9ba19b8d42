#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

// The sanitizer trees keep line tables only: a report must still name the file and
// the line of each of our frames, in the programs and in the layers' libraries.
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kTree = "address";
#elif defined(__SANITIZE_THREAD__)
constexpr const char* kTree = "thread";
#else
constexpr const char* kTree = "";
#endif

std::string reportOf(const std::string& kind) {
    const std::string command = "'" TOVIK_SANITIZER_PROBE "' " + kind + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 512> chunk{};
    while (fgets(chunk.data(), chunk.size(), pipe) != nullptr) output += chunk.data();
    pclose(pipe);
    return output;
}

struct Case {
    const char* tree;
    const char* kind;
    std::vector<const char*> named;  // what the report must contain
};

TEST(SanitizerReport, NamesFileAndLineOfEachOfOurFrames) {
    const Case cases[] = {
        {"address", "use-after-free", {"heap-use-after-free", "Utf16.cpp:", "SanitizerProbe.cpp:"}},
        {"address", "overflow", {"signed integer overflow", "SanitizerProbe.cpp:"}},
        {"thread", "race", {"data race", "SanitizerProbe.cpp:"}},
    };
    if (std::string(kTree).empty()) GTEST_SKIP() << "not a sanitizer tree";
    for (const auto& c : cases) {
        if (kTree != std::string(c.tree)) continue;
        SCOPED_TRACE(c.kind);
        const std::string report = reportOf(c.kind);
        for (const char* text : c.named) EXPECT_NE(report.find(text), std::string::npos) << text << " in:\n" << report;
    }
}

}  // namespace
