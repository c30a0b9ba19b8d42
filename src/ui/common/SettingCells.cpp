/*
 * Builds three kinds of table row for forms and lists and gives them their theme colours.
 * registerSettingCellNibs stores a builder for each under its name; a builder makes the row at the
 * screen's width, adds the subviews at fixed frames and fills the row's fields. awakeFromNib then
 * works on those subviews, so it needs a row whose builder has run. User input leaves a row
 * through the switch's delegate or the text field's own delegate and events.
 */
#include "ui/common/SettingCells.h"

#include "config/ThemeSettings.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {
double screenWidth() { return kit::Screen::bounds().width(); }

template <class T>
std::shared_ptr<T> addTo(const std::shared_ptr<kit::ui::View>& parent, kit::Rect frame) {
    auto view = std::make_shared<T>();
    view->setFrame(frame);
    parent->addSubview(view);
    return view;
}

// The rows of the three interface files are the screen's width and 44 points high.
template <class Cell>
std::shared_ptr<Cell> makeRow(const std::string& reuseIdentifier) {
    // The width is read once, as the row is made, and the content view is laid over the whole row,
    // so the builders place their subviews from the row's own corner.
    auto cell = std::make_shared<Cell>();
    cell->setReuseIdentifier(reuseIdentifier);
    cell->setFrame({0, 0, screenWidth(), 44});
    cell->contentView->setFrame(cell->bounds());
    return cell;
}
}  // namespace

void SwitchTableViewCell::awakeFromNib() {
    labelTitle->numberOfLines = 0;
    labelTitle->text.clear();
    labelTitle->textColor = ThemeSettings::getTableGroupTitleColor();
    backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
}

void SwitchTableViewCell::switchToggle() {
    // The delegate is held weakly: once the screen is gone, a late flip of the switch does
    // nothing.
    if (auto listener = delegate.lock()) listener->switchTableViewCellValueChanged(uiSwitch->isOn());
}

EditingTableViewCell::~EditingTableViewCell() {
    // Someone else may still hold the field when the row goes, so its link to the screen is cut
    // here. A row that never went through its builder has no field, hence the null check.
    if (textField != nullptr) textField->delegate.reset();
}

void EditingTableViewCell::awakeFromNib() {
    // Saved before the field is resized below, so it keeps the laid-out frame.
    frmTextField = textField->frame();
    textField->textColor = ThemeSettings::getTextFieldTextColor();
    textField->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    // The field starts at x 133, so this width leaves 10 points at the right: on a 320 wide screen
    // it is 177 wide and ends at 310.
    textField->setFrame({frmTextField.x(), frmTextField.y(), screenWidth() - 143, frmTextField.height()});
    label->textColor = ThemeSettings::getTableCellTitleColor();
    backgroundColor = ThemeSettings::getTableGroupBackgroundColor();

    clearButton_ = std::make_shared<kit::ui::Button>();
    clearButton_->setFrame({0, 0, kClearButtonSide, kClearButtonSide});
    clearButton_->setImage(ThemeSettings::imageNamed("text_clear.png"), kit::ui::ControlState::Normal);
    clearButton_->accessibilityIdentifier = "text_clear";
    clearButton_->addTarget([this] { clear(); }, kit::ui::ControlEvent::TouchUpInside);
    textField->setRightView(clearButton_);
    textField->rightViewMode = CustomTextField::ViewMode::WhileEditing;
    textField->clearButtonMode = CustomTextField::ClearButtonMode::WhileEditing;
}

void EditingTableViewCell::initTapRecognizer() {
    // Each call adds one more recogniser, so call this once for a row, not each time the row is
    // reused.
    auto tap = std::make_shared<kit::ui::TapGestureRecognizer>();
    tap->cancelsTouchesInView = false;
    tap->addTarget([this](kit::ui::GestureRecognizer&) { onTouch(); });
    addGestureRecognizer(tap);
}

void EditingTableViewCell::onTouch() { textField->becomeFirstResponder(); }

void EditingTableViewCell::alignCustom() { textField->setFrame({163, 10, screenWidth() - 175, 24}); }

void EditingTableViewCell::setWideTitle() {
    textField->setFrame({180, 10, screenWidth() - 185, 24});
    label->setFrame({10, 10, 175, 24});
}

void EditingTableViewCell::clear() {
    // Unlike the platform's own clear button, no delegate means no agreement.
    auto fieldDelegate = textField->delegate.lock();
    if (fieldDelegate != nullptr && fieldDelegate->shouldClear(*textField)) {
        textField->text.clear();
        // Setting the text from code is not an edit by the user, so the event is sent by hand;
        // without it, listeners for changes would miss the clearing.
        textField->sendActionsForControlEvents(kit::ui::ControlEvent::EditingChanged);
    }
}

void InfoSelectionTableViewCell::awakeFromNib() {
    labelDetail->textColor = ThemeSettings::getTableCellDetailColor();
    labelTitleLeft->textColor = ThemeSettings::getTableCellTitleColor();
    labelTitleRight->textColor = ThemeSettings::getTableCellTitleColor();
    emptyTexts();
    kit::Rect content = contentView->frame();
    contentView->setFrame({content.x(), content.y(), screenWidth(), content.height()});
}

void InfoSelectionTableViewCell::prepareForReuse() { emptyTexts(); }

// The images are left as they were, so a list that reuses rows has to set them itself.
void InfoSelectionTableViewCell::emptyTexts() {
    labelTitleLeft->text.clear();
    labelTitleRight->text.clear();
    labelDetail->text.clear();
}

void registerSettingCellNibs() {
    using kit::ui::NibRegistry;
    NibRegistry::registerNib("SwitchTableViewCell", [] {
        auto cell = makeRow<SwitchTableViewCell>("SwitchTableViewCell");
        double w = screenWidth();
        cell->labelTitle = addTo<kit::ui::Label>(cell->contentView, {15, 11, w - 100, 22});
        cell->uiSwitch = addTo<kit::ui::Switch>(cell->contentView, {w - 66, 6, 51, 31});
        // The row owns the switch and the switch owns this action, so a shared pointer here would
        // form a cycle and the row would never be freed.
        auto* raw = cell.get();
        cell->uiSwitch->addTarget([raw] { raw->switchToggle(); }, kit::ui::ControlEvent::ValueChanged);
        return cell;
    });
    NibRegistry::registerNib("EditingTableViewCell", [] {
        auto cell = makeRow<EditingTableViewCell>("EditingTableViewCell");
        cell->label = addTo<kit::ui::Label>(cell->contentView, {10, 10, 120, 24});
        cell->textField = addTo<CustomTextField>(cell->contentView, {133, 10, screenWidth() - 143, 24});
        return cell;
    });
    NibRegistry::registerNib("InfoSelectionTableViewCell", [] {
        auto cell = makeRow<InfoSelectionTableViewCell>("InfoSelectionTableViewCell");
        // With w = 320 the left title covers x 40 to 160, the right title 160 to 276 and its image
        // 280 to 300, which leaves a gap of 4 between them.
        double w = screenWidth();
        cell->imageSelection = addTo<kit::ui::ImageView>(cell->contentView, {8, 10, 24, 24});
        cell->labelTitleLeft = addTo<kit::ui::Label>(cell->contentView, {40, 4, w / 2 - 40, 20});
        cell->labelTitleRight = addTo<kit::ui::Label>(cell->contentView, {w / 2, 4, w / 2 - 44, 20});
        cell->labelTitleRight->textAlignment = kit::ui::TextAlignment::Right;
        cell->imageTitleRight = addTo<kit::ui::ImageView>(cell->contentView, {w - 40, 4, 20, 20});
        cell->labelDetail = addTo<kit::ui::Label>(cell->contentView, {40, 24, w - 60, 16});
        cell->labelDetail->font = kit::Font::systemFont(12);
        return cell;
    });
}

}  // namespace tovik
