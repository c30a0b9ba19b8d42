/*
 * Answers the picture packets the supernode hands in, storing thumbnails and pictures on one or
 * two media servers. Each picture request is recorded first; then a scripted failure may take it,
 * then a scripted thumbnail reply, and only after these is anything stored. A full picture needs
 * an id whose thumbnail is already on the main server, so the thumbnail has to come first.
 */
#include "testnet/PictureUploads.h"

#include "wire/TovikProtocol.h"

#include <chrono>
#include <thread>

namespace tovik::testnet {

PictureUploads::PictureUploads(Supernode& supernode, MediaServer& main, MediaServer* alternative)
    : supernode_(supernode), main_(main), alternative_(alternative) {
    answererNumber_ = supernode_.addRequestAnswerer([this](const ReceivedRequest& request) { return answer(request); });
}

PictureUploads::~PictureUploads() { supernode_.removeRequestAnswerer(answererNumber_); }

void PictureUploads::failCommand(const std::string& command, std::string error, int times) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier setting for the same command; a count of 0 lets its uploads through.
    failures_[command] = {std::move(error), times};
}

void PictureUploads::setNextThumbnailReply(nlohmann::json body) {
    std::lock_guard lock(mutex_);
    nextThumbnailReply_ = std::move(body);
}

std::vector<PictureUploads::Upload> PictureUploads::uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

bool PictureUploads::waitForUploads(size_t count, double boundSeconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    // The count is tested before the deadline, and uploads() frees the lock between rounds so that
    // answers can go on.
    while (uploads().size() < count) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::optional<std::vector<std::vector<uint8_t>>> PictureUploads::answer(const ReceivedRequest& request) {
    if (!request.picture) return std::nullopt;
    const std::vector<uint8_t> jpeg(request.body.begin(), request.body.end());
    auto reply = [&](const nlohmann::json& body) {
        return std::vector<std::vector<uint8_t>>{Supernode::replyTo(request, body.dump())};
    };
    // Held until the answer is built, so a thread that sees an upload in uploads() also finds its
    // storing calls done.
    std::lock_guard lock(mutex_);
    uploads_.push_back({request.command, request.uid, jpeg.size()});
    if (auto failure = failures_.find(request.command); failure != failures_.end() && failure->second.second != 0) {
        // Only a positive count runs down: with 2, two uploads fail and the third passes, while -1
        // stays and fails them all.
        if (failure->second.second > 0) --failure->second.second;
        return reply({{TovikProtocol::commandError(), failure->second.first}});
    }
    if (request.command == TovikProtocol::uploadImageThumbnail()) {
        if (nextThumbnailReply_) {
            auto body = std::move(*nextThumbnailReply_);
            // Moving the value out leaves the optional engaged; without the reset the next
            // thumbnail would be answered from it again.
            nextThumbnailReply_.reset();
            return reply(body);
        }
        const std::string id = request.uid.empty() ? "pic" + std::to_string(++issued_) : request.uid;
        main_.setThumbnail(id, jpeg);
        nlohmann::json body{{TovikProtocol::identifier(), id}, {TovikProtocol::server(), main_.address()}};
        if (alternative_) {
            alternative_->setThumbnail(id, jpeg);
            body[TovikProtocol::altServer()] = alternative_->address();
        }
        return reply(body);
    }
    if (request.command == TovikProtocol::uploadImage()) {
        if (request.uid.empty() || !main_.hasThumbnail(request.uid)) return reply({{"error", "bad id"}});
        main_.setImage(request.uid, jpeg);
        if (alternative_) alternative_->setImage(request.uid, jpeg);
        return reply(nlohmann::json::parse(TovikProtocol::getSuccessMessage()));
    }
    return reply({{TovikProtocol::commandError(), "unknown command"}});
}

}  // namespace tovik::testnet
