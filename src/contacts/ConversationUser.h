#pragma once

#include <memory>

#include "contacts/User.h"
#include "foundation/ContainerElement.h"

namespace tovik {

// A user in the conversation screens' lists, with whether it can take part in
// conversations and whether it is ticked. Made and changed on the main thread.
class ConversationUser {
public:
    using Pointer = std::shared_ptr<ConversationUser>;

    explicit ConversationUser(std::shared_ptr<User> user) : user_(std::move(user)) {}
    static Pointer initWithUser(std::shared_ptr<User> user) { return std::make_shared<ConversationUser>(std::move(user)); }

    const std::shared_ptr<User>& user() const { return user_; }
    bool supported() const { return supported_; }
    void setSupported(bool supported) { supported_ = supported; }
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

    // Enterprise: supported users first; then offline (0) and standby (6) users after
    // the others; then display names ignoring case.
    static Comparator<Pointer> getCompareBlock();

private:
    std::shared_ptr<User> user_;
    bool supported_ = false;
    bool selected_ = false;
};

}  // namespace tovik
