#pragma once

#include "testnet/MediaServer.h"
#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik::testnet {

// The supernode's side of picture uploads, answering through a Supernode's scripted
// answers: "upload_image_thumb" puts the thumbnail on the main media server under a
// new id (or the one its "id" line names) and answers {"id", "server",
// "alt_server"}; "upload_image" puts the picture under its "id" and answers
// {"status":"success"}, or {"error":"bad id"} for an id no thumbnail came for.
// Switches fail a command a number of times or replace the thumbnail answer.
//
// Answers on the Supernode's I/O thread while it lives; every other operation may
// be called from any thread. The media servers must outlive it.
class PictureUploads {
public:
    PictureUploads(Supernode& supernode, MediaServer& main, MediaServer* alternative = nullptr);
    ~PictureUploads();

    // The next `times` uploads of the command (negative: all) are answered {"error": error}.
    void failCommand(const std::string& command, std::string error, int times = 1);
    // The next thumbnail upload is answered with this body instead (nothing stored).
    void setNextThumbnailReply(nlohmann::json body);

    struct Upload {
        std::string command;
        std::string uid;  // the "id" line, "" without one
        size_t bytes = 0;
    };
    std::vector<Upload> uploads() const;
    // Waits (real time, bounded) until this many uploads have come.
    bool waitForUploads(size_t count, double boundSeconds = 5.0) const;

    PictureUploads(const PictureUploads&) = delete;
    PictureUploads& operator=(const PictureUploads&) = delete;

private:
    std::optional<std::vector<std::vector<uint8_t>>> answer(const ReceivedRequest& request);

    Supernode& supernode_;
    MediaServer& main_;
    MediaServer* const alternative_;
    int answererNumber_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<std::string, int>> failures_;
    std::optional<nlohmann::json> nextThumbnailReply_;
    std::vector<Upload> uploads_;
    int issued_ = 0;
};

}  // namespace tovik::testnet
