/*
 * Builds two kinds of header view in code and connects their parts. The section header gets its
 * spinner and title from a factory method, and its animate method later moves the title to suit
 * the spinner. The prompt header registers a builder for its content view, then, on waking, loads
 * that content, keeps pointers to its parts and wires the two buttons. A press goes from a button
 * through a common method to the delegate, if that still exists.
 */
#include "ui/common/HeaderView.h"

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

// The spinner and title are created here, so a HeaderView made with make_shared alone has null
// parts and must not be given text or animated.
std::shared_ptr<HeaderView> HeaderView::initWithWidth(double width) {
    auto header = std::make_shared<HeaderView>();
    header->setFrame({0, 0, width, kHeight});
    // The spinner's look (the theme's style) is the kit's one spinner.
    header->activity = std::make_shared<kit::ui::ActivityIndicatorView>();
    header->activity->setFrame({0, 2, 40, 40});
    header->addSubview(header->activity);
    header->customLabel = std::make_shared<kit::ui::Label>();
    // Starts 5 points right of the spinner, which covers x 0 to 40.
    header->customLabel->setFrame({45, 10, width - 40, 22});
    header->customLabel->backgroundColor = kit::Color::clearColor();
    header->customLabel->textColor = ThemeSettings::getTableGroupTitleColor();
    header->customLabel->shadowColor = ThemeSettings::getTableGroupTitleShadowColor();
    header->customLabel->shadowOffset = {-0.5, 0.5};
    header->customLabel->font = kit::Font::boldSystemFont(17);
    header->addSubview(header->customLabel);
    return header;
}

void HeaderView::animate(bool on, double width) {
    // Just a change of state passes, which keeps start and stop calls paired; a call with the same
    // state leaves the title's frame as it is.
    if (on == animating) return;
    if (on) {
        activity->startAnimating();
    } else {
        activity->stopAnimating();
    }
    animating = on;
    customLabel->setFrame({on ? 45.0 : 10.0, 10, width - 40, 22});
}

void PromptViewHeader::registerNib() {
    kit::ui::NibRegistry::registerNib("PromptViewHeader", [] {
        double w = kit::Screen::bounds().width();
        auto content = std::make_shared<PromptViewHeaderContent>();
        content->setFrame({0, 0, w, 60});
        content->labelTitle = std::make_shared<kit::ui::Label>();
        content->labelTitle->setFrame({10, 6, w - 140, 22});
        content->labelTitle->font = kit::Font::boldSystemFont(15);
        // The detail says what the prompt is about in a sentence: two lines beside
        // the buttons.
        content->labelDetail = std::make_shared<kit::ui::Label>();
        content->labelDetail->setFrame({10, 26, w - 140, 32});
        content->labelDetail->font = kit::Font::systemFont(13);
        content->labelDetail->numberOfLines = 2;
        // The buttons show what a press does: the select one in words, the close
        // one as the cancel mark.
        content->buttonSelect = std::make_shared<kit::ui::Button>();
        // On a 320 point wide screen this button covers x 196 to 276, after the labels' end at
        // 190, and the close button covers 280 to 312.
        content->buttonSelect->setFrame({w - 124, 14, 80, 32});
        content->buttonSelect->accessibilityIdentifier = "prompt_select";
        ThemeSettings::buttonThemeNormalSmall(*content->buttonSelect);
        content->buttonSelect->setTitle(SystemHelper::localize("prompt_select"), kit::ui::ControlState::Normal);
        content->buttonClose = std::make_shared<kit::ui::Button>();
        content->buttonClose->setFrame({w - 40, 14, 32, 32});
        content->buttonClose->accessibilityIdentifier = "prompt_close";
        content->buttonClose->accessibilityLabel = SystemHelper::localize("prompt_close");
        content->buttonClose->setImage(ThemeSettings::imageNamed("clear_button.png"), kit::ui::ControlState::Normal);
        content->addSubview(content->labelTitle);
        content->addSubview(content->labelDetail);
        content->addSubview(content->buttonSelect);
        content->addSubview(content->buttonClose);
        return content;
    });
}

void PromptViewHeader::awakeFromNib() {
    if (!kit::ui::NibRegistry::hasNib("PromptViewHeader")) registerNib();
    contentView = kit::ui::NibRegistry::load<PromptViewHeaderContent>("PromptViewHeader");
    // Without content the part pointers stay null and nothing is wired, so an owner has to check
    // them before use.
    if (contentView == nullptr) return;
    buttonClose = contentView->buttonClose;
    buttonSelect = contentView->buttonSelect;
    labelTitle = contentView->labelTitle;
    labelDetail = contentView->labelDetail;
    addSubview(contentView);
    // The handlers hold a bare this: a shared pointer would form a ring from header to button to
    // handler and back. They must therefore not run after the header is gone.
    buttonSelect->addTarget([this] { onButtonSelect(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonClose->addTarget([this] { onButtonClose(); }, kit::ui::ControlEvent::TouchUpInside);
    // The minimum scale factors of the platform read as minimum font sizes here.
    labelTitle->text.clear();
    labelDetail->text.clear();
    labelTitle->minimumFontSize = kTitleMinimumFontSize;
    labelDetail->minimumFontSize = kDetailMinimumFontSize;
}

// A press with the delegate gone is dropped.
void PromptViewHeader::press(int button) {
    if (auto listener = delegate.lock()) listener->promptViewHeader(*this, button);
}

void PromptViewHeader::onButtonSelect() { press(PromptViewHeaderDelegate::kSelectButton); }

void PromptViewHeader::onButtonClose() { press(PromptViewHeaderDelegate::kCloseButton); }

}  // namespace tovik
