#pragma once

#include "control/ControlReply.h"
#include "kit/ui/NotificationCenter.h"

namespace tovik {

// Writes what the user is shown beside the screens as event lines of the control:
// each dialog that comes up, {"event":"dialog","title":..,"message":..,"buttons":[..]},
// and each local notification, {"event":"notification","notificationId":..,"alertBody":..,...}.
// (Toasts and status-bar messages are events of the hub's bus, written with it.)
// Listens from construction to destruction; lines come on the main thread.
class ControlShownEvents {
public:
    explicit ControlShownEvents(ControlReply::Writer writer);
    ~ControlShownEvents();

    ControlShownEvents(const ControlShownEvents&) = delete;
    ControlShownEvents& operator=(const ControlShownEvents&) = delete;

private:
    kit::ui::NotificationCenter::ObserverId observe(const char* notice, const char* event);

    const ControlReply::Writer writer_;
    const kit::ui::NotificationCenter::ObserverId dialogs_;
    const kit::ui::NotificationCenter::ObserverId notifications_;
};

}  // namespace tovik
