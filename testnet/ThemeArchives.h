#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace tovik::testnet {

// The theme archives of the web side, made on first request (zip files of a theme
// property list and pictures):
//
//   GET /themes/archives/ocean.zip      a good theme "ocean", version 1, with a
//                                       "__MACOSX" folder beside its files
//   GET /themes/archives/v2/ocean.zip   its update, version 2, another background
//   GET /themes/archives/sunset.zip     a good theme whose property list says "Sunset"
//   GET /themes/archives/folder.zip     the files inside a top folder "folder/"
//   GET /themes/archives/wrongname.zip  a property list named "other"
//   GET /themes/archives/script.zip     a good theme "script" with a shell script beside it
//   GET /themes/archives/hostile.zip    a theme "hostile" with an entry "../escaped.png"
//   GET /themes/archives/bad/ocean.zip      a failing update of ocean: a script beside it
//   GET /themes/archives/hostile/ocean.zip  a failing update of ocean: an entry outside
//   GET /themes/archives/limit.zip      a good theme "limit" of exactly kMaxThemeBytes bytes
//   GET /themes/archives/large.zip      a good theme "large" one byte longer
//   GET /themes/archives/...zip         a good theme whose name in its address is ".."
//   any other archive                   404 with a small page
//
// The theme list that offers them is list(). Any thread.
class ThemeArchives {
public:
    static constexpr size_t kMaxThemeBytes = 11534336;
    static constexpr const char* kPath = "/themes/archives/";

    void route(httplib::Server& server);
    // A theme list ("themes" as the theme server answers it) offering the good themes
    // at base (the address of kPath), ocean and sunset at version 1.
    static nlohmann::json list(const std::string& base);
    // The list entry of one archive: its address below base, the version.
    static nlohmann::json entry(const std::string& base, const std::string& file, const std::string& displayName,
                                double version);
    // The archive's bytes, made when first asked for; empty for an unknown file.
    std::vector<uint8_t> archive(const std::string& file);
    // The background colour (red, green, blue on 0 to 255) of each good theme's version;
    // the good themes' light texts read on them (their updates are only told apart).
    static constexpr int kOceanRed = 10, kOceanUpdateRed = 200, kSunsetRed = 140;

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<uint8_t>> made_;
};

}  // namespace tovik::testnet
