#pragma once

#include <mutex>

#include "history/HistoryItem.h"

namespace tovik {

class ImageMessage;
namespace kit {
class Image;
}

// The history entry of one picture message, sent or received, with a user or in a
// channel. It wraps the ImageMessage the picture flows work on; the contact name,
// retries, direction, guid, addresses and moderation data live in that message,
// while the entry keeps its own stored copy of the flags, the time taken and the
// vote counts. The picture's two files are reached only through the message.
//
// The base's contact name and author are kept equal to the message's, so that the
// base row mapping and the base contact lookups see them.
class HistoryItemMedia : public HistoryItem {
public:
    HistoryItemMedia();
    // A display wrapper for a picture: only the base construction runs, so its kind
    // code stays 0.
    static std::shared_ptr<HistoryItemMedia> initWithMediaId(const std::string& guid,
                                                             const std::string& contactName);

    // The wrapped message brought up to date: its contact from the contact list (a
    // placeholder of the right type when none), the entry's flags and retries.
    std::shared_ptr<ImageMessage> imageMessage() const;
    void setImageMessage(std::shared_ptr<ImageMessage> message);
    // The wrapped message as it stands.
    std::shared_ptr<ImageMessage> im() const { return im_.get(); }

    int32_t flags() const { return flags_; }
    void setFlags(int32_t flags) { flags_ = flags; }
    int32_t timeAquired() const { return timeAquired_; }
    void setTimeAquired(int32_t seconds) { timeAquired_ = seconds; }
    int32_t voteState() const { return voteState_; }
    void setVoteState(int32_t state) { voteState_ = state; }
    int32_t voteLikes() const { return voteLikes_; }
    void setVoteLikes(int32_t likes) { voteLikes_ = likes; }
    int32_t voteUnlikes() const { return voteUnlikes_; }
    void setVoteUnlikes(int32_t unlikes) { voteUnlikes_ = unlikes; }
    int32_t lastVoteUpdate() const { return lastVoteUpdate_; }
    void setLastVoteUpdate(int32_t time) { lastVoteUpdate_ = time; }

    // ---- Read through to the wrapped message --------------------------------------
    int32_t direction() const;
    void setDirection(int32_t direction);
    int32_t retries() const;
    void setRetries(int32_t retries);
    std::optional<std::string> contactName() const;
    void setContactName(std::optional<std::string> name);
    std::string mediaGuid() const;
    std::shared_ptr<ChannelUser> author() const;
    void setAuthor(std::shared_ptr<ChannelUser> author);
    std::vector<std::string> serverAddresses() const;
    void setServerAddresses(std::vector<std::string> addresses);
    std::string mediaSource() const;
    void setMediaSource(std::string source);
    std::string contentType() const;
    void setContentType(std::string type);
    std::string jsonReviewResponse() const;
    void setJsonReviewResponse(std::string json);
    std::string reviewedBy() const;
    void setReviewedBy(std::string name);
    std::string channelUser() const;
    void setChannelUser(std::string name);
    std::string subChannel() const;
    void setSubChannel(std::string name);
    std::optional<std::string> vid() const override;
    void setVid(std::string vid);

    // ---- Files ----------------------------------------------------------------------
    // Copies the given message's thumbnail and picture bytes into the wrapped one;
    // writes no file.
    bool saveMedia(const std::shared_ptr<ImageMessage>& message);
    std::shared_ptr<const kit::Image> getImage() const;
    std::shared_ptr<const kit::Image> getThumbnailImage() const;
    // Both files deleted and dropped from the cache; YES when the thumbnail was.
    bool deleteMediaFiles();

    // ---- HistoryItem ------------------------------------------------------------------
    HistoryRow serializeDb() const override;
    bool restoreDb(const HistoryRow* row) override;
    bool isMedia() const override { return true; }
    bool isIncoming() const override { return direction() == 1; }
    bool isChannel() const;
    int32_t getRetryCount() const override { return retries(); }
    void setRetryCount(int32_t count) override { setRetries(count); }
    std::shared_ptr<Contact> getContact() const override;
    bool matchContact(const std::shared_ptr<Contact>& contact) const override;
    bool matchContact(const std::shared_ptr<Contact>& contact, const std::string& guid) const;
    bool canRate() const override { return isChannel(); }
    std::string generateTitle() const override;
    std::string generateTitleIn() const;
    std::string generateTitleOut() const;
    std::string stateImage() const override;
    // A channel picture the signed-in user may and still must review.
    bool imageNeedsModeration() const;

private:
    bool isAdminSubChannel() const;
    std::string groupName() const;
    std::string senderName() const;

    mutable std::mutex lock_;
    LockedField<std::shared_ptr<ImageMessage>> im_;
    std::atomic<int32_t> flags_{0};
    std::atomic<int32_t> timeAquired_{0};
    std::atomic<int32_t> voteState_{0};
    std::atomic<int32_t> voteLikes_{0};
    std::atomic<int32_t> voteUnlikes_{0};
    std::atomic<int32_t> lastVoteUpdate_{0};
};

}  // namespace tovik
