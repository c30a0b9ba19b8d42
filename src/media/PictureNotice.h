#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace tovik {

class ImageMessage;

// What an incoming picture notice ("image") announces, read leniently: a missing
// or mistyped key takes its empty value, so a sender's slip never throws.
struct PictureNotice {
    std::string id;
    std::vector<std::string> servers;  // "server", then "alt_server"
    std::string source = "none";       // "s"
    int64_t width = 0, height = 0;     // "w", "h"
    int64_t thumbnailSize = 0, imageSize = 0;  // "tl", "il"
    double timeSent = 0, timeAquired = 0;      // "sts", "tts": seconds since 1970
    std::string contentType;  // "ct"
    std::string onBehalf;     // users: the first sender of a stored picture
    // Channels.
    std::string author, authorFullName, originalSender;
    std::string crosslink, companyName, companyLogo;  // "crosslink", "company_name", "company_logo"
    bool review = false;
    std::string reviewedBy;
    bool hasApproved = false, approved = false;
    std::string channelUser, subChannel, vid;  // "for", "subchannel", "vid"

    static PictureNotice fromJson(const nlohmann::json& json);
    // The announced sizes, times, servers and tags into the record.
    void applyTo(ImageMessage& im) const;
};

}  // namespace tovik
