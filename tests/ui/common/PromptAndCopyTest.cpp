#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/ViewController.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/UILabelCopy.h"

namespace tovik {
namespace {

double promptWidth(const std::string& text) {
    return SystemHelper::sizeWithFontNoWrap(text, kit::Font::systemFont(AlertPromptView::kPromptFontSize), {1e6, 1e6})
        .width;
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// The UTF-8 length of the character that starts at the offset.
size_t characterLength(const std::string& text, size_t offset) {
    size_t end = offset + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return end - offset;
}

TEST(AlertPromptViewTest, ALongPromptIsShortenedByWholeCharacters) {
    test::UiHarness ui;
    struct Case {
        const char* name;
        std::string prompt;
        bool shortened;
    };
    const Case cases[] = {
        {"normal", "Channel password", false},
        {"long", "Enter the password of the channel Weekend hikers of the northern valleys", true},
        // Characters of two UTF-16 units (four UTF-8 bytes): cut whole, never in half.
        {"emoji", "Password for " + repeated("\xF0\x9F\x8E\xB8", 30), true},
    };
    for (const Case& c : cases) {
        const std::string& prompt = c.prompt;
        std::string fitted = AlertPromptView::fittedPrompt(prompt);
        EXPECT_LE(promptWidth(fitted), AlertPromptView::kMaxPromptWidth) << c.name;
        if (!c.shortened) {
            EXPECT_EQ(fitted, prompt);
            continue;
        }
        ASSERT_GE(fitted.size(), 3u);
        EXPECT_EQ(fitted.substr(fitted.size() - 3), "...") << c.name;
        std::string kept = fitted.substr(0, fitted.size() - 3);
        EXPECT_EQ(prompt.compare(0, kept.size(), kept), 0) << c.name;
        // Valid UTF-8: the cut lands between characters.
        EXPECT_TRUE(kept.size() == prompt.size() || (static_cast<unsigned char>(prompt[kept.size()]) & 0xC0) != 0x80)
            << c.name;
        // One character fewer (each round shortens by one) would still be too wide.
        EXPECT_GT(promptWidth(prompt.substr(0, kept.size() + characterLength(prompt, kept.size())) + "..."),
                  AlertPromptView::kMaxPromptWidth)
            << c.name;
    }
}

// The prompts the client shows, in its own words, fit as they stand: none is cut.
TEST(AlertPromptViewTest, TheClientsOwnPromptsShowWhole) {
    test::UiHarness ui;
    for (const char* key : {"enter_channel_password", "create_channel_enter_password"}) {
        const std::string prompt = SystemHelper::localize(key);
        EXPECT_EQ(AlertPromptView::fittedPrompt(prompt), prompt) << key;
    }
}

class PromptAnswers : public kit::ui::AlertViewDelegate {
public:
    std::vector<int> clicked;
    std::vector<int> dismissed;
    std::string text;
    void clickedButtonAtIndex(kit::ui::AlertView&, int index) override { clicked.push_back(index); }
    void didDismissWithButtonIndex(kit::ui::AlertView& alert, int index) override {
        dismissed.push_back(index);
        text = static_cast<AlertPromptView&>(alert).enteredText();
    }
};

TEST(AlertPromptViewTest, ReturnWithAnEmptyFieldAcceptsOnce) {
    test::UiHarness ui;
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    auto answers = std::make_shared<PromptAnswers>();
    auto prompt = AlertPromptView::initWithPrompt("Password of Hikers", answers, "Cancel", "OK", "password", true);
    EXPECT_EQ(prompt->alertViewStyle(), kit::ui::AlertView::Style::SecureTextInput);
    EXPECT_TRUE(prompt->isPassword);
    EXPECT_EQ(prompt->placeholder, "password");
    prompt->show();
    ui.pump();
    ASSERT_NE(prompt->textFieldInput(), nullptr);
    EXPECT_TRUE(prompt->textFieldInput()->isFirstResponder());
    EXPECT_TRUE(prompt->textFieldInput()->secureTextEntry);
    EXPECT_EQ(prompt->textFieldInput()->placeholder, "password");
    ui.saveScreen("password_prompt");
    EXPECT_TRUE(ui.pressReturn());
    ui.advance(1);
    EXPECT_TRUE(prompt->dismissed);
    EXPECT_TRUE(answers->clicked.empty());
    EXPECT_EQ(answers->dismissed, std::vector<int>{AlertPromptView::kAcceptButtonIndex});
    EXPECT_EQ(answers->text, "");
    EXPECT_EQ(ui.visibleAlert(), nullptr);
}

TEST(AlertPromptViewTest, TypedTextIsWhatTheDelegateReads) {
    test::UiHarness ui;
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    auto answers = std::make_shared<PromptAnswers>();
    auto prompt = AlertPromptView::initWithPrompt("Password", answers, "Cancel", "OK", "", true);
    prompt->show();
    ui.pump();
    EXPECT_TRUE(ui.type("s3cret"));
    EXPECT_TRUE(ui.tapAlertButton("OK"));
    ui.advance(1);
    EXPECT_EQ(answers->clicked, std::vector<int>{1});
    EXPECT_EQ(answers->text, "s3cret");
    EXPECT_FALSE(prompt->dismissed);
}

TEST(LabelCopyTest, ALongPressOffersCopyAloneAndCopiesTheWholeText) {
    test::UiHarness ui;
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    auto label = UILabelCopy::initWithFrame({20, 200, 280, 30});
    label->text = "https://example.org/invite/8h2k";
    screen->view()->addSubview(label);
    ui.pump();
    ASSERT_TRUE(ui.press(label));
    ui.advance(UILabelCopy::kPressSeconds + 0.1);
    ui.release();
    ui.pump();
    EXPECT_EQ(ui.menuItems(), std::vector<std::string>{"Copy"});
    EXPECT_TRUE(ui.tapMenuItem("Copy"));
    EXPECT_EQ(kit::ui::Pasteboard::general().string, "https://example.org/invite/8h2k");
}

}  // namespace
}  // namespace tovik
