#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/LockedField.h"
#include "foundation/ContainerElement.h"
#include "history/HistoryItemKind.h"
#include "history/HistoryRow.h"

namespace tovik {

class ChannelUser;
class Contact;
class ContactList;

// Delivery status of an entry: the status code (DeliveryStatus codes below) and the
// time of its last change, seconds since 1970 on the server clock.
struct DeliveryStatus {
    // The codes of `status`.
    enum : int32_t { None = 0, Failed = 1, Sent = 2, Delivered = 3, Viewed = 4, Removed = 5, Recorded = 6 };

    int32_t status = None;
    double time = 0;

    // The recipient has the entry: delivered or viewed.
    static bool isReceived(int32_t status) { return status == Delivered || status == Viewed; }
};

// One entry of the message history. Every kind derives from it and adds its own
// fields and row columns; the base keeps what all kinds share, maps it to and from
// a database row and gives the default answers that kinds replace.
//
// Entries are shared between the command thread, the history thread and the main
// thread and have no lock of their own: texts, the author, the time and the
// delivery status are replaced as whole values, flags and numbers are atomic.
class HistoryItem {
public:
    // Comparison of two entries: -1 the first sorts before the second, 0 the same,
    // 1 after. A missing entry counts as one without id or time.
    using CompareBlock = Comparator<std::shared_ptr<HistoryItem>>;

    HistoryItem();
    virtual ~HistoryItem() = default;
    HistoryItem(const HistoryItem&) = delete;
    HistoryItem& operator=(const HistoryItem&) = delete;

    // ---- Identity and time ---------------------------------------------------------
    // The history id (32 characters, the key of the stored row); nullopt until set.
    std::optional<std::string> itemId() const { return itemId_.get(); }
    void setItemId(std::optional<std::string> itemId) { itemId_.set(std::move(itemId)); }
    // Equal only to another entry when both ids are present, not empty and the same
    // bytes, whatever the kinds.
    virtual bool isEqual(const std::shared_ptr<const HistoryItem>& other) const;

    // Time of the entry on the server clock, seconds since 1970; nullopt until set.
    virtual std::optional<double> getTimestamp() const { return timestamp_.get(); }
    void setTimestamp(std::optional<double> seconds) { timestamp_.set(seconds); }
    // The time as the stored row keeps it: whole seconds since 2001-01-01 UTC, cut
    // toward zero; nullopt without a time.
    std::optional<int64_t> storedTime() const;
    // The part of the time below storedTime's second, of the time's sign; 0 for a time
    // of whole seconds and without a time.
    double fractionOfSecond() const;
    // The time moved from the server clock to the device clock (0 without a time).
    double dateFix() const;
    // The time as the history list shows it.
    virtual std::string generateTimeString() const;

    // ---- Fields --------------------------------------------------------------------
    // Kind code of the entry (HistoryItemKind).
    int32_t type() const { return type_; }
    void setType(int32_t type) { type_ = type; }

    bool read() const { return read_; }
    void setRead(bool read) { read_ = read; }
    // Whether the user was told of the entry already.
    bool notified() const { return notified_; }
    void setNotified(bool notified) { notified_ = notified; }
    // The entry belongs to a channel, a group channel or a conversation.
    bool contactChannel() const { return contactChannel_; }
    void setContactChannel(bool channel) { contactChannel_ = channel; }
    // The message is being sent or received right now.
    virtual bool isLive() const { return live_; }
    virtual void setLive(bool live) { live_ = live; }
    // The entry is open in the stored-voice player.
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // The entry arrived and was not looked at yet.
    bool isNewPending() const { return pendingNew_; }
    void setNewPending(bool pendingNew) { pendingNew_ = pendingNew; }

    // The user, channel or conversation the entry belongs to.
    std::optional<std::string> contactName() const { return contactName_.get(); }
    void setContactName(std::optional<std::string> name) { contactName_.set(std::move(name)); }
    // Who spoke or sent on a channel; an unnamed user when nobody is known.
    std::shared_ptr<ChannelUser> author() const { return author_.get(); }
    void setAuthor(std::shared_ptr<ChannelUser> author) { author_.set(std::move(author)); }

    virtual std::optional<std::string> getServerId() const { return serverId_.get(); }
    void setServerId(std::optional<std::string> serverId) { serverId_.set(std::move(serverId)); }
    int32_t getMessageId() const { return messageId_; }
    void setMessageId(int32_t messageId) { messageId_ = messageId; }
    int32_t getTransferred() const { return transferred_; }
    void setTransferred(int32_t transferred) { transferred_ = transferred; }

    // ---- Delivery status -----------------------------------------------------------
    void setStatus(int32_t status, double time) { deliveryStatus_.set(DeliveryStatus{status, time}); }
    // Sets the status unless that moves it back (sent once delivered or viewed,
    // delivered once viewed), in one step: a receipt that lands meanwhile stays.
    // Answers whether the status changed.
    bool advanceStatus(int32_t status, double time);
    int32_t getStatus() const { return deliveryStatus_.get().status; }
    double getStatusTime() const { return deliveryStatus_.get().time; }
    // "None", "Failed", "Sent", "Delivered", "Viewed", "Removed", "Recorded"; "??" else.
    static std::string statusString(int32_t status);

    // ---- Row mapping ---------------------------------------------------------------
    // A row of the base fields; each kind adds its columns and its type string.
    virtual HistoryRow serializeDb() const;
    // Fills the fields from the row; NO (and nothing changes) without a row. Each
    // kind answers NO when the base does.
    virtual bool restoreDb(const HistoryRow* row);

    // ---- Answers the kinds replace ---------------------------------------------------
    virtual bool isEmpty() const { return false; }
    virtual bool isIncoming() const { return false; }
    virtual bool isAudio() const { return false; }
    virtual bool isAlert() const { return false; }
    virtual bool isBlock() const { return false; }
    virtual bool isUnblock() const { return false; }
    virtual bool isMedia() const { return false; }
    virtual bool isMute() const { return false; }
    virtual bool isUnMute() const { return false; }
    virtual bool isKick() const { return false; }
    virtual bool isAddModerator() const { return false; }
    virtual bool isRemoveModerator() const { return false; }
    virtual bool isAddTrust() const { return false; }
    virtual bool isRemoveTrust() const { return false; }
    virtual bool isAddAdmin() const { return false; }
    virtual bool isRemoveAdmin() const { return false; }
    virtual bool isConversationInvite() const { return false; }
    virtual bool isConversationRename() const { return false; }
    virtual bool isConversationLeave() const { return false; }
    virtual bool isLocation() const { return false; }
    virtual std::string generateDescription() const { return {}; }
    virtual std::string generateTitle() const { return {}; }
    virtual bool canRate() const { return false; }
    // The inbox bits the entry needs at its recipient (0: no inbox holds it back).
    virtual int getInboxType() const { return 0; }
    virtual int32_t getRetryCount() const { return retries_; }
    virtual void setRetryCount(int32_t count) { retries_ = count; }
    virtual bool getShow() const { return true; }
    virtual bool willRetry() const { return false; }
    virtual bool canRetry() const { return false; }
    virtual bool isOld() const { return false; }
    // The contact of the entry in the hub's contact list; the base knows none.
    virtual std::shared_ptr<Contact> getContact() const { return nullptr; }
    virtual bool matchContact(const std::shared_ptr<Contact>& contact) const;
    // Delivery of the entry is still pending.
    virtual bool isPendingSend() const { return false; }
    // The entry waits for offline delivery.
    virtual bool isPendingOffline() const { return false; }
    // The vote id of a channel message; the base has none.
    virtual std::optional<std::string> vid() const { return std::nullopt; }
    // The image name of the entry's delivery state; the base has none.
    virtual std::string stateImage() const { return {}; }

    // The channel named contactName when contactChannel, else the user of that name.
    std::shared_ptr<Contact> getContact(const std::shared_ptr<ContactList>& contactList) const;

    // ---- Group tests (by kind code alone) ----------------------------------------------
    bool isAudioType() const { return type_ == HistoryItemKindAudioIn || type_ == HistoryItemKindAudioOut; }
    bool isAlertType() const { return type_ == HistoryItemKindAlert; }
    bool isImageType() const { return type_ == HistoryItemKindImage; }
    bool isLocationType() const { return type_ == HistoryItemKindLocation; }
    bool isAdminType() const;

    // ---- Orders --------------------------------------------------------------------
    // Order by item id: plain byte comparison, a missing id counting as "".
    static CompareBlock getCompareBlockId();
    // Order by time, earlier first, in whole seconds (storedTime): the senders give
    // times in whole seconds or with fractions, and an entry of whole seconds may have
    // been sent at any moment of its second. Entries of one second compare the same;
    // the store places them among themselves (HistorySecondOrder). Entries without a
    // time sort after every entry with one and the same as each other, so the order
    // stays a strict weak order.
    static CompareBlock getCompareBlockTime();
    // Order by status time, earlier first; a missing entry counts as time 0.
    static CompareBlock getCompareBlockStatusTime();

    // ---- Type strings of the row's `type` column -------------------------------------
    static std::string valItemAudioIn() { return "ai"; }
    static std::string valItemAudioOut() { return "ao"; }
    static std::string valItemAlertMessage() { return "am"; }
    static std::string valItemBlockMessage() { return "bm"; }
    static std::string valItemUnblockMessage() { return "um"; }
    static std::string valItemImageMessage() { return "im"; }
    static std::string valItemMuteMessage() { return "mm"; }
    static std::string valItemUnMuteMessage() { return "umm"; }
    static std::string valItemKickMessage() { return "km"; }
    static std::string valItemAddModeratorMessage() { return "amm"; }
    static std::string valItemRemoveModeratorMessage() { return "rmm"; }
    static std::string valItemAddTrustMessage() { return "atm"; }
    static std::string valItemRemoveTrustMessage() { return "rtm"; }
    static std::string valItemAddAdminMessage() { return "aam"; }
    static std::string valItemRemoveAdminMessage() { return "ram"; }
    static std::string valItemConversationInvite() { return "ci"; }
    static std::string valItemConversationRename() { return "cr"; }
    static std::string valItemConversationLeave() { return "cl"; }
    static std::string valItemLocation() { return "loc"; }

    // ---- Keys of the old JSON index ----------------------------------------------------
    static std::string tagTimestamp() { return "time"; }
    static std::string tagRead() { return "read"; }
    static std::string tagId() { return "id"; }
    static std::string tagName() { return "name"; }
    static std::string tagCodec() { return "codec"; }
    static std::string tagDataPos() { return "data"; }
    static std::string tagDataSize() { return "size"; }
    static std::string tagDuration() { return "dur"; }
    static std::string tagFrom() { return "from"; }
    static std::string tagTo() { return "to"; }
    static std::string tagType() { return "type"; }
    static std::string tagAuthor() { return "author"; }

    // The id a stored row without a usable id gets: md5hex of the 64-bit hex form of
    // its time, the same on every load.
    static std::string idFromTime(int64_t time);
    // Whole seconds of a time, cut toward zero; 0 for a value that is not a number,
    // the nearest end for one beyond 64 bits.
    static int64_t wholeSeconds(double seconds);

protected:
    // The author of a restored row: named by `author`, crosslinked when `string8`
    // holds an identifier, with the given full name and sender name; none when the
    // name is empty.
    static std::shared_ptr<ChannelUser> authorFromRow(const HistoryRow& row,
                                                      const std::optional<std::string>& fullName,
                                                      const std::optional<std::string>& senderName);
    // How the base restores the author; kinds that keep other values in string2 and
    // string5 restore it from the columns that still hold author values.
    virtual std::shared_ptr<ChannelUser> restoreAuthor(const HistoryRow& row) const;

    // For entries with a counterpart: the contact named by `to`, else by `from`, else "".
    static std::string counterpartFromRow(const HistoryRow& row);
    // 1 (incoming) when the row's `to` is absent or empty, else 0.
    static int32_t directionFromRow(const HistoryRow& row);
    // Writes the counterpart into `from` when incoming, else into `to`.
    static void writeCounterpart(HistoryRow& row, bool incoming, const std::optional<std::string>& name);

    // The delivery state of a text alert or location: its image and the state word
    // for the log line.
    struct MessageState {
        std::string image;
        std::string word;
    };
    MessageState messageState(bool incoming) const;
    // Retry answers of text alerts and locations, which share them.
    bool messageCanRetry(bool incoming) const;
    bool messageIsPendingSend(bool incoming) const;
    // The title of a text alert or location: "label_you" for a sent one, else the
    // sender as the contact list shows it.
    std::string messageTitle(bool incoming) const;
    // The contact of a text alert or location in the hub's contact list.
    std::shared_ptr<Contact> messageContact() const;

    // The localized text of the key with its placeholders ("%user%") filled in one
    // pass, so that a name holding a placeholder stays as written; trimmed of blanks
    // and line breaks at both ends.
    static std::string localizedSentence(const std::string& key,
                                         const std::vector<std::pair<std::string, std::string>>& values);
    // The display name of the contact-list user of that name, else the name.
    static std::string displayNameOfUser(const std::string& name);

private:
    LockedField<std::optional<std::string>> itemId_;
    LockedField<std::optional<double>> timestamp_;
    LockedField<std::optional<std::string>> contactName_;
    LockedField<std::optional<std::string>> serverId_;
    LockedField<std::shared_ptr<ChannelUser>> author_;
    LockedField<DeliveryStatus> deliveryStatus_;
    std::atomic<int32_t> type_{0};
    std::atomic<bool> read_{false};
    std::atomic<bool> notified_{false};
    std::atomic<bool> contactChannel_{false};
    std::atomic<bool> live_{false};
    std::atomic<bool> active_{false};
    std::atomic<bool> pendingNew_{false};
    std::atomic<int32_t> retries_{0};
    std::atomic<int32_t> transferred_{0};
    std::atomic<int32_t> messageId_{0};
};

}  // namespace tovik
