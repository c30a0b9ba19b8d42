#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Control.h"
#include "kit/ui/KeyInput.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextEditing.h"

namespace tovik::kit::ui {

class TextField;

// Asked before and told after the edits of a text field. Ranges are in UTF-16 units.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool shouldBeginEditing(TextField&) { return true; }
    virtual void didBeginEditing(TextField&) {}
    virtual bool shouldEndEditing(TextField&) { return true; }
    virtual void didEndEditing(TextField&) {}
    virtual bool shouldChangeCharacters(TextField&, TextRange, const std::string&) { return true; }
    virtual bool shouldClear(TextField&) { return true; }
    virtual bool shouldReturn(TextField&) { return true; }
};

// One line of editable text. Typing goes in at the end; each edit is first offered
// to the delegate, which may refuse it; a taken edit sends EditingChanged. Text set
// by code is not offered. A secure field shows a dot per character. Main thread only.
class TextField : public Control, public KeyInput {
public:
    static constexpr const char* kSecureDot = "\u2022";
    // Between the text and either edge, and between the left view and the text.
    static constexpr double kTextInset = 7;
    enum class BorderStyle { None, Line, Bezel, RoundedRect };
    enum class ClearButtonMode { Never, WhileEditing, UnlessEditing, Always };

    std::string text;
    std::string placeholder;
    // The styled placeholder's colour; none: the platform's grey.
    std::optional<Color> placeholderColor;
    bool secureTextEntry = false;
    Font font = Font::systemFont(17);
    std::optional<Color> textColor;
    TextAlignment textAlignment = TextAlignment::Natural;
    BorderStyle borderStyle = BorderStyle::None;
    ClearButtonMode clearButtonMode = ClearButtonMode::Never;
    int keyboardType = 0;
    int returnKeyType = 0;
    std::weak_ptr<TextFieldDelegate> delegate;

    // Shown at the start of the field, the text after it (a search field's magnifier).
    std::shared_ptr<View> leftView;

    // What the field shows: the text (masked when secure), else the placeholder.
    std::string displayedText() const;
    // Where that text lies, in the field's bounds: clear of the edges and the left view.
    Rect textRoom() const;
    void layoutSubviews() override;
    bool isEditing() const { return isFirstResponder(); }

    bool canBecomeFirstResponder() const override { return enabled; }
    // Asks shouldBeginEditing; then didBeginEditing and EditingDidBegin.
    bool becomeFirstResponder() override;
    // Asks shouldEndEditing; then didEndEditing and EditingDidEnd.
    bool resignFirstResponder() override;

    void insertText(const std::string& typed) override;
    // Removes the whole character before the end.
    void deleteBackward() override;
    // Asks shouldReturn; when it agrees, EditingDidEndOnExit.
    void returnKey() override;
    // The clear button: asks shouldClear, then empties the field.
    void clear();

    // Copy takes the whole text (never a secret); paste types the pasteboard's text
    // at the end while editing, offered to the delegate like typing.
    bool canPerformAction(EditAction action) const override;
    void performEditAction(EditAction action) override;

protected:
    // A tap in the field starts editing.
    void trackingEnded(Point, bool inside) override;

private:
    bool offer(TextRange range, const std::string& replacement);
};

}  // namespace tovik::kit::ui
