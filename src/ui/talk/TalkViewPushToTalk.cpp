// The talk screen's push-to-talk button and its take-over of the volume-up key.
// Main thread; the controller calls back on its own queue, and those callbacks only
// queue a redraw on the main queue.
#include "audio/AudioHelperEx.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/VolumeButtons.h"
#include "ptt/PTTController.h"
#include "ptt/PttInputSource.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

// Builds the callback given to the controller. Both steps hold the screen weakly, so a message
// that outlives the screen does not keep it alive, and the screen is locked only on the main
// queue, where it may be redrawn.
std::function<void()> TalkViewController::redrawLater() {
    std::weak_ptr<TalkViewController> weakSelf = self();
    return [weakSelf] {
        kit::DispatchQueue::main()->async([weakSelf] {
            if (auto screen = weakSelf.lock()) screen->onMessageStateChanged();
        });
    };
}

// An unheard intro uses up the press: it starts the intro and shows the hint, and the user has to
// press again afterwards to talk.
void TalkViewController::onPttPressed() {
    TLOG_INFO("[TS] onPttPressed -- IN");
    if (isVoiceIntroPlaying_) {
        showToast(SystemHelper::localize("must_play_intro"));
        return;
    }
    // The channel's intro has to be heard before the user talks there.
    if (const auto intro = shouldPlayVoiceIntro()) {
        playVoiceFile(*intro);
        showToast(SystemHelper::localize("must_play_intro"));
        return;
    }
    auto& controller = PTTController::instance();
    // In locked mode one press starts and the next one stops, so onPttReleased must ignore the
    // release. In the other mode the press and the release form a pair under the same input
    // source.
    if (buttonIsLocked_) {
        controller.pttToggle(PttInputSource::screenButton(), redrawLater());
    } else {
        controller.pttDown(PttInputSource::screenButton(), redrawLater());
    }
}

void TalkViewController::onPttReleased() {
    TLOG_INFO("[TS] onPttReleased -- IN");
    if (buttonIsLocked_) {
        TLOG_DEBUG("[TS] onPttReleased -- ignore in toggle mode");
        return;
    }
    PTTController::instance().pttUp(PttInputSource::screenButton(), redrawLater());
}

// The volume-up key is taken over only when the setting is on and no headset is plugged in.
// Observer and interception get the same value, since an intercepted key without an observer would
// do nothing. The result holds until the next call, so a change of either condition needs a new
// one.
void TalkViewController::hookUnhookVb() {
    bool intercept = false;
    if (TovikConfig::get()->getPttButtonMap()) {
        TLOG_INFO("[TVC] hookUnhookVb: PTT Control ON");
        if (!AudioHelperEx::instance().isHeadsetPluggedIn()) {
            TLOG_INFO("[TVC] hookUnhookVb: Headset NOT plugged in");
            intercept = true;
        } else {
            TLOG_INFO("[TVC] hookUnhookVb: Headset IS plugged in");
        }
    } else {
        TLOG_INFO("[TVC] hookUnhookVb: PTT Control OFF");
    }
    observeVolumeUp(intercept);
    kit::ui::VolumeButtons::setIntercepting(intercept);
}

void TalkViewController::observeVolumeUp(bool observe) {
    auto& center = kit::ui::NotificationCenter::defaultCenter();
    if (!observe) {
        if (volumeUpObserver_) center.removeObserver(*volumeUpObserver_);
        volumeUpObserver_.reset();
        return;
    }
    // Repeated calls keep the first observer. A second one would handle each key press twice, and
    // the handle of the first would be lost.
    if (volumeUpObserver_) return;
    std::weak_ptr<TalkViewController> weakSelf = self();
    // Reported on the thread that saw the key.
    volumeUpObserver_ =
        center.addObserver(kit::ui::VolumeButtons::kUpPressedNotification, [weakSelf](const kit::ui::Notification&) {
            kit::DispatchQueue::main()->async([weakSelf] {
                if (auto screen = weakSelf.lock()) screen->onVolumeUpButtonPressed();
            });
        });
}

}  // namespace tovik
