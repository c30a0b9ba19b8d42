/*
 * Draws one text row of an account form and passes what the user does in its field on to the form.
 * awakeFromNib sets the parts up once, and commonInit brings them back to a blank state there and
 * on reuse. The error state has no flag of its own: the overlay's visibility is the state, read
 * back by hasError(), and the validity mark works the same way. The form is held weakly and may be
 * absent. Height and layout both rest on errorHeight, so the space asked for matches the space
 * drawn.
 */
#include "ui/account/SignInTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/TextLayout.h"
#include "kit/log/Log.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {
constexpr double kInset = 15;
constexpr double kHeaderHeight = 16;
constexpr double kFieldTop = 18;
constexpr double kFieldHeight = 26;
constexpr double kMarkSide = 20;
constexpr double kErrorPadding = 6;
// Shared by the label's font and the measurement in errorHeight; a different size in one of them
// would cut the text or leave a gap.
constexpr double kErrorFontSize = 13;
}  // namespace

SignInTableViewCell::SignInTableViewCell()
    : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             viewErrorOverlay, labelHeader, textFieldInput, labelError, imageValidated}) {
        contentView->addSubview(part);
    }
    // The platform cell's own texts and picture stay out of the form row.
    for (auto* own : std::initializer_list<kit::ui::View*>{textLabel.get(), detailTextLabel.get(), imageView.get()}) {
        own->hidden = true;
    }
    labelHeader->font = kit::Font::boldSystemFont(12);
    labelError->font = kit::Font::systemFont(kErrorFontSize);
}

void SignInTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return std::make_shared<SignInTableViewCell>(); });
}

void SignInTableViewCell::awakeFromNib() {
    textFieldInput->borderStyle = kit::ui::TextField::BorderStyle::None;
    labelError->numberOfLines = 0;
    clearButton_ = std::make_shared<kit::ui::Button>();
    clearButton_->setFrame({0, 0, kClearButtonSide, kClearButtonSide});
    clearButton_->setImage(ThemeSettings::imageNamed("text_clear.png"), kit::ui::ControlState::Normal);
    clearButton_->accessibilityIdentifier = "text_clear";
    // The handler holds a bare this: a shared pointer here would let the cell's own button keep
    // the cell alive.
    clearButton_->addTarget([this] { clear(); }, kit::ui::ControlEvent::TouchUpInside);
    textFieldInput->setRightView(clearButton_);
    textFieldInput->rightViewMode = CustomTextField::ViewMode::WhileEditing;
    textFieldInput->clearButtonMode = CustomTextField::ClearButtonMode::WhileEditing;
    imageValidated->image = ThemeSettings::imageNamed("approve_image.png");
    // Runs here and not in the constructor, because commonInit calls shared_from_this, which needs
    // a shared_ptr that already owns the cell.
    commonInit();
}

void SignInTableViewCell::prepareForReuse() {
    TLOG_DEBUG("[STVC] Preparing {} for reuse", textFieldInput->placeholder);
    commonInit();
}

// Leaves the delegate, tag and placeholder as they are, so whoever reuses the cell has to set them
// again.
void SignInTableViewCell::commonInit() {
    viewErrorOverlay->hidden = true;
    labelHeader->text.clear();
    labelError->text.clear();
    textFieldInput->text.clear();
    textFieldInput->textColor = ThemeSettings::getTextFieldTextColor();
    textFieldInput->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    textFieldInput->keyboardType = kKeyboardDefault;
    textFieldInput->returnKeyType = kReturnNext;
    textFieldInput->secureTextEntry = false;
    textFieldInput->delegate = std::dynamic_pointer_cast<SignInTableViewCell>(shared_from_this());
    backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    viewErrorOverlay->backgroundColor = ThemeSettings::getBackgroundErrorColor();
    // Comes last because the spoken hint is worked out from the overlay, which must be hidden by
    // now.
    showValidateImage(false);
}

void SignInTableViewCell::setError(const std::string& text) {
    if (text.empty()) {
        textFieldInput->textColor = ThemeSettings::getTextFieldTextColor();
        placeholderTextWithThemeColor(*textFieldInput, textFieldInput->placeholder);
        viewErrorOverlay->hidden = true;
        labelError->text.clear();
    } else {
        viewErrorOverlay->hidden = false;
        labelError->text = text;
        textFieldInput->textColor = ThemeSettings::getTextErrorColor();
        placeholderTextWithThemeErrorColor(*textFieldInput, textFieldInput->placeholder);
    }
    // Reads hasError() and the label's text, so both have to be up to date before it.
    setVoiceOverHint();
    setNeedsLayout();
}

// A path of its own beside shouldChangeCharacters: the form hears of the empty text from here, and
// the button then hides because nothing is left to clear.
void SignInTableViewCell::clear() {
    textFieldInput->text.clear();
    if (auto form = delegate.lock()) form->signInTableViewCellTextChanged(*this, "");
    textFieldInput->rightViewMode = CustomTextField::ViewMode::Never;
    textFieldInput->setNeedsLayout();
}

void SignInTableViewCell::clearErrorLabel() {
    if (!hasError()) return;
    setError({});
    if (auto form = delegate.lock()) form->signInTableViewCellErrorCleared(*this);
}

void SignInTableViewCell::showValidateImage(bool show) {
    imageValidated->hidden = !show;
    if (!show) textFieldInput->accessibilityHint.clear();
    setVoiceOverHint();
    setNeedsLayout();
}

// An error outranks the mark: with both showing, the error text is read out. With neither, an old
// hint must not linger.
void SignInTableViewCell::setVoiceOverHint() {
    if (!hasError() && validateImageShown()) {
        textFieldInput->accessibilityHint = SystemHelper::localize("valid_input");
    } else if (hasError()) {
        textFieldInput->accessibilityHint = labelError->text;
    } else {
        textFieldInput->accessibilityHint.clear();
    }
}

// Zero for no error, so the row falls back to kRowHeight. At width 320 the text wraps within 290;
// a measured height of 15.6 gives 16 + 12 = 28, and heightWithError returns 75. The lower bound of
// 1 keeps the measuring width positive in a cell 30 wide or less.
double SignInTableViewCell::errorHeight(const std::string& error, double width) {
    if (error.empty()) return 0;
    const auto size = kit::TextLayout::measure(error, kit::Font::systemFont(kErrorFontSize), std::max(1.0, width - 2 * kInset),
                                               kit::TextLayout::Lines::Wrapped);
    return std::ceil(size.height) + 2 * kErrorPadding;
}

double SignInTableViewCell::heightWithError(const std::string& error, double width) {
    return kRowHeight + errorHeight(error, width);
}

double SignInTableViewCell::fittingHeight() {
    return heightWithError(hasError() ? labelError->text : std::string(), frame().width());
}

void SignInTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = frame().width();
    labelHeader->setFrame({kInset, 3, width - 2 * kInset, kHeaderHeight});
    // The field ends before the mark while it shows, else at the cell's edge.
    const double fieldRight = validateImageShown() ? width - kInset - kMarkSide - 6 : width - kInset;
    // At width 320 the field runs from 15 to 279 and the mark starts at 285, a gap of 6; without
    // the mark the field reaches 305.
    textFieldInput->setFrame({kInset, kFieldTop, fieldRight - kInset, kFieldHeight});
    imageValidated->setFrame({width - kInset - kMarkSide, kFieldTop + (kFieldHeight - kMarkSide) / 2, kMarkSide,
                              kMarkSide});
    const double error = errorHeight(hasError() ? labelError->text : std::string(), width);
    viewErrorOverlay->setFrame({0, kRowHeight, width, error});
    labelError->setFrame({kInset, kRowHeight + kErrorPadding, width - 2 * kInset, std::max(0.0, error - 2 * kErrorPadding)});
}

void SignInTableViewCell::didBeginEditing(kit::ui::TextField&) {
    if (auto form = delegate.lock()) form->signInTableViewCellDidBeginEditing(*this);
}

void SignInTableViewCell::didEndEditing(kit::ui::TextField& field) {
    // Reports the final text before the end of editing, so a change that did not pass through
    // shouldChangeCharacters reaches the form too.
    textFieldChanged(field.text);
    if (auto form = delegate.lock()) form->signInTableViewCellDidEndEditing(*this);
}

bool SignInTableViewCell::shouldChangeCharacters(kit::ui::TextField& field, kit::ui::TextRange range,
                                                 const std::string& text) {
    // The field still holds the old text here, so the form is asked about a copy with the edit
    // applied: "abc" with "X" put over the "b" is offered as "aXc". If replace gives no result,
    // the old text is the proposal.
    const std::string old = field.text;
    const std::string proposed = kit::ui::TextEditing::replace(old, range, text).value_or(old);
    bool accepted = true;
    if (auto form = delegate.lock()) accepted = form->shouldChangeCharactersInRange(*this, proposed);
    // The form may have put text of its own into the field while refusing.
    textFieldChanged(accepted ? proposed : field.text);
    return accepted;
}

bool SignInTableViewCell::shouldReturn(kit::ui::TextField&) {
    auto form = delegate.lock();
    return form ? form->signInTableViewCellTextFieldShouldReturn(*this) : true;
}

void SignInTableViewCell::textFieldChanged(const std::string& text) {
    textFieldInput->rightViewMode =
        text.empty() ? CustomTextField::ViewMode::Never : CustomTextField::ViewMode::WhileEditing;
    textFieldInput->setNeedsLayout();
    if (auto form = delegate.lock()) form->signInTableViewCellTextChanged(*this, text);
}

}  // namespace tovik
