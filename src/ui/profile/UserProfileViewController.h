#pragma once

#include <memory>

#include <nlohmann/json.hpp>

#include "ui/common/TovikViewController.h"

namespace tovik {

class Channel;
class ChannelUser;
class Contact;
class ContactRequestNotificationEvent;
class UserProfileViewController;

// What a user's profile tells its opener. Results: 1 talk to the contact, 5 the
// requester was added as a contact, 15 leave to the root.
class UserProfileViewControllerDelegate {
public:
    virtual ~UserProfileViewControllerDelegate() = default;
    virtual void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                           int results, const nlohmann::json& data) = 0;
};

// The profile of a user, of a channel's user or of a contact request. Stands in for
// the full screen: it keeps what it was made with and its flags and answers its
// delegate when told to. Main thread only.
class UserProfileViewController : public TovikViewController {
public:
    static std::shared_ptr<UserProfileViewController> initWithContact(const std::shared_ptr<Contact>& user);
    // A user found outside the contact list, offered to be added.
    static std::shared_ptr<UserProfileViewController> initWithAddContact(const std::shared_ptr<Contact>& user);
    static std::shared_ptr<UserProfileViewController> initWithChannelUser(const std::shared_ptr<ChannelUser>& user,
                                                                          const std::shared_ptr<Channel>& channel);
    static std::shared_ptr<UserProfileViewController> initWithContactRequest(
        const std::shared_ptr<ContactRequestNotificationEvent>& request);

    const std::shared_ptr<Contact>& contact() const { return contact_; }
    const std::shared_ptr<ContactRequestNotificationEvent>& contactRequest() const { return contactRequest_; }
    bool isContactAddRequest() const { return isContactAddRequest_; }
    void setDelegate(const std::weak_ptr<UserProfileViewControllerDelegate>& delegate) { delegate_ = delegate; }
    bool slideMenuButtonHidden = false;
    bool fromTalkScreen = false;
    bool showingFromTalkscreen = false;
    bool isModal = false;
    // No action button.
    bool noAction = false;
    // Its answers go to the delegate, also those it would otherwise handle itself
    // (back answers 15 instead of popping).
    bool backToDelegate = false;
    // The channel the user is seen in; nullptr outside a channel.
    std::shared_ptr<Channel> channel;
    void answer(int results, const nlohmann::json& data = nullptr);

private:
    std::shared_ptr<Contact> contact_;
    std::shared_ptr<ChannelUser> channelUser_;
    std::shared_ptr<ContactRequestNotificationEvent> contactRequest_;
    bool isContactAddRequest_ = false;
    std::weak_ptr<UserProfileViewControllerDelegate> delegate_;
};

}  // namespace tovik
