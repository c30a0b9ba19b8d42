/*
 * Declares a screen that is data source and delegate of its own table and also receives the choice
 * made on the server theme list. Its views exist only once loadView has run, so the accessors
 * return null pointers and the repainting methods must not be called before then.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "ui/settings/TovikThemesViewController.h"

namespace tovik {

// The look of the application: the current theme's row, a button back to the
// built-in theme (hidden while it is current) and one to the server themes. A
// three-finger press of 2 s reveals the field with the theme server's address,
// which every later opening of the server themes uses. Main thread only.
class ThemeSelectionViewController : public kit::ui::ViewController,
                                     public kit::ui::TableViewDataSource,
                                     public kit::ui::TableViewDelegate,
                                     public TovikThemesViewDelegate {
public:
    // Reported in viewDidAppear as the screen now in front.
    static constexpr int kVisibleScreenCode = 68;
    static constexpr double kLongPressSeconds = 2;
    static constexpr size_t kLongPressTouches = 3;
    // This height and the row height serve twice: the table asks for them through the delegate
    // methods below, and loadView sizes the table's frame from them (38 + 44 + 12 = 94). Since the
    // table does not scroll, a height changed in only one place would cut off the row.
    static constexpr double kHeaderHeight = 38;
    static constexpr double kRowHeight = 44;

    ThemeSelectionViewController();
    ~ThemeSelectionViewController() override;

    const std::shared_ptr<kit::ui::TableView>& tableThemes() const { return tableThemes_; }
    const std::shared_ptr<kit::ui::Button>& buttonSetDefault() const { return buttonSetDefault_; }
    const std::shared_ptr<kit::ui::Button>& buttonTovikTheme() const { return buttonTovikTheme_; }
    const std::shared_ptr<kit::ui::TextField>& themeServer() const { return themeServer_; }
    const std::shared_ptr<kit::ui::Label>& labelThemeServer() const { return labelThemeServer_; }
    // The toggle behind the bar title's size, not the size last applied: after one resetNavBar it
    // reads 19, after two 18.
    int32_t fontSize() const { return fontSize_; }

    void onButtonSetDefault();
    void onButtonTovikThemes();
    void onBackPressed();
    void doneEnteringUrl();

    // A null entry asks for the built-in theme.
    void tovikThemesViewController(TovikThemesViewController& screen,
                                   const std::shared_ptr<ServerThemeEntry>& entry) override;

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override { return 1; }
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return kHeaderHeight; }
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    // The single row does the same as the server themes button, so the index path is not looked
    // at.
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override { onButtonTovikThemes(); }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    // Typed shared pointer to this screen, from which the handlers derive their weak pointers.
    std::shared_ptr<ThemeSelectionViewController> self();
    void updateThemeDetails();
    void resetNavBar();
    void hideDefaultButton();
    std::shared_ptr<kit::ui::BarButtonItem> backItem();

    std::shared_ptr<kit::ui::TableView> tableThemes_;
    std::shared_ptr<kit::ui::Button> buttonSetDefault_;
    std::shared_ptr<kit::ui::Button> buttonTovikTheme_;
    std::shared_ptr<kit::ui::TextField> themeServer_;
    std::shared_ptr<kit::ui::Label> labelThemeServer_;
    // Kept as a member so that the destructor can take it off the view again.
    std::shared_ptr<kit::ui::LongPressGestureRecognizer> longPressRecognizer_;
    int32_t fontSize_ = 18;
};

}  // namespace tovik
