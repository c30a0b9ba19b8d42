#include "requests/NetworkUpdateProfile.h"

#include "foundation/JsonHelper.h"

namespace tovik {
namespace {
nlohmann::json part(size_t offset, size_t size, const std::string& type) {
    return {{TovikProtocol::offset(), offset}, {TovikProtocol::size(), size}, {TovikProtocol::type(), type}};
}
}  // namespace

NetworkUpdateProfile::NetworkUpdateProfile(std::shared_ptr<RequestClient> client, const nlohmann::json& metadata,
                                           const std::optional<std::vector<uint8_t>>& pictureData,
                                           const std::optional<std::vector<uint8_t>>& thumbnailData,
                                           const std::optional<std::vector<uint8_t>>& voiceData, bool deletePicture,
                                           bool deleteVoice)
    : NetworkDialogueToProfileServer(std::move(client), kItemProfile) {
    setClassName("Tovik_NetworkUpdateProfile");
    setShouldSign(true);
    nlohmann::json body = {{TovikProtocol::command(), TovikProtocol::updateProfile()},
                           {TovikProtocol::profile(), metadata}};
    std::vector<uint8_t> parts;
    if (deletePicture) {
        body[TovikProtocol::deletePicture()] = true;
    } else if (pictureData && thumbnailData) {
        body[TovikProtocol::picture()] = part(0, pictureData->size(), TovikProtocol::contentTypeJpeg());
        body[TovikProtocol::pictureThumbnail()] =
            part(pictureData->size(), thumbnailData->size(), TovikProtocol::contentTypeJpeg());
        parts.insert(parts.end(), pictureData->begin(), pictureData->end());
        parts.insert(parts.end(), thumbnailData->begin(), thumbnailData->end());
    }
    if (deleteVoice) {
        body[TovikProtocol::deleteVoice()] = true;
    } else if (voiceData) {
        body[TovikProtocol::voice()] = part(parts.size(), voiceData->size(), TovikProtocol::contentTypeAudioSpeex());
        parts.insert(parts.end(), voiceData->begin(), voiceData->end());
    }
    setJsonBody(body, parts);
}

}  // namespace tovik
