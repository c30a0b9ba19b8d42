#include <cstdio>

#include "foundation/SystemHelper.h"
#include "history/History.h"
#include "hub/Tovik.h"
#include "kit/log/Log.h"
#include "kit/permissions/Permissions.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

using kit::Permissions;
using Status = kit::Permissions::Status;

namespace {

// The media type of the camera in the console line.
constexpr const char* kVideoMediaType = "vide";

bool isTalkScreen(const std::shared_ptr<kit::ui::ViewController>& screen) {
    return std::dynamic_pointer_cast<TalkViewController>(screen) != nullptr;
}

}  // namespace

void SystemHelper::requestMicrophone() {
    Permissions::request(Permissions::Kind::Microphone, [](bool granted) {
        Tovik::setMicrophoneEnabled(granted);
        TLOG_INFO("Allow microphone use: {}", granted ? 1 : 0);
    });
}

bool SystemHelper::cameraAuthorized(std::function<void(bool)> onAnswer) {
    switch (Permissions::status(Permissions::Kind::Camera)) {
        case Status::NotDetermined:
            // Not allowed until the user says so; the answer follows through onAnswer.
            Permissions::request(Permissions::Kind::Camera, [onAnswer = std::move(onAnswer)](bool granted) {
                std::fprintf(stderr, "%s access to %s\n", granted ? "Granted" : "Not granted", kVideoMediaType);
                if (onAnswer) onAnswer(granted);
            });
            return false;
        case Status::Denied:
            return false;
        case Status::Restricted:
        case Status::Authorized:
            return true;
    }
    return false;
}

bool SystemHelper::photoLibraryAuthorized(std::function<void(bool)> onAnswer) {
    switch (Permissions::status(Permissions::Kind::PhotoLibrary)) {
        case Status::Authorized:
            TLOG_INFO("photoLibraryAuthorized: authorized");
            return true;
        case Status::NotDetermined:
            TLOG_INFO("photoLibraryAuthorized: not determined");
            // Not allowed until the user says so; the answer follows through onAnswer.
            Permissions::request(Permissions::Kind::PhotoLibrary, [onAnswer = std::move(onAnswer)](bool granted) {
                if (onAnswer) onAnswer(granted);
            });
            return false;
        case Status::Denied:
            TLOG_INFO("photoLibraryAuthorized: denied");
            return false;
        case Status::Restricted:
            TLOG_INFO("photoLibraryAuthorized: restricted");
            return false;
    }
    return false;
}

bool SystemHelper::backgroundRefreshAvailable() {
    switch (Permissions::status(Permissions::Kind::BackgroundRefresh)) {
        case Status::Authorized:
            TLOG_VERBOSE("Background updates are available for the app.");
            return true;
        case Status::Denied:
            TLOG_ERROR("[SH] The user explicitly disabled background behavior for this app or for the whole system.");
            return false;
        case Status::Restricted:
            TLOG_VERBOSE(
                "[SH] Background updates are unavailable and the user cannot enable them again. For example, this "
                "status can occur when parental controls are in effect for the current user.");
            return false;
        case Status::NotDetermined:
            return false;
    }
    return false;
}

bool SystemHelper::isTalkScreenVisible(const std::shared_ptr<kit::ui::ViewController>& screen) {
    if (screen == nullptr) return false;
    auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(screen);
    if (stack == nullptr) stack = screen->navigationController();
    if (stack == nullptr) return false;
    auto top = stack->topViewController();
    if (isTalkScreen(top)) return true;
    auto tabs = std::dynamic_pointer_cast<kit::ui::TabBarController>(top);
    if (tabs == nullptr) return false;
    auto selected = std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs->selectedViewController());
    return selected != nullptr && isTalkScreen(selected->topViewController());
}

bool SystemHelper::setMessageRead(const std::shared_ptr<HistoryItem>& item) {
    std::shared_ptr<History> history = Tovik::getClient()->getHistory();
    return history != nullptr && history->setMessageHistoryItemRead(item, true);
}

}  // namespace tovik
