/*
 * Forwards in-app notices about dialogs and local notifications to the control's writer as JSON
 * event lines, from construction until the destructor removes both observers.
 */
#include "control/ControlShownEvents.h"

#include "kit/ui/ShownNotices.h"

#include <nlohmann/json.hpp>

namespace tovik {

// The observers copy writer_, so it must stay declared before the two ids, as members are
// initialized in declaration order.
ControlShownEvents::ControlShownEvents(ControlReply::Writer writer)
    : writer_(std::move(writer)),
      dialogs_(observe(kit::ui::kAlertShownNotice, "dialog")),
      notifications_(observe(kit::ui::kLocalNotificationShownNotice, "notification")) {}

ControlShownEvents::~ControlShownEvents() {
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    centre.removeObserver(dialogs_);
    centre.removeObserver(notifications_);
}

// The event pointer is captured as it is, so its text must outlive the observer, as string
// literals do.
kit::ui::NotificationCenter::ObserverId ControlShownEvents::observe(const char* notice, const char* event) {
    return kit::ui::NotificationCenter::defaultCenter().addObserver(
        notice, [writer = writer_, event](const kit::ui::Notification& notification) {
            // The pointer form of any_cast gives null for another payload type instead of
            // throwing, so such notices are skipped.
            const auto* shown = std::any_cast<nlohmann::json>(&notification.payload);
            if (!shown || !shown->is_object()) return;
            nlohmann::ordered_json line = {{"event", event}};
            for (const auto& [key, value] : shown->items()) line[key] = value;
            writer(ControlReply::line(line));
        });
}

}  // namespace tovik
