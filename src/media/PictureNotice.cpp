/*
 * Turns the JSON of a picture notice into a plain struct and copies its picture fields into an
 * ImageMessage. The small readers at the top absorb missing and mistyped keys, so fromJson needs
 * no error path of its own. applyTo passes on only what describes the picture; the id, the channel
 * fields and the approval stay in the notice for its holder to read.
 */
#include "media/PictureNotice.h"

#include "foundation/JsonHelper.h"
#include "media/ImageMessage.h"
#include "wire/TovikProtocol.h"

#include <cmath>
#include <limits>

namespace tovik {

namespace {

// A missing key and an empty text look the same to the caller.
std::string textOf(const nlohmann::json& json, const std::string& key) {
    return JsonHelper::stringForKey(json, key).value_or("");
}

// Whole numbers only; anything else, or a value out of range, reads as 0.
int64_t wholeOf(const nlohmann::json& json, const char* key) {
    // A number sent as text, such as "640", is not converted and gives 0.
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number()) return 0;
    const double value = it->get<double>();
    // Casting a double that is not finite or does not fit into int64_t is undefined, so this test
    // has to precede the cast. The limit also lies below 2^53, up to which a double holds each
    // whole number exactly.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e15) return 0;
    // The cast drops a fraction: 12.9 gives 12 and -12.9 gives -12.
    return static_cast<int64_t>(value);
}

// Only a JSON true counts; the number 1 and the text "true" read as false.
bool flagOf(const nlohmann::json& json, const std::string& key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

PictureNotice PictureNotice::fromJson(const nlohmann::json& json) {
    PictureNotice notice;
    if (!json.is_object()) return notice;
    notice.id = textOf(json, TovikProtocol::identifier());
    notice.servers = TovikProtocol::imageServersFromJson(json).value_or(std::vector<std::string>{});
    const std::string source = textOf(json, "s");
    // An empty or missing source keeps the struct's default, "none".
    if (!source.empty()) notice.source = source;
    notice.width = wholeOf(json, "w");
    notice.height = wholeOf(json, "h");
    notice.thumbnailSize = wholeOf(json, "tl");
    notice.imageSize = wholeOf(json, "il");
    notice.timeSent = static_cast<double>(wholeOf(json, "sts"));
    notice.timeAquired = static_cast<double>(wholeOf(json, "tts"));
    notice.contentType = textOf(json, "ct");
    notice.onBehalf = textOf(json, TovikProtocol::onBehalf());
    notice.author = textOf(json, "author");
    notice.authorFullName = textOf(json, "author_full_name");
    notice.originalSender = textOf(json, "original_sender");
    notice.crosslink = textOf(json, "crosslink");
    notice.companyName = textOf(json, "company_name");
    notice.companyLogo = textOf(json, "company_logo");
    notice.review = flagOf(json, TovikProtocol::review());
    notice.reviewedBy = textOf(json, TovikProtocol::reviewedBy());
    const auto approved = json.find(TovikProtocol::approved());
    // Tells an explicit false from no answer: "approved": false gives hasApproved true and
    // approved false, while a missing or mistyped key leaves both false.
    notice.hasApproved = approved != json.end() && approved->is_boolean();
    notice.approved = notice.hasApproved && approved->get<bool>();
    notice.channelUser = textOf(json, TovikProtocol::isFor());
    notice.subChannel = textOf(json, "subchannel");
    notice.vid = textOf(json, "vid");
    return notice;
}

void PictureNotice::applyTo(ImageMessage& im) const {
    im.setServerAddresses(servers);
    im.setImageSource(source);
    im.setImageDimensions({static_cast<float>(width), static_cast<float>(height)});
    im.setThumbnailSize(thumbnailSize);
    im.setImageSize(imageSize);
    im.setTimeSent(timeSent);
    im.setTimeAquired(timeAquired);
    im.setContentType(contentType);
    // The notice does not carry a direction; it is set here because a notice describes a received
    // picture.
    im.setDirection(ImageMessage::Incoming);
}

}  // namespace tovik
