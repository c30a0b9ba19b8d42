/*
 * Joins a text field and a Cancel button into one bar and passes their events to the bar's
 * delegate. Questions and editing notices from the field come through FieldRelay, while text
 * changes and Cancel taps come through actions added in the constructor. The subviews are added
 * and placed in layoutSubviews, so they have no place in the bar until its first layout.
 */
#include "kit/ui/SearchBar.h"

#include <algorithm>

namespace tovik::kit::ui {

// Translates the field's delegate calls into search bar calls, with the bar in place of the field.
// The bar's delegate is looked up at each call, so it may be set or replaced at any time; without
// one, the questions are answered yes, as SearchBarDelegate's defaults do.
class SearchBar::FieldRelay : public TextFieldDelegate {
public:
    explicit FieldRelay(SearchBar& bar) : bar_(bar) {}

    bool shouldBeginEditing(TextField&) override {
        auto listener = bar_.delegate.lock();
        return !listener || listener->searchBarShouldBeginEditing(bar_);
    }
    void didBeginEditing(TextField&) override {
        if (auto listener = bar_.delegate.lock()) listener->searchBarTextDidBeginEditing(bar_);
    }
    bool shouldEndEditing(TextField&) override {
        auto listener = bar_.delegate.lock();
        return !listener || listener->searchBarShouldEndEditing(bar_);
    }
    void didEndEditing(TextField&) override {
        if (auto listener = bar_.delegate.lock()) listener->searchBarTextDidEndEditing(bar_);
    }
    bool shouldChangeCharacters(TextField&, TextRange range, const std::string& replacement) override {
        auto listener = bar_.delegate.lock();
        return !listener || listener->shouldChangeTextInRange(bar_, range, replacement);
    }
    bool shouldReturn(TextField&) override {
        if (auto listener = bar_.delegate.lock()) listener->searchBarSearchButtonClicked(bar_);
        // The answer is true whatever the delegate does, since searchBarSearchButtonClicked
        // returns nothing.
        return true;
    }

private:
    // The bar owns the relay, so it outlives every call.
    SearchBar& bar_;
};

SearchBar::SearchBar() : relay_(std::make_shared<FieldRelay>(*this)) {
    setFrame({0, 0, 320, kHeight});
    field_->borderStyle = TextField::BorderStyle::RoundedRect;
    field_->clearButtonMode = TextField::ClearButtonMode::WhileEditing;
    field_->placeholder = kDefaultPlaceholder;
    // The icon font's ligature draws the magnifier.
    auto magnifier = std::make_shared<Label>();
    magnifier->text = "search";
    magnifier->font = Font::iconFont(kMagnifierSide);
    // Dark enough for an icon's 3:1 on the field, its thin strokes' edges included.
    magnifier->textColor = Color::white(0.4);
    magnifier->setFrame({0, 0, kMagnifierSide, kMagnifierSide});
    field_->leftView = std::move(magnifier);
    field_->delegate = relay_;
    cancel_->setTitle(kCancelTitle, ControlState::Normal);
    cancel_->hidden = true;
    // The bar's own actions hold it weakly: the subviews may outlive it.
    auto tell = [this](ControlEvent event) {
        // The weak relay serves as a sign that the bar still exists: relay_ is released with the
        // bar, and shared_from_this cannot be used in a constructor. The captured this is touched
        // only after that check.
        std::weak_ptr<FieldRelay> alive = relay_;
        return [this, alive, event] {
            if (alive.expired()) return;
            auto listener = delegate.lock();
            if (!listener) return;
            if (event == ControlEvent::EditingChanged) {
                listener->textDidChange(*this, field_->text);
            } else {
                listener->searchBarCancelButtonClicked(*this);
            }
        };
    };
    field_->addTarget(tell(ControlEvent::EditingChanged), ControlEvent::EditingChanged);
    cancel_->addTarget(tell(ControlEvent::TouchUpInside), ControlEvent::TouchUpInside);
}

void SearchBar::setShowsCancelButton(bool shows, bool) {
    // hidden is the opposite of shows, so values that differ mean the button is already as asked
    // and no layout is needed.
    if (cancel_->hidden != shows) return;
    cancel_->hidden = !shows;
    setNeedsLayout();
}

void SearchBar::layoutSubviews() {
    // Subviews go in on first layout: the constructor has no shared pointer yet.
    if (field_->superview().get() != this) addSubview(field_);
    if (cancel_->superview().get() != this) addSubview(cancel_);
    Rect b = bounds();
    double cancelWidth = cancel_->hidden ? 0 : kCancelWidth;
    // At a width of 320 with Cancel shown, the field gets 320 - 16 - 64 = 240 and the button
    // starts at 256; with it hidden, the field gets 304. A bar too narrow for the margins gives 0
    // rather than a negative width.
    double fieldWidth = std::max(0.0, b.width() - 2 * kMargin - cancelWidth);
    field_->setFrame({b.x() + kMargin, b.y() + kMargin, fieldWidth, std::max(0.0, b.height() - 2 * kMargin)});
    cancel_->setFrame({b.x() + b.width() - cancelWidth, b.y(), cancelWidth, b.height()});
}

}  // namespace tovik::kit::ui
