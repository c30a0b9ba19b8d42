#include <cmath>

#include "config/TovikConfig.h"
#include "contacts/ProfileList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "signin/AccountManager.h"

namespace tovik {

bool SystemHelper::shouldRemindToUpdateProfile() {
    double prompt = AccountManager::getActiveAccount()->lastProfilePrompt();
    double days = (kit::Clock::nowSinceReferenceDate() - prompt) / 86400;
    if (days > 0 && std::floor(days) < 7) return false;
    auto profile = Tovik::getProfileList()->getUserProfile(AccountManager::getFullName());
    return (profile ? profile->getUserCompleteness() : 0) < 1;
}

bool SystemHelper::trendingEnabled() {
    if (Version::isMesh()) return false;
    return TovikConfig::get()->trendingType() != 2;
}

}  // namespace tovik
