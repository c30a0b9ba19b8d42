/*
 * Trims a row's title after the base layout: a 320-wide screen and a 60-wide value leave 320 - (60
 * + 35) = 225.
 */
#include "ui/profile/TextLimitCell.h"

#include <algorithm>

#include "kit/graphics/Screen.h"

namespace tovik {

void TextLimitCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto title = textLabel->frame();
    const double width = kit::Screen::bounds().width() - (detailTextLabel->frame().width() + kValueRoom);
    textLabel->setFrame({title.x(), title.y(), std::max(0.0, width), title.height()});
}

}  // namespace tovik
