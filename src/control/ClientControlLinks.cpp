// Links of the "tovik" scheme on the control, and the answer to the dialog that
// a link may ask its question in.
#include "control/ClientControl.h"
#include "control/ControlSessionOps.h"

#include "app/TovikAppDelegate.h"
#include "kit/app/Application.h"
#include "kit/ui/ButtonAlert.h"

namespace tovik {

using Reader = ControlLineReader;

void ClientControl::addLinkOps() {
    // Every link acts on the signed-in account.
    reader_.addOp("url", signedInOnly(hub_, [](const auto& request, const auto& reply) {
                      const auto url = Reader::text(request, "url");
                      if (!url) return reply->fail("\"url\" must be a text");
                      kit::Application::openURL(*url, "");
                      reply->succeed();
                  }));
    reader_.addOp("answer", [](const auto& request, const auto& reply) {
        const auto button = Reader::integer(request, "button");
        if (!button || *button < 0) return reply->fail("\"button\" must be a number from 0");
        const auto alerts = kit::ui::ButtonAlert::visibleAlerts();
        if (alerts.empty()) return reply->fail("no dialog is shown");
        const auto& alert = alerts.back();
        if (*button >= alert->numberOfButtons()) return reply->fail("the dialog has no such button");
        alert->tapButtonAtIndex(static_cast<int>(*button));
        reply->succeed();
    });
}

}  // namespace tovik
