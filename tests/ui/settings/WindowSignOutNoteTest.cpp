// Where a person looks for signing out, in the client's window: the options say under
// their rows how to sign out, since that is the menu's status Offline.
#include <memory>

#include "kit/ui/Label.h"
#include "kit/graphics/Screen.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowSignOutNoteTest : public WindowProgramFixture {};

TEST_F(WindowSignOutNoteTest, TheOptionsSayHowToSignOut) {
    const auto stack = annsOptions();
    ASSERT_NE(stack, nullptr);
    const auto hint = SystemHelper::localize("hint_sign_out");
    ASSERT_TRUE(pumpUntil([&] { return centreOfText(hint).has_value(); })) << ui_->tree();
    settle();
    ui_->saveScreen("window-options-sign-out");
    const auto label = std::dynamic_pointer_cast<kit::ui::Label>(ui_->findByText(hint));
    ASSERT_NE(label, nullptr) << ui_->tree();
    EXPECT_TRUE(showsWhole(*label));
    // Below the last row, inside the screen.
    const auto note = inWindow(*label);
    const auto lastRow = ui_->findByText(SystemHelper::localize("title_profile"));
    ASSERT_NE(lastRow, nullptr) << ui_->tree();
    EXPECT_GE(note.y(), inWindow(*lastRow).y() + inWindow(*lastRow).height()) << ui_->tree();
    EXPECT_LE(note.y() + note.height(), kit::Screen::bounds().height()) << ui_->tree();
}

}  // namespace
}  // namespace tovik
