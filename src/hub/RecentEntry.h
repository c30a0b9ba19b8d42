#pragma once

#include <memory>
#include <string>

namespace tovik {

class Contact;

// One contact's row in the recents list: the last activity with it and what it was
// (a text alert, a picture, a location).
struct RecentEntry {
    std::shared_ptr<Contact> contact;
    double date = 0;  // seconds since 1970
    bool inComing = false;
    int pendingCount = 0;
    std::string alertMessage;
    std::string mediaGuid;
    std::string author;
    std::string historyId;
    bool historyEnabled = true;
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;
    bool isLocation = false;

    // The date on the device's clock: rows are dated by the server-corrected clock,
    // while ages are counted from the device's.
    double dateFix() const;
};

}  // namespace tovik
