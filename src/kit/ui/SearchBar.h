#pragma once

#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

class SearchBar;

// Asked before and told after the edits of a search bar, its search key and its
// Cancel button. Ranges are in UTF-16 units.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual bool shouldChangeTextInRange(SearchBar&, TextRange, const std::string&) { return true; }
    virtual void textDidChange(SearchBar&, const std::string&) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

// A search field with a magnifier at its start and an optional Cancel button beside
// it. The field and the button are subviews of their own (a screen may reach the
// button among the subviews);
// the field's edits, its return key (the search key) and the button are told to the
// delegate. Text set by code is not told. Main thread only.
class SearchBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kCancelWidth = 64;
    static constexpr double kMargin = 8;
    static constexpr const char* kCancelTitle = "Cancel";
    // What an empty field says when the screen gives no placeholder of its own.
    static constexpr const char* kDefaultPlaceholder = "Search";
    static constexpr double kMagnifierSide = 20;
    enum class BarStyle { Default = 0, Black = 1 };

    SearchBar();

    std::string text() const { return field_->text; }
    void setText(std::string text) { field_->text = std::move(text); }
    std::string placeholder() const { return field_->placeholder; }
    void setPlaceholder(std::string placeholder) { field_->placeholder = std::move(placeholder); }
    bool showsCancelButton() const { return !cancel_->hidden; }
    void setShowsCancelButton(bool shows, bool animated = false);
    BarStyle barStyle = BarStyle::Default;
    std::weak_ptr<SearchBarDelegate> delegate;

    const std::shared_ptr<TextField>& searchField() const { return field_; }
    const std::shared_ptr<Button>& cancelButton() const { return cancel_; }
    bool isEditing() const { return field_->isEditing(); }

    // Focus goes to the field.
    bool canBecomeFirstResponder() const override { return field_->canBecomeFirstResponder(); }
    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }

    void layoutSubviews() override;

private:
    // Hands the field's questions to the bar's delegate; lives as long as the bar.
    class FieldRelay;

    std::shared_ptr<TextField> field_ = std::make_shared<TextField>();
    std::shared_ptr<Button> cancel_ = std::make_shared<Button>();
    std::shared_ptr<FieldRelay> relay_;
};

}  // namespace tovik::kit::ui
