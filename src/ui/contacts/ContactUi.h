#pragma once

#include <memory>

namespace tovik {

class Contact;

// One user row of the contact list: the user and its status as it was when the row
// was made, so that a row's place in the sorted list stays fixed while it is there
// (a status change takes the row out and puts a new one in). Immutable.
class ContactUi {
public:
    explicit ContactUi(std::shared_ptr<Contact> contact);
    static std::shared_ptr<ContactUi> initWithContact(std::shared_ptr<Contact> contact) {
        return std::make_shared<ContactUi>(std::move(contact));
    }

    const std::shared_ptr<Contact>& user() const { return user_; }
    int status() const { return status_; }

    // The same contact (Contact::equals: the id; users by name ignoring case).
    bool isEqual(const ContactUi& other) const;
    // The row order: Contact::compareSort over both contacts with their status copies.
    static int compare(const ContactUi& first, const ContactUi& second);

private:
    std::shared_ptr<Contact> user_;
    int status_;
};

}  // namespace tovik
