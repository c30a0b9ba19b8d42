#include "ui/history/LocationViewController.h"

#include "contacts/Contact.h"
#include "history/HistoryItemLocation.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

std::shared_ptr<LocationViewController> LocationViewController::initWithContact(
    const std::shared_ptr<Contact>& contact, const std::optional<RecentEntry>& recentEntry,
    const std::shared_ptr<HistoryItemLocation>& historyItemLocation) {
    auto screen = std::make_shared<LocationViewController>();
    screen->contact_ = contact;
    screen->recentEntry_ = recentEntry;
    screen->historyItemLocation_ = historyItemLocation;
    ScreenCreations::add(std::string("LocationViewController initWithContact:recentEntry:historyItemLocation: ") +
                         ScreenCreations::nameOf(contact) + (recentEntry ? " recent" : "") +
                         (historyItemLocation ? " item" : ""));
    return screen;
}

}  // namespace tovik
