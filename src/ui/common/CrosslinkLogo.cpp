/*
 * Hands the logo's loading to the shared image loader, with the themed link glyph as placeholder.
 */
#include "ui/common/CrosslinkLogo.h"

#include "config/ThemeSettings.h"
#include "kit/ui/ImageLoading.h"

namespace tovik {

void loadCrosslinkLogo(const std::shared_ptr<kit::ui::ImageView>& view, const std::string& url) {
    kit::ui::ImageLoading::setImageWithURL(view, url, ThemeSettings::imageNamed("crosslink_logo.png"));
}

}  // namespace tovik
