#pragma once

#include <memory>
#include <string>

#include "kit/ui/AlertView.h"

namespace tovik {

// The tag of an information alert whose second button opens the system settings.
constexpr int kInformationAlertSettingsTag = 4;

// An information alert with its Dismiss button and, when the settings are offered (a
// permission the user refused), a settings button at index 1 under the settings tag.
// Not shown yet.
std::shared_ptr<kit::ui::AlertView> makeInformationAlert(const std::string& message,
                                                         std::weak_ptr<kit::ui::AlertViewDelegate> delegate,
                                                         bool offerSettings);

}  // namespace tovik
