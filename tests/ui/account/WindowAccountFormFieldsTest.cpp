// Each account form reached by clicks from the welcome screen in the client's window,
// before anything is typed: its rows show as the grouped table's cells, with the
// group's lines over the first and under the last and a line between each two, so
// that a person sees where each field lies; a click on the first field shows its
// caret there. Over each form the status strip stays black, as over the welcome screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "ui/account/AccountsViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

// The sign-in form's rows: user name, password and the at-work switch (the network's
// row only at work).
constexpr size_t kSignInRows = 3;

struct FormCase {
    const char* name;
    // The welcome screen's button, then the form's own button (none: "").
    const char* welcomeButton;
    const char* formButton;
    size_t rows;
};
void PrintTo(const FormCase& form, std::ostream* out) { *out << form.name; }

class WindowAccountFormFieldsTest : public WindowProgramFixture, public testing::WithParamInterface<FormCase> {
protected:
    // The form on top of the application's stack, other than `before`, once it shows
    // that many rows; null when none comes.
    std::shared_ptr<AccountsViewController> formOnTop(const std::shared_ptr<kit::ui::ViewController>& before,
                                                      size_t rows) {
        std::shared_ptr<AccountsViewController> form;
        const bool shown = pumpUntil([&] {
            kit::Clock::advance(0.1);
            const auto top = TovikAppDelegate::sharedInstance().navController()->topViewController();
            form = top != before ? std::dynamic_pointer_cast<AccountsViewController>(top) : nullptr;
            if (!form || !form->isVisible()) return false;
            const auto& table = *form->layout()->tableAccount;
            return size_t(table.numberOfRowsInSection(0)) == rows && table.visibleCells().size() == rows;
        });
        return shown ? form : nullptr;
    }
    // The case's form, reached by clicks from the welcome screen; null when it does not show.
    std::shared_ptr<AccountsViewController> formFromTheWelcome() {
        const auto welcome = TovikAppDelegate::sharedInstance().navController()->topViewController();
        if (!clickView(ui_->findByIdentifier(GetParam().welcomeButton))) return nullptr;
        if (*GetParam().formButton == '\0') return formOnTop(welcome, GetParam().rows);
        const auto first = formOnTop(welcome, kSignInRows);
        if (!first || !clickView(ui_->findByIdentifier(GetParam().formButton))) return nullptr;
        return formOnTop(first, GetParam().rows);
    }
    // The opaque colour as a screen's pixel holds it.
    static kit::Pixel pixelOf(const kit::Color& colour) {
        const auto byte = [](double component) { return uint8_t(std::lround(component * 255)); };
        return {byte(colour.red), byte(colour.green), byte(colour.blue), 255};
    }
    static bool same(const kit::Pixel& one, const kit::Pixel& other) {
        return one.red == other.red && one.green == other.green && one.blue == other.blue;
    }
    // Whether a pixel of the column at x, within a point of the height y, shows the colour.
    static bool lineAt(const kit::Image& screen, double x, double y, const kit::Color& colour) {
        for (double at = y - 1; at <= y + 1; at += 0.25)
            if (same(screen.pixelAtPoint({x, at}), pixelOf(colour))) return true;
        return false;
    }
    // The pixels of the rectangle in the colour.
    static size_t pixelsOf(const kit::Image& screen, const kit::Rect& rect, const kit::Color& colour) {
        size_t count = 0;
        for (double y = rect.y(); y < rect.y() + rect.height(); y += 0.5)
            for (double x = rect.x(); x < rect.x() + rect.width(); x += 0.5)
                count += same(screen.pixelAtPoint({x, y}), pixelOf(colour)) ? 1 : 0;
        return count;
    }
    // The screen's pixels under the status bar, row by row.
    std::vector<kit::Pixel> statusStripPixels() {
        const auto screen = ui_->screenshot();
        std::vector<kit::Pixel> pixels;
        const int rows = int(kit::ui::Window::kStatusBarHeight * screen->scale());
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < screen->pixelWidth(); ++x) pixels.push_back(screen->pixelAt(x, y));
        return pixels;
    }
};

TEST_P(WindowAccountFormFieldsTest, TheEmptyFormShowsItsRowsBetweenLinesAndTheFocusedFieldsCaret) {
    launchAtWelcome();
    if (HasFatalFailure()) return;
    ui_->window()->hidden = true;
    waitForPointer();
    const auto form = formFromTheWelcome();
    ASSERT_NE(form, nullptr) << ui_->tree();
    settle();
    const std::string screenName = std::string("window-empty-form-") + GetParam().name;
    ui_->saveScreen(screenName);

    // Left of every text, where the lines run the table's whole width.
    const auto screen = ui_->screenshot();
    const auto& table = *form->layout()->tableAccount;
    const kit::Color line = table.separatorColor.value_or(kit::ui::TableView::defaultSeparatorColor());
    for (int64_t row = 0; row < int64_t(GetParam().rows); ++row) {
        const auto cell = table.cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr);
        const kit::Rect shown = inWindow(*cell);
        EXPECT_TRUE(lineAt(*screen, shown.x() + 5, shown.y(), line)) << "a line over row " << row;
        EXPECT_TRUE(lineAt(*screen, shown.x() + 5, shown.y() + shown.height(), line)) << "a line under row " << row;
    }

    // A click on the first field: it takes the keys and shows its caret, and only then.
    const auto field = form->arrayCachedCells.front()->textFieldInput;
    ASSERT_TRUE(field->text.empty());
    const kit::Color caret = field->tintColor.value_or(kit::Color::systemTintColor());
    // (The password recovery's one field takes the keys as it shows.)
    if (!field->isFirstResponder()) {
        EXPECT_EQ(pixelsOf(*ui_->screenshot(), inWindow(*field), caret), 0u) << "no caret before the focus";
    }
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(field); }, [&] { return field->isFirstResponder(); }))
        << ui_->tree();
    EXPECT_GT(pixelsOf(*ui_->screenshot(), inWindow(*field), caret), 0u) << "the focused field's caret";
    ui_->saveScreen(screenName + "-focused");
}

TEST_P(WindowAccountFormFieldsTest, TheFormKeepsTheWelcomeScreensBlackStatusStrip) {
    launchAtWelcome();
    if (HasFatalFailure()) return;
    ui_->window()->hidden = true;
    waitForPointer();
    settle();
    const auto welcomeStrip = statusStripPixels();
    ASSERT_TRUE(std::all_of(welcomeStrip.begin(), welcomeStrip.end(),
                            [](const kit::Pixel& p) { return p.red == 0 && p.green == 0 && p.blue == 0; }))
        << "the welcome screen's strip is black";
    const auto form = formFromTheWelcome();
    ASSERT_NE(form, nullptr) << ui_->tree();
    settle();
    ui_->saveScreen(std::string("window-status-strip-") + GetParam().name);
    EXPECT_TRUE(statusStripPixels() == welcomeStrip) << "the strip over the form is not the welcome screen's black";
}

INSTANTIATE_TEST_SUITE_P(EachForm, WindowAccountFormFieldsTest,
                         testing::Values(FormCase{"sign-up", "button_new_account", "", 4},
                                         FormCase{"sign-in", "button_existing_account", "", kSignInRows},
                                         FormCase{"at-work", "button_at_work", "", kSignInRows + 1},
                                         FormCase{"forgot-password", "button_existing_account",
                                                  "button_forgot_password", 1}),
                         [](const testing::TestParamInfo<FormCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (*c != '-') name += *c;
                             return name;
                         });

}  // namespace
}  // namespace tovik
