// The application delegate's toasts: the texts of the hub's toast events.
#include "app/Alerts.h"
#include "app/ToastText.h"
#include "app/TovikAppDelegate.h"
#include "foundation/SystemHelper.h"
#include "hub/events/NoticeEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/ui/Window.h"
#include "ptt/WatchKitManager.h"

namespace tovik {

void TovikAppDelegate::handleToastEvent(const ToastEvent& event) {
    toastView().clearMessage();
    switch (event.toastType()) {
        case ToastEvent::TT_MICROPHONE_PERMISSION:
            alertMessage(SystemHelper::localize("microphone_permission_new"), true);
            return;
        case ToastEvent::TT_ALERT_SENT: Alerts::vibrate(); break;
        default: break;
    }
    const auto text = ToastText::textFor(event);
    if (!text) return;
    showToastMessage(*text);
    watchKitManager_->notifyWatchToast(*text);
}

void TovikAppDelegate::showToastMessage(const std::string& text) {
    kit::DispatchQueue::main()->async([this, text] { toastView().showToast(text, window()->rootViewController()); });
}

void TovikAppDelegate::clearToastMessage() {
    kit::DispatchQueue::main()->async([this] { toastView().hideToastMessage(); });
}

}  // namespace tovik
