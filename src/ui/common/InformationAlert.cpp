/*
 * Builds a localized alert and leaves showing it to the caller.
 */
#include "ui/common/InformationAlert.h"

#include <vector>

#include "foundation/SystemHelper.h"

namespace tovik {

std::shared_ptr<kit::ui::AlertView> makeInformationAlert(const std::string& message,
                                                         std::weak_ptr<kit::ui::AlertViewDelegate> delegate,
                                                         bool offerSettings) {
    std::vector<std::string> others;
    if (offerSettings) others.push_back(SystemHelper::localize("options_settings"));
    auto alert = kit::ui::AlertView::make(SystemHelper::localize("alert_information"), message, std::move(delegate),
                                          SystemHelper::localize("button_dismiss"), std::move(others));
    // Set together with the settings button, so a delegate that sees this tag can take index 1 as
    // that button; without the offer the tag keeps its default.
    if (offerSettings) alert->tag = kInformationAlertSettingsTag;
    return alert;
}

}  // namespace tovik
