/*
 * Picks the link by which a channel is shared and shapes the texts around it, as plain string work
 * without state of its own. forChannel() tries the candidates from the most to the least specific,
 * with the deployment supplying the hosts and the cached profile the key or thumbnail folder.
 */
#include "ui/profile/ShareChannelLink.h"

#include "contacts/ChannelProfile.h"
#include "contacts/ProfileList.h"
#include "foundation/Deployment.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"

namespace tovik {

namespace {

constexpr size_t kHashDigits = 8;
constexpr int64_t kCutText = 100;
constexpr const char* kEllipsis = "...";

std::string shortLink(const std::string& tail) { return "http://" + Deployment::get().shortLinkServer + tail; }

}  // namespace

std::string ShareChannelLink::publicPathLink(const std::string& path) {
    return "http://" + Deployment::get().mainWebDomain + "/" + path;
}

std::string ShareChannelLink::thumbnailFolder(const std::string& url) {
    // Only the URL's path counts: a host is no folder.
    const auto scheme = url.find("://");
    const auto pathStart = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (pathStart == std::string::npos) return "";
    std::string path = url.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    const auto file = path.find_last_of('/');
    // A slash only at the start, as in "/file.jpg", means the file lies in no folder.
    if (file == 0 || file == std::string::npos) return "";
    const std::string folders = path.substr(0, file);
    return folders.substr(folders.find_last_of('/') + 1);
}

std::string ShareChannelLink::forChannel(const std::string& name, const std::string& path) {
    // Made first because it serves two cases: no cached profile, and a profile with neither path,
    // key nor folder.
    const std::string hashed = shortLink("/cc/" + text::MD5(name).substr(0, kHashDigits));
    const auto profiles = Tovik::getProfileList();
    const auto profile = profiles ? profiles->getChannelProfile(name) : nullptr;
    if (!profile) return hashed;
    if (!path.empty()) return publicPathLink(path);
    if (const std::string key = profile->key(); !key.empty()) return shortLink("/k/" + key);
    if (const std::string folder = thumbnailFolder(profile->pictureThumbnailUrl()); !folder.empty())
        return shortLink("/k/" + folder);
    return hashed;
}

std::string ShareChannelLink::withWidgetFlag(const std::string& link, bool isWidget, const char* flag) {
    return isWidget ? link + flag : link;
}

std::string ShareChannelLink::microblogText(const std::string& text) {
    // The hashtag takes 7 units, which leaves 103 for the text. A longer text is cut to 100, so
    // that with "..." and the hashtag it comes to 100 + 3 + 7 = 110.
    const int64_t room = kMicroblogLimit - text::utf16Length(kHashtag);
    if (text::utf16Length(text) <= room) return text + kHashtag;
    return text.substr(0, text::utf8PrefixOfUtf16Units(text, kCutText)) + kEllipsis + kHashtag;
}

}  // namespace tovik
