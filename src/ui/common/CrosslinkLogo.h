#pragma once

#include <memory>
#include <string>

#include "kit/ui/ImageView.h"

namespace tovik {

// Loads a crosslinked company's logo from its address into the view. Until the logo
// has come, and when it never does, the view shows a link glyph, so that the
// crosslink's button is never blank. Main thread only.
void loadCrosslinkLogo(const std::shared_ptr<kit::ui::ImageView>& view, const std::string& url);

}  // namespace tovik
