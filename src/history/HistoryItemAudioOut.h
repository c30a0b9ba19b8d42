#pragma once

#include "history/HistoryItemAudio.h"

namespace tovik {

// The recipient of a sent voice message: the user, channel or conversation name and
// the contact's id (may be empty).
class HistoryContact {
public:
    HistoryContact(std::optional<std::string> name, std::optional<std::string> stringId)
        : name_(std::move(name)), stringId_(std::move(stringId)) {}

    const std::optional<std::string>& name() const { return name_; }
    const std::optional<std::string>& stringId() const { return stringId_; }
    // The ids compared ignoring case, an absent id (or recipient) counting as "".
    bool isEqual(const std::shared_ptr<const HistoryContact>& other) const;

private:
    std::optional<std::string> name_;
    std::optional<std::string> stringId_;
};

// A sent voice message, with its recipient.
class HistoryItemAudioOut : public HistoryItemAudio {
public:
    using HistoryItemAudio::setData;

    HistoryItemAudioOut();

    HistoryRow serializeDb() const override;
    bool restoreDb(const HistoryRow* row) override;

    // Records the recipient; nothing happens without a contact.
    void setContact(const std::shared_ptr<Contact>& contact, const std::optional<std::string>& subChannel,
                    const std::optional<std::string>& channelUser);
    std::shared_ptr<const HistoryContact> getTo() const { return contactTo_.get(); }
    void setTo(std::shared_ptr<const HistoryContact> to) { contactTo_.set(std::move(to)); }
    // The recipient of a stored `to` column, read leniently: nullptr when it is not JSON.
    static std::shared_ptr<const HistoryContact> recipientFromText(const std::optional<std::string>& text);

    // As the base; the duration is the packet duration times the number of slots.
    void setData(std::optional<std::string> codec, std::optional<std::vector<uint8_t>> header,
                 std::shared_ptr<AudioPacketQueue> data, int32_t packetDuration) override;
    std::shared_ptr<AudioPacketQueue> getData() const override { return queueData_.get(); }
    void setData(std::shared_ptr<AudioPacketQueue> data) override { queueData_.set(std::move(data)); }
    std::optional<std::vector<uint8_t>> getHeader() const override { return dataHeader_.get(); }
    void setHeader(std::optional<std::vector<uint8_t>> header) override { dataHeader_.set(std::move(header)); }

    bool matchContact(const std::shared_ptr<Contact>& contact) const override;
    std::shared_ptr<Contact> getContact() const override;
    bool canRetry() const override;
    bool willRetry() const override { return canRetry() && getStatus() == DeliveryStatus::Recorded; }
    bool isPendingSend() const override;
    bool isPendingOffline() const override { return getStatus() == DeliveryStatus::Recorded; }
    bool isOld() const override;
    std::string generateTitle() const override;
    std::string stateImage() const override;
    bool isIncoming() const override { return false; }
    bool isEmpty() const override { return false; }

private:
    LockedField<std::shared_ptr<const HistoryContact>> contactTo_;
    LockedField<std::shared_ptr<AudioPacketQueue>> queueData_;
    LockedField<std::optional<std::vector<uint8_t>>> dataHeader_;
};

}  // namespace tovik
