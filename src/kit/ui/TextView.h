#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/ui/KeyInput.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextEditing.h"

namespace tovik::kit::ui {

class TextView;

// Asked before and told after the edits of a text view. Ranges are in UTF-16 units.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool shouldChangeTextInRange(TextView&, TextRange, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
};

// Several lines of text that scroll, editable unless switched off. Typing goes in
// at the end and the return key types a line break; each edit is first offered to
// the delegate, which may refuse it, and a taken edit is told as a change. Text set
// by code is neither offered nor told. When empty it shows its placeholder. The
// content size follows the text at each layout pass. Main thread only.
class TextView : public ScrollView, public KeyInput {
public:
    // Between the frame and the text, on every side.
    static constexpr double kTextInset = 8;

    std::string text;
    std::string placeholder;
    std::optional<Color> placeholderColor;
    Font font = Font::systemFont(12);
    std::optional<Color> textColor;
    TextAlignment textAlignment = TextAlignment::Natural;
    bool editable = true;
    int keyboardType = 0;
    int returnKeyType = 0;
    std::weak_ptr<TextViewDelegate> delegate;

    bool isEditing() const { return isFirstResponder(); }
    // The height the whole text takes at the view's width, insets included.
    double textHeight() const;

    bool canBecomeFirstResponder() const override { return editable; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    void insertText(const std::string& typed) override;
    // Removes the whole character before the end.
    void deleteBackward() override;
    void returnKey() override { insertText("\n"); }

    void layoutSubviews() override;

protected:
    // A tap on the text starts editing.
    void tappedWithoutDragging(const Touch&) override;

private:
    void offer(TextRange range, const std::string& replacement);
};

}  // namespace tovik::kit::ui
