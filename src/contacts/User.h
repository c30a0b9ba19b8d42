#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "contacts/Contact.h"

namespace tovik {

// The contact kind for a person: whether the person still has to accept the
// user's contact request, whether it was made as a member of the contact list, the
// person's own status text and job title. Shared across threads like every
// contact: flags are atomic, texts are LockedFields.
class User : public Contact {
public:
    User();

    // A user with every field at its default (inList NO).
    static std::shared_ptr<User> init();
    // A member of the contact list (inList YES); the full name is kept without white
    // space and line ends at either end.
    static std::shared_ptr<User> initWithName(std::optional<std::string> name,
                                              std::optional<std::string> fullName,
                                              std::optional<std::string> email,
                                              std::optional<std::string> phoneNumber, int status);
    static std::shared_ptr<User> initWithName(std::optional<std::string> name);
    static std::shared_ptr<User> initWithName(std::optional<std::string> name,
                                              std::optional<std::string> fullName);
    static std::shared_ptr<User> initWithName(std::optional<std::string> name,
                                              std::optional<std::string> fullName, int status);

    bool awaitingAuthorization() const { return awaitingAuthorization_; }
    void setAwaitingAuthorization(bool awaiting) { awaitingAuthorization_ = awaiting; }
    bool authorized() const { return !awaitingAuthorization_; }
    void setAuthorized(bool authorized) { awaitingAuthorization_ = !authorized; }
    bool inList() const { return inList_; }
    void setInList(bool inList) { inList_ = inList; }
    std::optional<std::string> customStatusText() const { return customStatusText_.get(); }
    void setCustomStatusText(std::optional<std::string> text) {
        customStatusText_.set(std::move(text));
    }
    std::optional<std::string> jobTitle() const { return jobTitle_.get(); }
    void setJobTitle(std::optional<std::string> jobTitle) { jobTitle_.set(std::move(jobTitle)); }

    // YES for the echo service's exact name "echo".
    bool isEcho() const override;
    // Only to another user: the presence fields, then the custom status text.
    void copyStatus(const std::shared_ptr<Contact>& target) const override;
    std::shared_ptr<Contact> clone() const override;
    // Puts back the full name of an unconfirmed rename; the pending command stays.
    bool rollback() override;
    std::shared_ptr<Profile> requestProfile() override;
    // The cached profile of the user of that name, or nullptr. Without one, and
    // when every user's picture is to be shown, asks the hub to fetch it (outside
    // the enterprise edition, once per name as the profile list records).
    static std::shared_ptr<Profile> requestProfileFor(const std::optional<std::string>& name);

protected:
    int listKindRank() const override { return 1; }
    int listPresenceRank(int status) const override;

private:
    std::atomic<bool> awaitingAuthorization_{false};
    std::atomic<bool> inList_{false};
    LockedField<std::optional<std::string>> customStatusText_;
    LockedField<std::optional<std::string>> jobTitle_;
};

}  // namespace tovik
