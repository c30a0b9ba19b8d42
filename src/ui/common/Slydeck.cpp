#include "ui/common/Slydeck.h"

#include "app/TovikAppDelegate.h"
#include "kit/dispatch/DispatchQueue.h"

namespace tovik {

void Slydeck::viewDidLoad() {
    kit::ui::ViewController::viewDidLoad();
    // Its screens exist now: the notifications that came while the launch built
    // them are handled shortly after.
    if (!TovikAppDelegate::sharedInstance().creatingRoot()) return;
    kit::DispatchQueue::main()->after(kDelayedAlertsSeconds, [] {
        auto& app = TovikAppDelegate::sharedInstance();
        app.setCreatingRoot(false);
        app.checkForDelayedAlerts();
    });
}

}  // namespace tovik
