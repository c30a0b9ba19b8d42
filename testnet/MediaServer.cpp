#include "testnet/MediaServer.h"

#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "testnet/Supernode.h"

namespace tovik::testnet {

MediaServer::MediaServer() : server_([this](ProtocolParser& packet) { return answer(packet); }) {}

void MediaServer::setImage(const std::string& id, std::vector<uint8_t> jpeg) {
    std::lock_guard lock(mutex_);
    images_[id] = std::move(jpeg);
}

void MediaServer::setThumbnail(const std::string& id, std::vector<uint8_t> jpeg) {
    std::lock_guard lock(mutex_);
    thumbnails_[id] = std::move(jpeg);
}

bool MediaServer::hasImage(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return images_.count(id) > 0;
}

std::optional<std::vector<uint8_t>> MediaServer::image(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found = images_.find(id);
    if (found == images_.end()) return std::nullopt;
    return found->second;
}

bool MediaServer::hasThumbnail(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return thumbnails_.count(id) > 0;
}

std::vector<MediaServer::Request> MediaServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void MediaServer::failCommand(const std::string& command, std::string error, int times) {
    std::lock_guard lock(mutex_);
    failures_[command] = {std::move(error), times};
}

std::optional<std::vector<uint8_t>> MediaServer::answer(ProtocolParser& packet) {
    const auto json = packet.getJson();
    if (!answering_ || !json || !json->is_object()) return std::nullopt;
    const std::string command = json->value(TovikProtocol::command(), "");
    const auto id = json->find(TovikProtocol::identifier());
    const std::string name = id != json->end() && id->is_string() ? id->get<std::string>() : std::string();
    auto error = [&](const std::string& text) {
        return Supernode::replyTo(packet, TovikProtocol::getErrorMessage(text));
    };
    std::lock_guard lock(mutex_);
    received_.push_back({command, name});
    if (auto failure = failures_.find(command); failure != failures_.end() && failure->second.second != 0) {
        if (failure->second.second > 0) --failure->second.second;
        return error(failure->second.first);
    }
    if (name.empty()) return error("bad id");
    if (command == TovikProtocol::removeImage()) {
        const bool held = images_.erase(name) + thumbnails_.erase(name) > 0;
        return held ? Supernode::replyTo(packet, TovikProtocol::getSuccessMessage())
                    : error(TovikProtocol::notFound());
    }
    const auto& store = command == TovikProtocol::downloadImageThumbnail() ? thumbnails_ : images_;
    const auto it = store.find(name);
    if (it == store.end()) return error(TovikProtocol::notFound());
    return Supernode::textPacket(
        {{"ct", "image/jpeg"}, {"cid", packet.connectionId()}, {"rid", packet.confirmationId()}},
        std::string(it->second.begin(), it->second.end()));
}

}  // namespace tovik::testnet
