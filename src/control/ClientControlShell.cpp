// The control's view of the platform around the application: its transitions and
// the pushes of the service, through the same stand-ins the shell hears.
#include "control/ClientControl.h"

#include "app/TovikAppDelegate.h"
#include "kit/app/Application.h"
#include "kit/push/PushRegistry.h"
#include "kit/push/RemoteNotifications.h"

namespace tovik {

void ClientControl::addShellOps() {
    // Without a launch (a control in a test) the transitions still reach the shell.
    if (!kit::Application::launched()) kit::Application::setDelegate(TovikAppDelegate::sharedInstance().handle());
    const auto transition = [this](const char* name, void (*move)()) {
        reader_.addOp(name, [move](const auto&, const auto& reply) {
            move();
            reply->succeed();
        });
    };
    transition("background", &kit::Application::enterBackground);
    transition("foreground", &kit::Application::enterForeground);
    transition("resign", &kit::Application::resignActive);
    transition("active", &kit::Application::becomeActive);
    reader_.addOp("push", [](const auto& request, const auto& reply) {
        const auto kind = ControlLineReader::text(request, "kind");
        const auto payload = request.find("payload");
        if (payload == request.end() || !payload->is_object()) return reply->fail("\"payload\" must be an object");
        if (kind == "voip") {
            kit::push::PushRegistry::deliver(*payload);
        } else if (kind == "remote") {
            kit::push::RemoteNotifications::deliver(*payload);
        } else {
            return reply->fail("\"kind\" must be \"voip\" or \"remote\"");
        }
        reply->succeed();
    });
}

}  // namespace tovik
