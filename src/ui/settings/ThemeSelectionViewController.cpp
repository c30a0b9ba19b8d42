/*
 * Shows the current theme in a one-row table and lets the user return to the built-in theme or
 * open the list of server themes. A choice comes back through the delegate call, which switches
 * the theme in ThemeSettings and then repaints this screen, the navigation bar and the row from
 * it. That order matters throughout, because the repainting methods take no theme as argument and
 * read whatever is current. The server address starts from the configuration, lives in a hidden
 * text field, and is written back when editing ends with the Done key.
 */
#include "ui/settings/ThemeSelectionViewController.h"

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/Appearance.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "operations/WebListParsers.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/ScreenCreations.h"
#include "ui/profile/TextInputKinds.h"

namespace tovik {

namespace {
constexpr double kSideMargin = 10;
constexpr double kGap = 12;
constexpr double kButtonHeight = 44;
constexpr double kButtonWidth = 280;
constexpr double kFieldHeight = 31;
constexpr const char* kCellIdentifier = "CellStatus";

// The folder a chosen theme lives in: an installed theme found only on the device
// by its name, a downloaded one by its archive's name.
std::string themeNameOf(const ServerThemeEntry& entry) {
    // An installed entry that still has an address takes the second path, so its folder name comes
    // from the address and not from its displayed name.
    if (entry.installed() && entry.url().empty()) return entry.name();
    return themeNameFromUrl(entry.url());
}
}  // namespace

ThemeSelectionViewController::ThemeSelectionViewController() {
    ScreenCreations::add("ThemeSelectionViewController init");
    hidesBottomBarWhenPushed = true;
}

// loadView may never have run, so the view, the recognizer and the table can each still be null
// here. The table is detached from this object because others may hold it longer through the
// shared pointer that tableThemes() gives out.
ThemeSelectionViewController::~ThemeSelectionViewController() {
    if (longPressRecognizer_ != nullptr && view_ != nullptr) view_->removeGestureRecognizer(longPressRecognizer_);
    if (tableThemes_ == nullptr) return;
    tableThemes_->dataSource.reset();
    tableThemes_->setDelegate(nullptr);
}

// Needs a shared_ptr that already owns the screen, so it cannot be used in the constructor or the
// destructor.
std::shared_ptr<ThemeSelectionViewController> ThemeSelectionViewController::self() {
    return std::dynamic_pointer_cast<ThemeSelectionViewController>(shared_from_this());
}

void ThemeSelectionViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    const double width = kit::Screen::bounds().width();
    tableThemes_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableThemes_->setFrame({0, 0, width, kHeaderHeight + kRowHeight + kGap});
    tableThemes_->scrollEnabled = false;
    // The running top edge starts at 38 + 44 + 24 = 106. The buttons land at 106 and 162, the
    // label at 218 and the address field at 243, so a changed row or header height moves
    // everything below the table.
    double top = kHeaderHeight + kRowHeight + 2 * kGap;
    buttonSetDefault_ = std::make_shared<kit::ui::Button>();
    buttonTovikTheme_ = std::make_shared<kit::ui::Button>();
    for (const auto& button : {buttonSetDefault_, buttonTovikTheme_}) {
        button->setFrame({0, top, kButtonWidth, kButtonHeight});
        top += kButtonHeight + kGap;
    }
    labelThemeServer_ = std::make_shared<kit::ui::Label>();
    labelThemeServer_->setFrame({kSideMargin, top, width - 2 * kSideMargin, 21});
    themeServer_ = std::make_shared<kit::ui::TextField>();
    themeServer_->setFrame({kSideMargin, top + 25, width - 2 * kSideMargin, kFieldHeight});
    themeServer_->borderStyle = kit::ui::TextField::BorderStyle::RoundedRect;
    themeServer_->keyboardType = 3;  // a web address
    for (const std::shared_ptr<kit::ui::View>& part : std::vector<std::shared_ptr<kit::ui::View>>{
             tableThemes_, buttonSetDefault_, buttonTovikTheme_, labelThemeServer_, themeServer_})
        view_->addSubview(part);
    // The handlers are stored in buttons that the screen itself owns. A strong pointer in them
    // would form a cycle and the destructor would never run.
    const std::weak_ptr<ThemeSelectionViewController> weak = self();
    buttonSetDefault_->addTarget([weak] {
        if (auto screen = weak.lock()) screen->onButtonSetDefault();
    }, kit::ui::ControlEvent::TouchUpInside);
    buttonTovikTheme_->addTarget([weak] {
        if (auto screen = weak.lock()) screen->onButtonTovikThemes();
    }, kit::ui::ControlEvent::TouchUpInside);
}

void ThemeSelectionViewController::viewDidLoad() {
    tableThemes_->backgroundColor = kit::Color::clearColor();
    tableThemes_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableThemes_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    fontSize_ = 18;
    const std::weak_ptr<ThemeSelectionViewController> weak = self();
    themeServer_->text = TovikConfig::get()->getThemeServer();
    themeServer_->returnKeyType = kReturnKeyDone;
    themeServer_->addTarget([weak] {
        if (auto screen = weak.lock()) screen->doneEnteringUrl();
    }, kit::ui::ControlEvent::EditingDidEndOnExit);
    // Both parts stay hidden until the long press below reveals them; nothing in this class hides
    // them again afterwards.
    themeServer_->hidden = true;
    labelThemeServer_->hidden = true;
    longPressRecognizer_ = std::make_shared<kit::ui::LongPressGestureRecognizer>();
    longPressRecognizer_->numberOfTouchesRequired = kLongPressTouches;
    longPressRecognizer_->minimumPressDuration = kLongPressSeconds;
    longPressRecognizer_->allowableMovement = 10;
    longPressRecognizer_->addTarget([weak](kit::ui::GestureRecognizer& press) {
        // The recognizer also reports later states of the same press, so only its beginning is
        // acted on.
        if (press.state() != kit::ui::GestureRecognizer::State::Began) return;
        auto screen = weak.lock();
        if (screen == nullptr) return;
        screen->labelThemeServer_->hidden = false;
        screen->themeServer_->hidden = false;
    });
    view_->addGestureRecognizer(longPressRecognizer_);
    labelThemeServer_->text = SystemHelper::localize("label_theme_server");
    title = SystemHelper::localize("label_customize_theme");
    navigationItem()->title = title;
    // The standard back button is replaced by the themed one, whose handler pops the screen
    // through onBackPressed.
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({backItem()});
    const std::string defaultTitle = SystemHelper::localize("button_default_theme");
    buttonSetDefault_->setTitle(defaultTitle, kit::ui::ControlState::Normal);
    buttonSetDefault_->setTitle(defaultTitle, kit::ui::ControlState::Selected);
    const std::string serverTitle = SystemHelper::localize("button_tovik_theme");
    buttonTovikTheme_->setTitle(serverTitle, kit::ui::ControlState::Normal);
    buttonTovikTheme_->setTitle(serverTitle, kit::ui::ControlState::Highlighted);
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustWidth(tableThemes_.get());
    // loadView placed both buttons at x = 0, so their horizontal position is settled only here,
    // after the widths above have been adjusted.
    SystemHelper::centerView(buttonSetDefault_.get());
    SystemHelper::centerView(buttonTovikTheme_.get());
}

std::shared_ptr<kit::ui::BarButtonItem> ThemeSelectionViewController::backItem() {
    const std::weak_ptr<ThemeSelectionViewController> weak = self();
    return UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    });
}

// Runs on each appearance and not just once, so colours and the default button follow a theme that
// changed while another screen was in front.
void ThemeSelectionViewController::viewWillAppear(bool) {
    hideDefaultButton();
    updateThemeDetails();
}

void ThemeSelectionViewController::viewDidAppear(bool) {
    AnalyticsTrackerImpl::get().trackPageView("/Settings/ThemeSelection");
    Tovik::setVisibleScreen(kVisibleScreenCode);
    tableThemes_->reloadData();
}

std::optional<std::string> ThemeSelectionViewController::titleForHeaderInSection(kit::ui::TableView&, int64_t) {
    return SystemHelper::localize("label_current_theme");
}

std::shared_ptr<kit::ui::View> ThemeSelectionViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                     int64_t) {
    return SystemHelper::createSectionHeader(SystemHelper::localize("label_current_theme"), table.frame().width());
}

std::shared_ptr<kit::ui::TableViewCell> ThemeSelectionViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                           kit::ui::IndexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // Fonts are set only when a cell is created, while text and colours are set on every pass. A
    // reused cell would otherwise keep the colours of the previous theme.
    if (cell == nullptr) {
        cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Value1, kCellIdentifier);
        cell->textLabel->font = SystemHelper::fontForTitle();
        cell->detailTextLabel->font = SystemHelper::fontForDetail();
    }
    cell->detailTextLabel->text = "";
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    cell->textLabel->text = ThemeSettings::getThemeDisplayName();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
    cell->accessoryView = CustomAccessoryControl::accessory();
    cell->accessibilityHint = SystemHelper::localize("hint_cell_selections");
    return cell;
}

// The field's present text is passed on, so an edited address is used for this opening even if
// Done was never pressed and the configuration still holds the earlier one. The delegate is set
// before the push so that a choice has somewhere to go.
void ThemeSelectionViewController::onButtonTovikThemes() {
    auto screen = TovikThemesViewController::initWithThemeServer(themeServer_->text);
    screen->delegate = std::static_pointer_cast<TovikThemesViewDelegate>(self());
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

// The theme changes first, because each later step reads its colours, images or display name from
// ThemeSettings.
void ThemeSelectionViewController::onButtonSetDefault() {
    ThemeSettings::changeTheme("");
    updateThemeDetails();
    resetNavBar();
    hideDefaultButton();
    tableThemes_->reloadData();
}

// The server list is popped here, by the receiver of the choice. A null entry means the built-in
// theme and takes the same path as the button; any other entry is translated to its folder name
// first.
void ThemeSelectionViewController::tovikThemesViewController(TovikThemesViewController&,
                                                             const std::shared_ptr<ServerThemeEntry>& entry) {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    if (entry != nullptr) {
        ThemeSettings::changeTheme(themeNameOf(*entry));
        updateThemeDetails();
        resetNavBar();
        tableThemes_->reloadData();
    } else {
        onButtonSetDefault();
    }
    hideDefaultButton();
}

// Recognizes the built-in theme by its displayed text, ignoring case. The theme's display name and
// the localized button title must therefore agree in every language, or the button stays visible
// while that theme is current.
void ThemeSelectionViewController::hideDefaultButton() {
    buttonSetDefault_->hidden =
        text::equalsIgnoreCase(ThemeSettings::getThemeDisplayName(), SystemHelper::localize("button_default_theme"));
}

// Uses the views without null checks, so it may run only after loadView. The table's row is not
// repainted here; callers reload the table themselves.
void ThemeSelectionViewController::updateThemeDetails() {
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    labelThemeServer_->textColor = ThemeSettings::getTextColor();
    themeServer_->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    themeServer_->textColor = ThemeSettings::getTextFieldTextColor();
    tableThemes_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableThemes_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    tableThemes_->separatorInset = {0, 0, 0, 0};
    ThemeSettings::buttonThemeNormal(*buttonSetDefault_);
    ThemeSettings::buttonThemeNormal(*buttonTovikTheme_);
    SystemHelper::adjustGroupTableWidth(tableThemes_.get());
}

// The bar takes the new theme at once, the screens pushed later through the look
// for new bars.
void ThemeSelectionViewController::resetNavBar() {
    // The title size alternates between calls. With fontSize_ at 18 the font is 19 and the field
    // then becomes 19; the next call uses 18 and sets the field back to 18. Two successive calls
    // thus never hand the bar identical title attributes, even for the same theme.
    const kit::ui::TextAttributes attributes{ThemeSettings::getNavbarTextColor(),
                                             kit::Font::named("Helvetica-Light", fontSize_ == 18 ? 19 : 18),
                                             ThemeSettings::getNavbarTextShadowColor()};
    const kit::ui::StretchableImage background{ThemeSettings::imageNamed("navbar_background.png"), {}};
    auto& look = kit::ui::Appearance::navigationBar();
    look.backgroundImage = background;
    look.titleTextAttributes = attributes;
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->backgroundImage = background;
        navigation->navigationBar()->titleTextAttributes = attributes;
    }
    // The back item is built anew after the theme change, in place of the one made under the
    // previous theme.
    navigationItem()->setLeftBarButtonItems({backItem()});
    // Must follow the use of fontSize_ above: toggling earlier would swap the two sizes.
    fontSize_ = fontSize_ != 19 ? 19 : 18;
}

// Stores the text as typed. Only this method writes the address to the configuration, so an edit
// left without Done is gone when the screen is next created.
void ThemeSelectionViewController::doneEnteringUrl() {
    themeServer_->resignFirstResponder();
    TovikConfig::get()->setThemeServer(themeServer_->text);
}

// Does nothing when the screen is not inside a navigation controller.
void ThemeSelectionViewController::onBackPressed() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
