#pragma once

#include "history/HistoryItem.h"

namespace tovik {

// An event of a group conversation: an invitation, a new name (or a removed one) or
// a member leaving, done by the signed-in user (direction 0) or another (1). The
// acting user is the author; the row keeps the conversation id in `author`, the
// acting user in `userFrom` or `userTo` and the kind's text in `alertMessage`.
class HistoryItemConversationAction : public HistoryItem {
public:
    std::optional<std::string> conversationId() const { return conversationId_.get(); }
    void setConversationId(std::optional<std::string> id) { conversationId_.set(std::move(id)); }
    int32_t direction() const { return direction_; }
    void setDirection(int32_t direction) { direction_ = direction; }

    HistoryRow serializeDb() const override;
    bool restoreDb(const HistoryRow* row) override;

    std::shared_ptr<Contact> getContact() const override;
    bool matchContact(const std::shared_ptr<Contact>& contact) const override;

protected:
    explicit HistoryItemConversationAction(int32_t code);

    std::string actorName() const;
    void setActorName(const std::string& name);
    // The acting user as the contact list shows it.
    std::string actorDisplay() const { return displayNameOfUser(actorName()); }

private:
    LockedField<std::optional<std::string>> conversationId_;
    std::atomic<int32_t> direction_{0};
};

// Shared by the invitation and the rename: the acting user goes by direction and the
// kind's text into `alertMessage`.
class HistoryItemConversationTextAction : public HistoryItemConversationAction {
public:
    HistoryRow serializeDb() const override;
    bool restoreDb(const HistoryRow* row) override;
    std::string generateTitle() const override;

protected:
    HistoryItemConversationTextAction(int32_t code, std::string typeString);

    std::optional<std::string> text() const { return text_.get(); }
    void setText(std::optional<std::string> text) { text_.set(std::move(text)); }

private:
    const std::string typeString_;
    LockedField<std::optional<std::string>> text_;
};

class HistoryItemConversationInvite : public HistoryItemConversationTextAction {
public:
    HistoryItemConversationInvite();
    bool isConversationInvite() const override { return true; }
    // The invited users' display names joined by ", ".
    std::optional<std::string> invitedUsers() const { return text(); }
    void setInvitedUsers(std::optional<std::string> users) { setText(std::move(users)); }
    std::string generateDescription() const override;
};

class HistoryItemConversationRename : public HistoryItemConversationTextAction {
public:
    HistoryItemConversationRename();
    bool isConversationRename() const override { return true; }
    // The new name; empty when the name was removed.
    std::optional<std::string> conversationName() const { return text(); }
    void setConversationName(std::optional<std::string> name) { setText(std::move(name)); }
    std::string generateDescription() const override;
};

// A member left: always told as done by that member, stored in `userFrom` only.
class HistoryItemConversationLeave : public HistoryItemConversationAction {
public:
    HistoryItemConversationLeave();
    bool isConversationLeave() const override { return true; }
    HistoryRow serializeDb() const override;
    bool restoreDb(const HistoryRow* row) override;
    std::string generateTitle() const override { return actorDisplay(); }
    std::string generateDescription() const override;
};

}  // namespace tovik
