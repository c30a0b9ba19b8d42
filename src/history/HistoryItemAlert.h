#pragma once

#include "history/HistoryItem.h"

namespace tovik {

// The history entry of a text alert sent to or received from a user, or posted to a
// channel. Keeps the text, the level, the recipients of a channel alert, whether a
// location went with it and its own stored retry counter.
class HistoryItemAlert : public HistoryItem {
public:
    HistoryItemAlert();

    // A new entry with a fresh id; a time stamp of 0 stands for the current server time.
    static std::shared_ptr<HistoryItemAlert> initWithIncoming(bool incoming, std::optional<std::string> contactName,
                                                              bool channel, std::optional<std::string> text,
                                                              double timeStamp, int32_t level,
                                                              std::shared_ptr<ChannelUser> author,
                                                              bool sendingLocation);
    // A new entry with the given id and time (seconds since 1970, server clock).
    static std::shared_ptr<HistoryItemAlert> initWithTimestamp(double timestamp, std::string itemId, bool incoming,
                                                               std::optional<std::string> contactNameIn,
                                                               bool channel, std::optional<std::string> text,
                                                               int32_t level, std::shared_ptr<ChannelUser> author,
                                                               bool sendingLocation);

    bool sendingLocation() const { return sendingLocation_; }
    void setSendingLocation(bool on) { sendingLocation_ = on; }
    std::optional<std::string> alertMessage() const { return alertMessage_.get(); }
    void setAlertMessage(std::optional<std::string> text) { alertMessage_.set(std::move(text)); }
    std::optional<std::string> messageGuid() const { return messageGuid_.get(); }
    void setMessageGuid(std::optional<std::string> guid) { messageGuid_.set(std::move(guid)); }
    int32_t direction() const { return direction_; }
    void setDirection(int32_t direction) { direction_ = direction; }
    int32_t flags() const { return flags_; }
    void setFlags(int32_t flags) { flags_ = flags; }
    int32_t level() const { return level_; }
    void setLevel(int32_t level) { level_ = level; }
    int32_t recipients() const { return recipients_; }
    void setRecipients(int32_t recipients) { recipients_ = recipients; }
    // The vote id of a channel alert; kept in memory only.
    std::optional<std::string> voteId() const { return voteId_.get(); }
    void setVoteId(std::optional<std::string> voteId) { voteId_.set(std::move(voteId)); }

    HistoryRow serializeDb() const override;
    bool restoreDb(const HistoryRow* row) override;

    bool isAlert() const override { return true; }
    bool isIncoming() const override { return direction_ == 1; }
    int32_t getRetryCount() const override { return retryCount_; }
    void setRetryCount(int32_t count) override { retryCount_ = count; }
    std::shared_ptr<Contact> getContact() const override { return messageContact(); }
    bool matchContact(const std::shared_ptr<Contact>& contact) const override;
    std::string generateTitle() const override;
    std::string generateDescription() const override;
    bool canRetry() const override;
    bool willRetry() const override { return canRetry() && getStatus() == DeliveryStatus::None; }
    bool isPendingSend() const override { return messageIsPendingSend(isIncoming()); }
    bool isPendingOffline() const override { return !isIncoming() && getStatus() == DeliveryStatus::None; }
    std::string stateImage() const override;

private:
    LockedField<std::optional<std::string>> alertMessage_;
    LockedField<std::optional<std::string>> messageGuid_;
    LockedField<std::optional<std::string>> voteId_;
    std::atomic<bool> sendingLocation_{false};
    std::atomic<int32_t> direction_{0};
    std::atomic<int32_t> flags_{0};
    std::atomic<int32_t> level_{0};
    std::atomic<int32_t> retryCount_{0};
    std::atomic<int32_t> recipients_{0};
};

}  // namespace tovik
