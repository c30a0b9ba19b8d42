#pragma once

#include <memory>
#include <optional>

#include "hub/RecentEntry.h"
#include "ui/common/TovikViewController.h"

namespace tovik {

class Contact;
class HistoryItemLocation;

// The map of a location a contact sent, from its history item or its recents row
// (either may be missing). Stands in for the full screen: it keeps what it was made
// with. Main thread only.
class LocationViewController : public TovikViewController {
public:
    static std::shared_ptr<LocationViewController> initWithContact(
        const std::shared_ptr<Contact>& contact, const std::optional<RecentEntry>& recentEntry,
        const std::shared_ptr<HistoryItemLocation>& historyItemLocation);

    const std::shared_ptr<Contact>& contact() const { return contact_; }
    const std::optional<RecentEntry>& recentEntry() const { return recentEntry_; }
    const std::shared_ptr<HistoryItemLocation>& historyItemLocation() const { return historyItemLocation_; }
    // Opened from a tapped status-bar alert.
    bool fromVisualAlert() const { return fromVisualAlert_; }
    void setFromVisualAlert(bool fromAlert) { fromVisualAlert_ = fromAlert; }

private:
    std::shared_ptr<Contact> contact_;
    std::optional<RecentEntry> recentEntry_;
    std::shared_ptr<HistoryItemLocation> historyItemLocation_;
    bool fromVisualAlert_ = false;
};

}  // namespace tovik
