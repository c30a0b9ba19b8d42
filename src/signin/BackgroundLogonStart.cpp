#include "signin/BackgroundLogonStart.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"

namespace tovik {

bool BackgroundLogonStart::run() {
    auto self = std::static_pointer_cast<BackgroundLogonStart>(shared_from_this());
    return execute(nullptr, [self] {
        const auto& hub = Tovik::getClient();
        for (int step = 0; step < kWaitSteps && !hub->signedIn(); ++step) {
            if (self->endTask()) break;
            self->sleep(kWaitStepSeconds);
        }
        if (Tovik::getApp().startedInBackground()) {
            kit::DispatchQueue::main()->async([] {
                TLOG_INFO("[BLS] AutoSignin: Simulate entering background now");
                Tovik::getApp().applicationDidEnterBackground();
            });
        }
        Tovik::getApp().applyLaunchPushPayload();
        // A link that came before the sign-in runs once it is done.
        if (hub->signedIn()) kit::DispatchQueue::main()->async([] { Tovik::getApp().checkForInviteFromConfig(); });
        TLOG_INFO("[BLS] AutoSignin: End of backgroundLoginStart");
    });
}

}  // namespace tovik
