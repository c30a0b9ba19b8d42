#include <fmt/format.h>

#include <limits>
#include <typeinfo>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"

namespace tovik {

using kit::Size;

namespace {

constexpr double kUnlimited = std::numeric_limits<double>::max();

// Runs the change on a view's frame; a missing view changes nothing.
template <class Change>
void reframe(kit::ui::View* view, Change change) {
    if (view == nullptr) return;
    kit::Rect frame = view->frame();
    change(frame, kit::Screen::bounds().size);
    view->setFrame(frame);
}

}  // namespace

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
