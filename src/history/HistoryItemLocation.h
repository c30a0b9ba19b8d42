#pragma once

#include "history/HistoryItem.h"

namespace tovik {

// The history entry of a location sent to or received from a user or a channel: the
// coordinates, the accuracy, the place text and its own stored retry counter.
//
// Its row keeps latitude, place text and accuracy in string2, string4 and string5,
// the columns where other kinds keep the author's full name, the server id and the
// author's sender name; so a location keeps its server id in string10 and restores
// its author's full name from string6 and without a sender name.
class HistoryItemLocation : public HistoryItem {
public:
    HistoryItemLocation();

    // A new entry with a fresh id; whole seconds since 1970 on the server clock, 0 for now.
    static std::shared_ptr<HistoryItemLocation> initWithTimestamp(int64_t timestamp, bool incoming,
                                                                  std::optional<std::string> contactName,
                                                                  bool channel, std::shared_ptr<ChannelUser> author,
                                                                  double latitude, double longitude,
                                                                  std::optional<std::string> reverseGeocodedLocation,
                                                                  double accuracy);
    static std::shared_ptr<HistoryItemLocation> initWithTimestamp(int64_t timestamp, std::string itemId,
                                                                  bool incoming,
                                                                  std::optional<std::string> contactName,
                                                                  bool channel, std::shared_ptr<ChannelUser> author,
                                                                  double latitude, double longitude,
                                                                  std::optional<std::string> reverseGeocodedLocation,
                                                                  double accuracy);

    std::optional<std::string> messageGuid() const { return messageGuid_.get(); }
    void setMessageGuid(std::optional<std::string> guid) { messageGuid_.set(std::move(guid)); }
    int32_t direction() const { return direction_; }
    void setDirection(int32_t direction) { direction_ = direction; }
    double latitude() const { return latitude_; }
    void setLatitude(double degrees) { latitude_ = degrees; }
    double longitude() const { return longitude_; }
    void setLongitude(double degrees) { longitude_ = degrees; }
    double accuracy() const { return accuracy_; }
    void setAccuracy(double accuracy) { accuracy_ = accuracy; }
    std::optional<std::string> reverseGeocodedLocation() const { return place_.get(); }
    void setReverseGeocodedLocation(std::optional<std::string> place) { place_.set(std::move(place)); }

    HistoryRow serializeDb() const override;
    bool restoreDb(const HistoryRow* row) override;

    bool isLocation() const override { return true; }
    bool isIncoming() const override { return direction_ == 1; }
    int32_t getRetryCount() const override { return retryCount_; }
    void setRetryCount(int32_t count) override { retryCount_ = count; }
    std::shared_ptr<Contact> getContact() const override { return messageContact(); }
    bool matchContact(const std::shared_ptr<Contact>& contact) const override;
    std::string generateTitle() const override { return messageTitle(isIncoming()); }
    std::string generateDescription() const override;
    bool canRetry() const override { return messageCanRetry(isIncoming()); }
    bool willRetry() const override { return canRetry() && getStatus() == DeliveryStatus::None; }
    bool isPendingSend() const override { return messageIsPendingSend(isIncoming()); }
    bool isPendingOffline() const override { return !isIncoming() && getStatus() == DeliveryStatus::None; }
    std::string stateImage() const override;

protected:
    std::shared_ptr<ChannelUser> restoreAuthor(const HistoryRow& row) const override;

private:
    LockedField<std::optional<std::string>> messageGuid_;
    LockedField<std::optional<std::string>> place_;
    std::atomic<int32_t> direction_{0};
    std::atomic<double> latitude_{0};
    std::atomic<double> longitude_{0};
    std::atomic<double> accuracy_{0};
    std::atomic<int32_t> retryCount_{0};
};

}  // namespace tovik
