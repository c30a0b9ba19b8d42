/*
 * Gives blocked-list screens one common look through static functions that keep no state of their
 * own. setUp dresses the screen, builds the table with its header, and hands the header and its
 * label back through the reference parameters, so that the caller can fill in the text. tick,
 * spokenLabel and showDoneButton do not depend on setUp's results and can be called again whenever
 * a selection changes.
 */
#include "ui/profile/BlockedListLook.h"

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationItem.h"

namespace tovik {

std::shared_ptr<kit::ui::TableView> BlockedListLook::setUp(kit::ui::ViewController& screen,
                                                           const std::string& titleKey,
                                                           std::shared_ptr<kit::ui::View>& header,
                                                           std::shared_ptr<kit::ui::Label>& label,
                                                           std::function<void()> back) {
    screen.title = SystemHelper::localize(titleKey);
    screen.navigationItem()->title = screen.title;
    screen.hidesBottomBarWhenPushed = true;
    const auto& view = screen.view();
    // The table, the header and the label take their sizes from this view, so a view without a
    // width first gets the screen's bounds. At width 0 the label would come out at 0 - 20 = -20
    // points.
    if (view->bounds().width() <= 0) view->setFrame(kit::Screen::bounds());
    SystemHelper::adjustWidth(view.get());

    auto table = std::make_shared<kit::ui::TableView>();
    table->setFrame(view->bounds());
    table->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    table->backgroundColor = kit::Color::clearColor();
    table->separatorColor = ThemeSettings::getTableSeparatorColor();
    table->separatorInset = {0, 0, 0, 0};
    view->addSubview(table);

    const double width = table->frame().width();
    header = std::make_shared<kit::ui::View>();
    header->setFrame({0, 0, width, kHeaderHeight});
    header->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    label = std::make_shared<kit::ui::Label>();
    // 10 points stay free on both sides: at a width of 320 the label runs from 10 to 310. With
    // numberOfLines 0 the text may wrap to several lines.
    label->setFrame({10, 0, width - 20, kHeaderHeight});
    label->textAlignment = kit::ui::TextAlignment::Center;
    label->numberOfLines = 0;
    label->font = kit::Font::systemFont(15);
    label->textColor = ThemeSettings::getTableHeaderTextColor();
    label->backgroundColor = kit::Color::clearColor();
    header->addSubview(label);
    table->tableHeaderView = header;

    view->backgroundColor = ThemeSettings::getBackgroundColor();
    screen.navigationItem()->hidesBackButton = true;
    screen.navigationItem()->setLeftBarButtonItems(
        {UINavigationBarTovik::createButtonItem("back_arrow.png", std::move(back))});
    return table;
}

std::shared_ptr<const kit::Image> BlockedListLook::tick(bool selected) {
    return ThemeSettings::imageNamed(selected ? "cellSelected32.png" : "cellUnselected32.png");
}

std::string BlockedListLook::spokenLabel(const std::string& name, bool selected) {
    return fmt::format("{}, {}", name, SystemHelper::localize(selected ? "label_selected" : "label_not_selected"));
}

// Works both ways: with show false the right item is cleared and done is dropped uncalled, so a
// caller can pass the same action each time.
void BlockedListLook::showDoneButton(kit::ui::ViewController& screen, bool show, std::function<void()> done) {
    if (!show) {
        screen.navigationItem()->setRightBarButtonItem(nullptr);
        return;
    }
    screen.navigationItem()->setRightBarButtonItem(UINavigationBarTovik::createNavButton(
        SystemHelper::localize("button_done"), kit::ui::BarButtonItem::Style::Done, std::move(done)));
}

}  // namespace tovik
