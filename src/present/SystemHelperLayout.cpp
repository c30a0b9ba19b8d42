#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <typeinfo>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/log/Log.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"

namespace tovik {

using kit::Size;
using kit::TextLayout;

namespace {

constexpr double kUnlimited = std::numeric_limits<double>::max();

Size measured(const std::optional<std::string>& text, const kit::Font& font, Size size, TextLayout::Lines lines) {
    if (!text || text->empty()) return {};
    return TextLayout::measure(*text, font, size.width, lines);
}

// Rounded up, the height at most the limit.
Size fitted(Size measure, Size limit) {
    return {std::ceil(measure.width), std::min(std::ceil(measure.height), limit.height)};
}

// Runs the change on a view's frame; a missing view changes nothing.
template <class Change>
void reframe(kit::ui::View* view, Change change) {
    if (view == nullptr) return;
    kit::Rect frame = view->frame();
    change(frame, kit::Screen::bounds().size);
    view->setFrame(frame);
}

}  // namespace

Size SystemHelper::sizeWithFont(const std::optional<std::string>& text, const kit::Font& font, Size size) {
    Size measure = measured(text, font, size, TextLayout::Lines::Wrapped);
    if (measure.width == 0 && measure.height == 0) return sizeWithFontNoWrap(text, font, size);
    return fitted(measure, size);
}

Size SystemHelper::sizeWithFontNoWrap(const std::optional<std::string>& text, const kit::Font& font, Size size) {
    return fitted(measured(text, font, size, TextLayout::Lines::Single), size);
}

Size SystemHelper::sizeWithFont2(const std::optional<std::string>& text, const kit::Font& font, Size size) {
    Size measure = measured(text, font, size, TextLayout::Lines::Single);
    if (measure.width == 0) measure = measured(text, font, {size.width, 300}, TextLayout::Lines::Single);
    return fitted(measure, size);
}

Size SystemHelper::sizeWithFont(const std::optional<std::string>& text, int fontSize, Size size) {
    return sizeWithFont(text, kit::Font::systemFont(fontSize), size);
}

Size SystemHelper::getLabelSize(const std::optional<std::string>& text, int fontSize, double maxWidth) {
    return sizeWithFont(text, fontSize, {maxWidth == -1 ? 60 : maxWidth, 21});
}

double SystemHelper::getLabelWidth(const std::optional<std::string>& text, int fontSize) {
    return getLabelSize(text, fontSize, -1).width;
}

double SystemHelper::getLabelWidth(const std::optional<std::string>& text, int fontSize, double maxWidth) {
    return getLabelSize(text, fontSize, maxWidth).width;
}

Size SystemHelper::getLabelWidth(const kit::ui::Label& label) {
    return sizeWithFont(label.text, label.font, {kit::Screen::bounds().width(), label.frame().height()});
}

kit::Font SystemHelper::fontForTitle() { return kit::Font::systemFont(17); }
kit::Font SystemHelper::fontForDetail() { return kit::Font::systemFont(12); }
int SystemHelper::getContentMode() { return 2; }
int SystemHelper::tableViewCellDisclosureButton() { return 4; }
bool SystemHelper::isRetina() { return kit::Screen::scale() == 2.0; }

void SystemHelper::adjustWidth(kit::ui::View* view) {
    reframe(view, [](kit::Rect& f, Size screen) { f.size.width = screen.width; });
}

void SystemHelper::adjustGroupTableWidth(kit::ui::View* view) {
    reframe(view, [](kit::Rect& f, Size screen) {
        f.origin.x = 0;
        f.size.width = screen.width;
    });
}

void SystemHelper::adjustLabel(kit::ui::View* view) {
    reframe(view, [](kit::Rect& f, Size screen) { f.size.width = screen.width - 2 * f.origin.x; });
}

void SystemHelper::centerView(kit::ui::View* view) {
    reframe(view, [](kit::Rect& f, Size screen) { f.origin.x = screen.width / 2 - f.size.width / 2; });
}

void SystemHelper::centerViewXY(kit::ui::View* view) {
    reframe(view, [](kit::Rect& f, Size screen) {
        f.origin.x = screen.width / 2 - f.size.width / 2;
        f.origin.y = screen.height / 2 - 64 - f.size.height / 2;
    });
}

void SystemHelper::adjustForStatusbar(kit::ui::View* view, bool adjustHeight) {
    reframe(view, [adjustHeight](kit::Rect& f, Size) {
        f.origin.y += 20;
        if (adjustHeight) f.size.height -= 20;
    });
}

void SystemHelper::adjustForStatusbarUp(kit::ui::View* view, bool adjustHeight) {
    reframe(view, [adjustHeight](kit::Rect& f, Size) {
        f.origin.y -= 24;
        if (adjustHeight) f.size.height += 24;
    });
}

void SystemHelper::resizeFontForLabel(kit::ui::Label& label, int maxSize, int minSize) {
    if (maxSize < minSize) return;
    for (int size = maxSize; size >= minSize; --size) {
        label.font = label.font.withSize(size);
        Size fit = sizeWithFont(label.text, label.font, {label.frame().width(), kUnlimited});
        if (fit.height <= label.frame().height()) return;
    }
}

std::shared_ptr<kit::ui::View> SystemHelper::createSectionHeader(const std::string& text, double width) {
    auto header = std::make_shared<kit::ui::View>();
    header->setFrame({0, 0, width, 44});
    auto label = std::make_shared<kit::ui::Label>();
    label->setFrame({12, 14, width - 40, 21});
    label->backgroundColor = kit::Color::clearColor();
    label->textColor = ThemeSettings::getTableGroupTitleColor();
    label->shadowColor = ThemeSettings::getTableGroupTitleShadowColor();
    label->shadowOffset = {-0.5, 0.5};
    label->font = kit::Font::boldSystemFont(17);
    label->text = text;
    header->addSubview(label);
    return header;
}

void SystemHelper::setupImageButton(kit::ui::Button& button, std::shared_ptr<const kit::Image> image,
                                    const std::string& title) {
    button.titles[kit::ui::ControlState::Normal] = title;
    button.images[kit::ui::ControlState::Normal] = std::move(image);
    button.imageEdgeInsets = {0, 0, 0, 0};
    button.titleEdgeInsets = {0, 8, 0, 4};
}

void SystemHelper::preloadViews(kit::ui::ViewController& controller) {
    auto tabs = controller.tabBarController();
    if (tabs == nullptr || tabs->selectedIndex() != 0) return;
    for (const auto& tab : tabs->viewControllers()) {
        auto navigation = std::dynamic_pointer_cast<kit::ui::NavigationController>(tab);
        if (navigation && !navigation->viewControllers().empty()) navigation->viewControllers().front()->view();
    }
}

void SystemHelper::displayViews(const kit::ui::View& view) {
    for (const auto& subview : view.subviews()) {
        const kit::ui::View& shown = *subview;
        kit::Rect f = shown.frame();
        TLOG_DEBUG("[SH] displayView - {}", fmt::format("<{}: frame = ({} {}; {} {})>", typeid(shown).name(), f.x(),
                                                         f.y(), f.width(), f.height()));
    }
}

}  // namespace tovik
