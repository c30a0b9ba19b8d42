#pragma once

#include "history/HistoryItem.h"

namespace tovik {

// A moderation event of a channel (block, mute, kick, promotion, ...), done by the
// signed-in user (direction 0) or seen done by another (direction 1). The acting
// user is the author; each kind names the member acted upon and keeps a text with
// the action, blocks and mutes also a duration. The row keeps the channel name in
// `author`, the acting user in `userFrom` (incoming) or `userTo` (outgoing), the
// member in `channelUser` and the text in `alertMessage`.
class HistoryItemChannelAction : public HistoryItem {
public:
    // What tells the kinds apart: code, type string and the keys of their texts
    // ("...For" keys apply to a positive duration and exist only for kinds with one).
    struct Kind {
        int32_t code;
        std::string typeString;
        bool hasDuration;
        std::string outgoingKey, outgoingForKey;
        std::string incomingKey, incomingForKey;
        std::string meKey, meForKey;
    };

    std::optional<std::string> channelName() const { return channelName_.get(); }
    void setChannelName(std::optional<std::string> name) { channelName_.set(std::move(name)); }
    int32_t direction() const { return direction_; }
    void setDirection(int32_t direction) { direction_ = direction; }
    // The member acted upon, whatever name the kind gives it.
    std::optional<std::string> member() const { return target(); }

    HistoryRow serializeDb() const override;
    bool restoreDb(const HistoryRow* row) override;

    std::shared_ptr<Contact> getContact() const override;
    bool matchContact(const std::shared_ptr<Contact>& contact) const override;
    std::string generateTitle() const override;
    std::string generateDescription() const override;

protected:
    explicit HistoryItemChannelAction(const Kind& kind);

    // The member acted upon, the text kept with the action, the duration in seconds
    // (0 or less: without a limit); each kind offers them under its own names.
    std::optional<std::string> target() const { return target_.get(); }
    void setTarget(std::optional<std::string> name) { target_.set(std::move(name)); }
    std::optional<std::string> message() const { return message_.get(); }
    void setMessage(std::optional<std::string> text) { message_.set(std::move(text)); }
    double durationSeconds() const { return duration_; }
    void setDurationSeconds(double seconds) { duration_ = seconds; }

    // A block of the signed-in user by an actor nobody knows shows the channel instead.
    virtual bool titleShowsChannelForUnnamedActor() const { return false; }
    // A kick of the signed-in user names the channel as the contact list shows it.
    virtual bool sentenceShowsChannelDisplayName() const { return false; }

private:
    std::string actorName() const;
    bool targetIsMe() const;

    const Kind& kind_;
    LockedField<std::optional<std::string>> channelName_;
    LockedField<std::optional<std::string>> target_;
    LockedField<std::optional<std::string>> message_;
    std::atomic<int32_t> direction_{0};
    std::atomic<double> duration_{0};
};

class HistoryItemBlock : public HistoryItemChannelAction {
public:
    HistoryItemBlock();
    bool isBlock() const override { return true; }
    std::optional<std::string> userBlocked() const { return target(); }
    void setUserBlocked(std::optional<std::string> name) { setTarget(std::move(name)); }
    std::optional<std::string> blockMessage() const { return message(); }
    void setBlockMessage(std::optional<std::string> text) { setMessage(std::move(text)); }
    double duration() const { return durationSeconds(); }
    void setDuration(double seconds) { setDurationSeconds(seconds); }

protected:
    bool titleShowsChannelForUnnamedActor() const override { return true; }
};

class HistoryItemUnblock : public HistoryItemChannelAction {
public:
    HistoryItemUnblock();
    bool isUnblock() const override { return true; }
    std::optional<std::string> userUnblocked() const { return target(); }
    void setUserUnblocked(std::optional<std::string> name) { setTarget(std::move(name)); }
    std::optional<std::string> unblockMessage() const { return message(); }
    void setUnblockMessage(std::optional<std::string> text) { setMessage(std::move(text)); }
};

class HistoryItemChannelMute : public HistoryItemChannelAction {
public:
    HistoryItemChannelMute();
    bool isMute() const override { return true; }
    std::optional<std::string> userMuted() const { return target(); }
    void setUserMuted(std::optional<std::string> name) { setTarget(std::move(name)); }
    std::optional<std::string> muteMessage() const { return message(); }
    void setMuteMessage(std::optional<std::string> text) { setMessage(std::move(text)); }
    double duration() const { return durationSeconds(); }
    void setDuration(double seconds) { setDurationSeconds(seconds); }
};

class HistoryItemChannelUnMute : public HistoryItemChannelAction {
public:
    HistoryItemChannelUnMute();
    bool isUnMute() const override { return true; }
    std::optional<std::string> userUnMuted() const { return target(); }
    void setUserUnMuted(std::optional<std::string> name) { setTarget(std::move(name)); }
    std::optional<std::string> unMuteMessage() const { return message(); }
    void setUnMuteMessage(std::optional<std::string> text) { setMessage(std::move(text)); }
};

class HistoryItemChannelKick : public HistoryItemChannelAction {
public:
    HistoryItemChannelKick();
    bool isKick() const override { return true; }
    std::optional<std::string> userKicked() const { return target(); }
    void setUserKicked(std::optional<std::string> name) { setTarget(std::move(name)); }
    std::optional<std::string> kickMessage() const { return message(); }
    void setKickMessage(std::optional<std::string> text) { setMessage(std::move(text)); }

protected:
    bool sentenceShowsChannelDisplayName() const override { return true; }
};

class HistoryItemAddModerator : public HistoryItemChannelAction {
public:
    HistoryItemAddModerator();
    bool isAddModerator() const override { return true; }
    std::optional<std::string> userPromoted() const { return target(); }
    void setUserPromoted(std::optional<std::string> name) { setTarget(std::move(name)); }
    std::optional<std::string> addModeratorMessage() const { return message(); }
    void setAddModeratorMessage(std::optional<std::string> text) { setMessage(std::move(text)); }
};

class HistoryItemRemoveModerator : public HistoryItemChannelAction {
public:
    HistoryItemRemoveModerator();
    bool isRemoveModerator() const override { return true; }
    std::optional<std::string> userDemoted() const { return target(); }
    void setUserDemoted(std::optional<std::string> name) { setTarget(std::move(name)); }
    std::optional<std::string> removeModeratorMessage() const { return message(); }
    void setRemoveModeratorMessage(std::optional<std::string> text) { setMessage(std::move(text)); }
};

class HistoryItemAddTrust : public HistoryItemChannelAction {
public:
    HistoryItemAddTrust();
    bool isAddTrust() const override { return true; }
    std::optional<std::string> userTrusted() const { return target(); }
    void setUserTrusted(std::optional<std::string> name) { setTarget(std::move(name)); }
    std::optional<std::string> addTrustMessage() const { return message(); }
    void setAddTrustMessage(std::optional<std::string> text) { setMessage(std::move(text)); }
};

class HistoryItemRemoveTrust : public HistoryItemChannelAction {
public:
    HistoryItemRemoveTrust();
    bool isRemoveTrust() const override { return true; }
    std::optional<std::string> userUnTrusted() const { return target(); }
    void setUserUnTrusted(std::optional<std::string> name) { setTarget(std::move(name)); }
    std::optional<std::string> removeTrustMessage() const { return message(); }
    void setRemoveTrustMessage(std::optional<std::string> text) { setMessage(std::move(text)); }
};

class HistoryItemAddAdmin : public HistoryItemChannelAction {
public:
    HistoryItemAddAdmin();
    bool isAddAdmin() const override { return true; }
    std::optional<std::string> userPromoted() const { return target(); }
    void setUserPromoted(std::optional<std::string> name) { setTarget(std::move(name)); }
    std::optional<std::string> addAdminMessage() const { return message(); }
    void setAddAdminMessage(std::optional<std::string> text) { setMessage(std::move(text)); }
};

class HistoryItemRemoveAdmin : public HistoryItemChannelAction {
public:
    HistoryItemRemoveAdmin();
    bool isRemoveAdmin() const override { return true; }
    std::optional<std::string> userDemoted() const { return target(); }
    void setUserDemoted(std::optional<std::string> name) { setTarget(std::move(name)); }
    std::optional<std::string> removeAdminMessage() const { return message(); }
    void setRemoveAdminMessage(std::optional<std::string> text) { setMessage(std::move(text)); }
};

}  // namespace tovik
