/*
 * Shows a list to choose from, with one answer or several ticks, and reports the outcome to a
 * delegate. The rows come from parallel lists that are read by row number, and the table is
 * measured, filled and redrawn from them on each reload. A tap changes selection or an entry's
 * tick; a single choice answers by itself after a short delay, multiple choice waits for Done.
 * Answers and the plain back button share returningToDelegate_, so just one of them takes effect.
 * The table does not scroll: the scroll view around it moves the information text and the list
 * together.
 */
#include "ui/common/SelectionViewController.h"

#include <cmath>

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/CustomAccessoryControl.h"

namespace tovik {

namespace {
constexpr double kMeasureHeight = 960;

double screenWidth() { return kit::Screen::bounds().width(); }

}  // namespace

// Rounds down to whole points, so a measured 20.9 gives 20. Row heights and label frames both come
// from here, which keeps them in step.
double SelectionViewController::textHeight(const std::string& text, double fontSize, double width) {
    return std::floor(SystemHelper::sizeWithFont(text, kit::Font::systemFont(fontSize), {width, kMeasureHeight}).height);
}

std::shared_ptr<SelectionViewController> SelectionViewController::initWithInformation(
    std::optional<std::string> information) {
    auto screen = init();
    screen->information = std::move(information);
    return screen;
}

SelectionViewController::~SelectionViewController() {
    // The layout exists only once the view has loaded. It is shared and may outlive the screen, so
    // the table and the scroll view are detached from the screen here.
    if (layout_ == nullptr) return;
    layout_->tableStatus->dataSource.reset();
    layout_->tableStatus->setDelegate(nullptr);
    layout_->scrollView->delegate.reset();
}

std::shared_ptr<SelectionViewLayout> SelectionViewController::makeLayout() {
    kit::Rect screen = kit::Screen::bounds();
    auto root = std::make_shared<SelectionViewLayout>();
    root->setFrame({0, 0, screen.width(), screen.height()});
    root->scrollView = std::make_shared<UIScrollViewEx>();
    root->scrollView->setFrame(root->bounds());
    root->addSubview(root->scrollView);
    root->labelInformation = std::make_shared<kit::ui::Label>();
    root->labelInformation->setFrame({20, 5, screen.width() - 40, 21});
    root->labelInformation->numberOfLines = 0;
    root->scrollView->addSubview(root->labelInformation);
    root->tableStatus = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    root->tableStatus->setFrame({0, 0, screen.width(), screen.height()});
    // Scrolling is left to the outer scroll view, which is why adjustSizes stretches the table to
    // its full content height.
    root->tableStatus->scrollEnabled = false;
    root->scrollView->addSubview(root->tableStatus);
    return root;
}

void SelectionViewController::registerNib() {
    kit::ui::NibRegistry::registerNib("SelectionViewController", [] { return makeLayout(); });
}

void SelectionViewController::loadView() {
    // A registry without the file, or with a file of another kind, still gives the
    // list its three parts.
    layout_ = kit::ui::NibRegistry::hasNib("SelectionViewController")
                  ? kit::ui::NibRegistry::load<SelectionViewLayout>("SelectionViewController")
                  : nullptr;
    // The parts are used without null checks from here on, so a layout lacking one of them is
    // replaced as a whole. The replacement does not come through the registry, hence the
    // awakeFromNib call by hand.
    if (layout_ == nullptr || layout_->scrollView == nullptr || layout_->labelInformation == nullptr ||
        layout_->tableStatus == nullptr) {
        layout_ = makeLayout();
        layout_->awakeFromNib();
    }
    view_ = layout_;
}

void SelectionViewController::viewDidLoad() {
    auto& table = *layout_->tableStatus;
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustWidth(layout_->scrollView.get());
    SystemHelper::adjustWidth(&table);
    SystemHelper::adjustLabel(layout_->labelInformation.get());
    // The width at which row texts are measured: 200 on a screen 320 wide. It has to be set before
    // the table first asks for heights, since heightOfRow and willDisplayCell both use it.
    textWidth_ = screenWidth() - 120;
    table.backgroundColor = kit::Color::clearColor();
    table.separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    table.separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    table.separatorInset = {};
    SystemHelper::adjustGroupTableWidth(&table);
    // cellForRowAtIndexPath uses the dequeued cell without a null check, so this registration has
    // to come before the first reload, under the same identifier.
    table.registerCell(kCellIdentifier, [] {
        return std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    });
    auto self = std::dynamic_pointer_cast<SelectionViewController>(shared_from_this());
    table.dataSource = self;
    table.setDelegate(self);
    layout_->labelInformation->hidden = true;
    layout_->labelInformation->textColor = ThemeSettings::getTextColor();
    layout_->scrollView->isAccessibilityElement = true;
    layout_->scrollView->accessibilityTraits |= kit::ui::AccessibilityTraitAdjustable;
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    hidesBottomBarWhenPushed = true;
    // The list is titled and left through its stack's bar, which a screen below that
    // draws a bar of its own has hidden.
    if (const auto stack = navigationController()) stack->setNavigationBarHidden(false, false);
}

void SelectionViewController::viewWillAppear(bool) {
    using kit::ui::BarButtonItem;
    // The buttons hang on this screen's own navigation item; actions holding the screen strongly
    // would keep it alive through its own buttons.
    std::weak_ptr<SelectionViewController> weak =
        std::dynamic_pointer_cast<SelectionViewController>(shared_from_this());
    auto call = [weak](void (SelectionViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    // With forceDone there is no Done button, as the back button then gives the answer; see
    // onBackPressed.
    if (multiSelect && !forceDone) {
        navigationItem()->setRightBarButtonItems({UINavigationBarTovik::createNavButton(
            SystemHelper::localize("button_done"), BarButtonItem::Style::Done, call(&SelectionViewController::donePressed))});
    }
    if (showCancel) {
        navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createNavButton(
            SystemHelper::localize("button_cancel"), BarButtonItem::Style::Plain,
            call(&SelectionViewController::cancelPressed))});
    } else {
        // The stack's own back button would pop without passing through onBackPressed, so it is
        // hidden and replaced by one that does.
        navigationItem()->hidesBackButton = true;
        navigationItem()->setLeftBarButtonItems(
            {UINavigationBarTovik::createButtonItem("back_arrow.png", call(&SelectionViewController::onBackPressed))});
    }
    reloadAndAdjust();
}

void SelectionViewController::viewDidAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView(fmt::format("/Selection/{}", title));
    // Runs a second time after viewWillAppear. The sizes are set outright rather than added to, so
    // repeating it does no harm.
    reloadAndAdjust();
}

void SelectionViewController::reloadAndAdjust() {
    layout_->tableStatus->reloadData();
    adjustSizes();
}

// Stacks the information text above the table with gaps of 5. For a text 42 high the label spans 5
// to 47 and the table starts at 52; with 300 of content the scroll view is given the size 352.
void SelectionViewController::adjustSizes() {
    if (!information || information->empty()) return;
    double h = textHeight(*information, 17, screenWidth() - 40);
    auto& label = *layout_->labelInformation;
    label.text = *information;
    label.hidden = false;
    label.setFrame({label.frame().x(), 5, label.frame().width(), h});
    auto& table = *layout_->tableStatus;
    table.setFrame({table.frame().x(), 5 + h + 5, table.frame().width(), table.frame().height()});
    // The content height is read just below, so the layout has to be brought up to date first;
    // otherwise the height could belong to the rows before the reload.
    table.layoutIfNeeded();
    table.setFrame({table.frame().x(), table.frame().y(), table.frame().width(), table.contentSize.height});
    layout_->scrollView->setSize(static_cast<int>(table.frame().y() + table.frame().height()));
}

// The mode picks the list, and numberOfRowsInSection picks by the same rule, so the two have to
// change together. A row past the end gives an empty title, but the entries in arrayResults must
// not be null.
std::string SelectionViewController::titleOfRow(int64_t row) const {
    if (multiSelect) return row < int64_t(arrayResults.size()) ? arrayResults[size_t(row)]->name : std::string();
    return row < int64_t(arraySelections.size()) ? arraySelections[size_t(row)] : std::string();
}

// The detail list may be shorter than the rows; a row past its end has no detail, which
// heightOfRow treats like an empty one.
std::optional<std::string> SelectionViewController::detailOfRow(int64_t row) const {
    if (!arrayDetailText || row >= int64_t(arrayDetailText->size())) return std::nullopt;
    return (*arrayDetailText)[size_t(row)];
}

// imageArrayReal chooses between ready pictures and image names. The other list is not tried when
// the chosen one is too short.
std::shared_ptr<const kit::Image> SelectionViewController::iconOfRow(int64_t row) const {
    if (imageArrayReal) return row < int64_t(arrayRealImages.size()) ? arrayRealImages[size_t(row)] : nullptr;
    return row < int64_t(arrayImages.size()) ? ThemeSettings::imageNamed(arrayImages[size_t(row)]) : nullptr;
}

// A menu may mix icons of other sizes (the block sign of "for ever" among the
// duration clocks, a theme's own pictures): each is drawn at the first one's width.
std::shared_ptr<const kit::Image> SelectionViewController::iconOfRowAtTheMenusWidth(int64_t row) const {
    const auto icon = iconOfRow(row);
    const auto first = row == 0 ? icon : iconOfRow(0);
    // Returns early when either picture is missing or the widths already match. The test for a
    // width of 0 protects the division below.
    if (!icon || !first || icon->size().width <= 0 || first->size().width == icon->size().width) return icon;
    // Height is scaled by the same factor to keep the proportions: beside a first icon 24 wide,
    // one of 32 by 40 gets the factor 0.75 and becomes 24 by 30.
    const double factor = first->size().width / icon->size().width;
    return icon->resized({first->size().width, icon->size().height * factor});
}

double SelectionViewController::heightOfRow(int64_t row) const {
    // A row with a detail text is the sum of both measured texts and the padding, so a title of 20
    // and a detail of 14 give 34 plus kRowPadding. This case comes before the fixed height of
    // multiple choice, which holds only for rows without a detail.
    std::optional<std::string> detail = detailOfRow(row);
    if (detail && !detail->empty()) {
        // The title height comes from arraySelections in every mode; multiple choice
        // need not fill that list, and a row it lacks measures 0.
        std::string title = row < int64_t(arraySelections.size()) ? arraySelections[size_t(row)] : std::string();
        double titleHeight = title.empty() ? 0 : textHeight(title, 17, textWidth_);
        return titleHeight + textHeight(*detail, 12, textWidth_) + kRowPadding;
    }
    if (multiSelect) return kMultipleChoiceRowHeight;
    return textHeight(titleOfRow(row), 17, textWidth_) + kRowPadding;
}

int64_t SelectionViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    return multiSelect ? int64_t(arrayResults.size()) : int64_t(arraySelections.size());
}

std::optional<double> SelectionViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                       kit::ui::IndexPath indexPath) {
    return heightOfRow(indexPath.row);
}

std::shared_ptr<kit::ui::TableViewCell> SelectionViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                       kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    int64_t row = indexPath.row;
    // The cell may have shown another row before, so whatever a row can set is written or cleared
    // here; a check mark or detail left over would otherwise turn up on the wrong row.
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->accessoryView = nullptr;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->textLabel->text = titleOfRow(row);
    // Beside detail texts the title keeps to one line; 0 lifts the limit, so a title alone can
    // wrap.
    cell->textLabel->numberOfLines = arrayDetailText ? 1 : 0;
    cell->detailTextLabel->text.clear();
    if (auto detail = detailOfRow(row)) {
        cell->detailTextLabel->text = *detail;
        cell->detailTextLabel->numberOfLines = 0;
        cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    }
    cell->accessibilityLabel.clear();
    if (multiSelect) {
        // There is no range check here: the row count is the size of arrayResults in this mode, so
        // the table has to be reloaded after the list changes.
        bool ticked = arrayResults[size_t(row)]->selected;
        cell->imageView->image = ThemeSettings::imageNamed(ticked ? "cellSelected32.png" : "cellUnselected32.png");
        // The tick is only a picture, so its state is added to the spoken label after the title.
        cell->accessibilityLabel = fmt::format("{}, {}", cell->textLabel->text,
                                               SystemHelper::localize(ticked ? "label_selected" : "label_not_selected"));
    } else {
        cell->imageView->image = (imageArrayReal ? arrayRealImages.empty() : arrayImages.empty()) ? nullptr : iconOfRowAtTheMenusWidth(row);
        // A selection outside the rows, such as -1, marks none of them.
        if (row == selection) {
            cell->accessoryView = CustomAccessoryControl::accessoryCheckMark();
            cell->accessoryType = kit::ui::TableViewCellAccessoryType::Checkmark;
        }
    }
    return cell;
}

void SelectionViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                              kit::ui::IndexPath indexPath) {
    // Rows with details keep the cell's own layout. For the others the title gets the width and
    // text height that heightOfRow measured with, so wrapped lines fit the row.
    if (arrayDetailText) return;
    kit::Rect frame = cell.textLabel->frame();
    cell.textLabel->setFrame({frame.x(), frame.y(), textWidth_, textHeight(titleOfRow(indexPath.row), 17, textWidth_)});
    cell.textLabel->numberOfLines = 0;
}

void SelectionViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    if (noSelection) {
        table.reloadData();
        return;
    }
    if (!multiSelect) {
        selection = static_cast<int>(indexPath.row);
        table.reloadData();
        // The check mark is redrawn now and the answer follows later. If a second row is tapped in
        // between, the first delayed call already reports the newer selection, because it is read
        // when the call runs, and answer drops the second call. A screen gone by then answers
        // nothing.
        std::weak_ptr<SelectionViewController> weak =
            std::dynamic_pointer_cast<SelectionViewController>(shared_from_this());
        kit::DispatchQueue::main()->after(kAnswerDelaySeconds, [weak] {
            if (auto screen = weak.lock()) screen->returnToDelegate();
        });
        return;
    }
    toggle(size_t(indexPath.row));
    table.reloadData();
}

void SelectionViewController::toggle(size_t row) {
    if (row >= arrayResults.size()) return;
    SelectionEntry& entry = *arrayResults[row];
    // Taking a tick away is allowed at any time, even at the limit, so this comes before the
    // count.
    if (entry.selected) {
        entry.selected = false;
        return;
    }
    int ticked = 0;
    for (const auto& other : arrayResults) ticked += other->selected ? 1 : 0;
    // A limit of -1 means no limit. With a limit of 2 and two rows ticked, a third stays unticked,
    // and a running screen reader speaks the information text instead.
    if (maxSelections == -1 || ticked < maxSelections) {
        entry.selected = true;
    } else if (kit::ScreenReader::isRunning() && information && !information->empty()) {
        kit::ScreenReader::post(kit::ScreenReader::Notice::Announcement, *information);
    }
}

void SelectionViewController::answer(int value) {
    if (returningToDelegate_) return;
    // Set before the delegate is called, so a call back into this screen from the listener cannot
    // answer twice. It is set even when the listener is gone. The screen is not popped here; that
    // is left to the listener.
    returningToDelegate_ = true;
    if (auto listener = delegate.lock()) listener->selectionViewController(*this, value);
}

void SelectionViewController::returnToDelegate() { answer(selection); }

// Sends selection in multiple choice too; the ticks themselves are in arrayResults.
void SelectionViewController::donePressed() { answer(selection); }

void SelectionViewController::cancelPressed() { answer(SelectionViewDelegate::kCancelled); }

void SelectionViewController::onBackPressed() {
    // Here leaving counts as confirming, so the ticks are answered instead of the screen being
    // popped.
    if (forceDone) {
        donePressed();
        return;
    }
    if (returningToDelegate_) {
        TLOG_DEBUG("[SelVC] onBackPressed - Already returning to delegate");
        return;
    }
    // Leaves without telling the delegate. Setting the flag also cancels a row answer still
    // waiting out its delay, since answer then returns at once.
    returningToDelegate_ = true;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

bool SelectionViewController::accessibilityScroll(int direction) {
    auto& table = *layout_->tableStatus;
    double height = layout_->scrollView->frame().height();
    // Rounds up so that a partly filled last page counts: a table at 52 with 1000 of content in a
    // view 480 high gives 1052 / 480, or 3 pages. A view without height gives 0 pages instead of a
    // division by zero.
    int pages = height > 0 ? static_cast<int>(std::ceil((table.frame().y() + table.contentSize.height) / height)) : 0;
    return scrollAccessibilityPage(*layout_->scrollView, direction, pages, pageNumber_);
}

}  // namespace tovik
