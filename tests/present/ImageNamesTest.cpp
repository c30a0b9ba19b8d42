#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "drivers/SourceFolders.h"
#include "kit/graphics/ImageRecipe.h"

// Every image name the screens ask for is one the image table knows, so no screen
// shows an empty place where its picture belongs. The names are the ".png" literals of
// the client's sources that are not pieces of a name put together ("_image.png"),
// and the talk screen's "ts_" forms of the status and role pictures.
namespace tovik {
namespace {

namespace fs = std::filesystem;

// The names by the first file that asks for each.
using NameUses = std::map<std::string, std::string>;

void collectNames(const std::string& text, const std::string& file, NameUses& names) {
    for (size_t end = text.find(".png\""); end != std::string::npos; end = text.find(".png\"", end + 1)) {
        const size_t begin = text.rfind('"', end);
        if (begin == std::string::npos) continue;
        const std::string name = text.substr(begin + 1, end + 4 - begin - 1);
        const bool piece = name.empty() || name[0] == '_' || name[0] == '.';
        if (piece || name.find_first_of(" /%{}<>") != std::string::npos) continue;
        size_t before = text.find_last_not_of(" \n", begin - 1);
        // A piece added to another: "name + \"Image.png\"".
        if (before != std::string::npos && text[before] == '+') continue;
        names.emplace(name, file);
        if (file.rfind("present/SystemHelperStatus", 0) == 0) names.emplace("ts_" + name, file);
    }
}

NameUses namesOfSources() {
    NameUses names;
    const fs::path sources = test::projectFolder() / "src";
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
        const std::string relative = fs::relative(path, sources).string();
        // The kit names no picture of the application's own.
        if (relative.rfind("kit/", 0) == 0) continue;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        collectNames(text.str(), relative, names);
    }
    return names;
}

TEST(ImageNames, TheCollectorTakesWholeNamesOnly) {
    NameUses names;
    collectNames(R"(a = imageNamed("nav_user.png"); b = folder / (name + "Image.png");
                    c = imageNamed(std::string(kind) + "_image.png");)",
                 "ui/Sample.cpp", names);
    collectNames(R"(return online ? "channel_on.png" : "channel_off.png";)", "present/SystemHelperStatus.cpp", names);
    std::vector<std::string> found;
    for (const auto& [name, file] : names) found.push_back(name);
    EXPECT_EQ(found, (std::vector<std::string>{"channel_off.png", "channel_on.png", "nav_user.png",
                                               "ts_channel_off.png", "ts_channel_on.png"}));
}

TEST(ImageNames, EveryNameTheScreensAskForIsInTheImageTable) {
    const kit::ImageTable table =
        kit::ImageTable::load(test::resourcesFolder() / "images" / kit::ImageTable::kFile);
    const NameUses names = namesOfSources();
    ASSERT_GT(names.size(), 150u);
    for (const auto& [name, file] : names) {
        EXPECT_NE(table.find(name), nullptr) << "the image table has no \"" << name << "\" (" << file << ")";
    }
}

}  // namespace
}  // namespace tovik
