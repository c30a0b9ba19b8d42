#pragma once

#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "ui/common/CustomTextField.h"

namespace tovik {

class SignInTableViewCell;

// What a form cell tells its form about its field.
class SignInTableViewCellDelegate {
public:
    virtual ~SignInTableViewCellDelegate() = default;
    virtual void signInTableViewCellErrorCleared(SignInTableViewCell& cell) = 0;
    virtual void signInTableViewCellTextChanged(SignInTableViewCell& cell, const std::string& text) = 0;
    virtual void signInTableViewCellDidBeginEditing(SignInTableViewCell& cell) = 0;
    virtual void signInTableViewCellDidEndEditing(SignInTableViewCell& cell) = 0;
    virtual bool signInTableViewCellTextFieldShouldReturn(SignInTableViewCell& cell) = 0;
    // Asked with the whole text the field would hold; false refuses the edit.
    virtual bool shouldChangeCharactersInRange(SignInTableViewCell&, const std::string& /*newText*/) { return true; }
};

// One text row of an account form, laid out by its interface file "SignInTableViewCell": a title, a
// field with its own clear button, an error text on a tinted background and a validity mark. Main
// thread only.
class SignInTableViewCell : public kit::ui::TableViewCell, public kit::ui::TextFieldDelegate {
public:
    static constexpr const char* kNibName = "SignInTableViewCell";
    static constexpr double kClearButtonSide = 32;
    static constexpr double kRowHeight = 47;
    // The field's keyboards and return keys by the platform's numbers.
    static constexpr int kKeyboardDefault = 0;
    static constexpr int kKeyboardPhonePad = 5;
    static constexpr int kKeyboardEmail = 7;
    static constexpr int kReturnGo = 1;
    static constexpr int kReturnNext = 4;

    SignInTableViewCell();
    static void registerNib();

    std::shared_ptr<kit::ui::Label> labelHeader = std::make_shared<kit::ui::Label>();
    std::shared_ptr<CustomTextField> textFieldInput = std::make_shared<CustomTextField>();
    std::shared_ptr<kit::ui::Label> labelError = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::View> viewErrorOverlay = std::make_shared<kit::ui::View>();
    std::shared_ptr<kit::ui::ImageView> imageValidated = std::make_shared<kit::ui::ImageView>();
    std::weak_ptr<SignInTableViewCellDelegate> delegate;

    void awakeFromNib() override;
    void prepareForReuse() override;
    // The look of a fresh row: no texts, no error, no mark, the default keyboard.
    void commonInit();
    // Empty: the normal look; otherwise the text under the field on the tinted background.
    void setError(const std::string& text);
    bool hasError() const { return !viewErrorOverlay->hidden; }
    // The clear button: empties the field and tells the form.
    void clear();
    void clearErrorLabel();
    void showValidateImage(bool show);
    bool validateImageShown() const { return !imageValidated->hidden; }
    void setVoiceOverHint();
    const std::shared_ptr<kit::ui::Button>& clearButton() const { return clearButton_; }

    // The row's height with that error text under the field, at that width.
    static double heightWithError(const std::string& error, double width);
    double fittingHeight() override;
    void layoutSubviews() override;

    void didBeginEditing(kit::ui::TextField&) override;
    void didEndEditing(kit::ui::TextField&) override;
    bool shouldChangeCharacters(kit::ui::TextField&, kit::ui::TextRange range, const std::string& text) override;
    bool shouldClear(kit::ui::TextField&) override { return true; }
    bool shouldReturn(kit::ui::TextField&) override;

private:
    void textFieldChanged(const std::string& text);
    static double errorHeight(const std::string& error, double width);

    std::shared_ptr<kit::ui::Button> clearButton_;
};

}  // namespace tovik
