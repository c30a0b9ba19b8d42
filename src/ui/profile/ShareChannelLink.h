#pragma once

#include <cstdint>
#include <string>

namespace tovik {

// The link and the texts the share screen passes on for a channel. Main thread
// only (it reads the profile list).
class ShareChannelLink {
public:
    static constexpr const char* kHashtag = " #tovik";
    // The longest microblog text, the hashtag included, in UTF-16 units.
    static constexpr int64_t kMicroblogLimit = 110;

    // The channel's web path on the public host when its profile is cached and the
    // path is known; else the short link of the profile's key or its thumbnail's
    // folder; else the short link of the name's hash ("/cc/" and 8 hex digits).
    static std::string forChannel(const std::string& name, const std::string& path);
    // The public host, "/" and the path; nothing without a public host.
    static std::string publicPathLink(const std::string& path);
    // A social network's link: the widget flag appended when the share is a widget's.
    static std::string withWidgetFlag(const std::string& link, bool isWidget, const char* flag);
    // The text cut to the limit with "..." where it is too long, then the hashtag.
    static std::string microblogText(const std::string& text);
    // The folder that holds the file the URL names ("abc" of ".../abc/file.jpg");
    // empty when the URL's path names no such folder.
    static std::string thumbnailFolder(const std::string& url);
};

}  // namespace tovik
