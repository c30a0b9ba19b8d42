#pragma once

#include <memory>
#include <string>

#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace tovik {

// A table's section header: a themed title with a busy spinner at its left that
// turns while the screen searches; the title moves right to make room for it.
// Main thread only.
class HeaderView : public kit::ui::View {
public:
    static constexpr double kHeight = 44;

    static std::shared_ptr<HeaderView> initWithWidth(double width);
    void setLabelText(const std::string& text) { customLabel->text = text; }
    // Starts or stops the spinner (each once) and lays the title out for the width.
    void animate(bool on, double width);

    std::shared_ptr<kit::ui::ActivityIndicatorView> activity;
    std::shared_ptr<kit::ui::Label> customLabel;
    bool animating = false;
};

class PromptViewHeader;

// Hears the prompt bar's buttons: kSelectButton or kCloseButton.
class PromptViewHeaderDelegate {
public:
    static constexpr int kSelectButton = 1;
    static constexpr int kCloseButton = 2;
    virtual ~PromptViewHeaderDelegate() = default;
    virtual void promptViewHeader(PromptViewHeader& header, int buttonPressed) = 0;
};

// The parts of the interface file "PromptViewHeader" (its root is the content view).
class PromptViewHeaderContent : public kit::ui::View {
public:
    std::shared_ptr<kit::ui::Button> buttonClose;
    std::shared_ptr<kit::ui::Button> buttonSelect;
    std::shared_ptr<kit::ui::Label> labelTitle;
    std::shared_ptr<kit::ui::Label> labelDetail;
};

// The prompt bar at the top of the contacts screen: a title, a detail line, a select
// button and a close button, whose presses go to the delegate. Main thread only.
class PromptViewHeader : public kit::ui::View {
public:
    static constexpr double kTitleMinimumFontSize = 12;
    static constexpr double kDetailMinimumFontSize = 10;

    void awakeFromNib() override;
    void onButtonClose();
    void onButtonSelect();

    std::shared_ptr<PromptViewHeaderContent> contentView;
    std::shared_ptr<kit::ui::Button> buttonClose;
    std::shared_ptr<kit::ui::Button> buttonSelect;
    std::shared_ptr<kit::ui::Label> labelTitle;
    std::shared_ptr<kit::ui::Label> labelDetail;
    std::weak_ptr<PromptViewHeaderDelegate> delegate;
    // Which prompt the owner shows; the header gives it no meaning.
    int promptType = 0;

    static void registerNib();

private:
    void press(int button);
};

}  // namespace tovik
