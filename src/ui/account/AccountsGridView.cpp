/*
 * Shows the accounts as a table of tiles, with a further tile for adding one. reloadData fetches
 * and orders the list, and the cells are then filled from it, each account tile tagged with its
 * index in that list. A tap comes back with such an index or a special tile value, and leads to a
 * switch, a removal question or the add screen. The results go to the owner through report. The
 * grid listens to the hub from entering a superview until leaving it.
 */
#include "ui/account/AccountsGridView.h"

#include <algorithm>

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NibRegistry.h"
#include "signin/AccountManager.h"
#include "transport/NetworkInfoImpl.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/Slydeck.h"

namespace tovik {

namespace {
constexpr const char* kPlaceholder = "UserPlaceholder.png";

bool allowAccountManagement() {
    auto* config = TovikConfig::get();
    // Without a configuration, managing accounts is allowed.
    return !config || config->allowAccountManagement();
}
}  // namespace

AccountsGridView::AccountsGridView() {
    contentView_ = std::make_shared<kit::ui::View>();
    contentView_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableAccounts_ = std::make_shared<kit::ui::TableView>();
    tableAccounts_->backgroundColor = kit::Color::clearColor();
    footerView_ = std::make_shared<kit::ui::View>();
    buttonEdit_ = std::make_shared<kit::ui::Button>();
    buttonEdit_->backgroundColor = kit::Color::clearColor();
    buttonDelete_ = std::make_shared<kit::ui::Button>();
    buttonDelete_->hidden = true;
    footerView_->addSubview(buttonEdit_);
    footerView_->addSubview(buttonDelete_);
    contentView_->addSubview(tableAccounts_);
    contentView_->addSubview(footerView_);
    // Fixed for the life of the view: three columns only when the screen width equals kWideScreen
    // exactly, otherwise two.
    columns_ = kit::Screen::bounds().width() == kWideScreen ? 3 : 2;
    updateThemeDetails();
}

AccountsGridView::~AccountsGridView() {
    if (currentAlertView_) {
        // The delegate is cleared before the dismissal, so that the alert cannot call back into a
        // view that is being destroyed.
        currentAlertView_->delegate.reset();
        currentAlertView_->dismissWithClickedButtonIndex(0, false);
    }
}

// Runs once, from whichever of willMoveToSuperview and reloadData comes first. It uses
// shared_from_this, so the grid must already be owned by a shared_ptr.
void AccountsGridView::setUp() {
    if (wired_) return;
    wired_ = true;
    // Not in the constructor: a view takes subviews only once it is shared.
    addSubview(contentView_);
    if (!kit::ui::NibRegistry::hasNib(ImageGridTableViewCell::kNibName)) ImageGridTableViewCell::registerNib();
    tableAccounts_->registerNib(ImageGridTableViewCell::kNibName, ImageGridTableViewCell::kNibName);
    auto self = std::dynamic_pointer_cast<AccountsGridView>(shared_from_this());
    tableAccounts_->dataSource = self;
    tableAccounts_->setDelegate(self);
    // The grid owns the button; a strong pointer in the button's handler would be a cycle and keep
    // both alive.
    std::weak_ptr<AccountsGridView> weak = self;
    buttonEdit_->addTarget([weak] {
        if (auto grid = weak.lock()) grid->onButtonEdit();
    }, kit::ui::ControlEvent::TouchUpInside);
}

void AccountsGridView::layoutSubviews() {
    const kit::Rect b = bounds();
    contentView_->setFrame(b);
    // The footer follows the rows, so that its Edit button stays in sight under a short grid.
    const double rows = static_cast<double>(tableAccounts_->numberOfRowsInSection(0)) * kRowHeight;
    // The table gets the height of its rows as long as the footer still fits below. If the rows
    // took 600 in a view 500 high with a footer of 40, the table would get 460 and the footer
    // would start there. The inner max keeps the upper limit from going below 0, which std::clamp
    // does not allow.
    const double tableHeight = std::clamp(rows, 0.0, std::max(0.0, b.height() - kFooterHeight));
    tableAccounts_->setFrame({0, 0, b.width(), tableHeight});
    footerView_->setFrame({0, tableHeight, b.width(), kFooterHeight});
    buttonEdit_->setFrame({b.width() - 110, 0, 100, kFooterHeight});
}

void AccountsGridView::updateThemeDetails() {
    footerView_->backgroundColor = ThemeSettings::getNavUserBackgroundColor();
    // Without a theme colour the title keeps the one it has.
    if (auto colour = ThemeSettings::getNavAccountTitleColor()) {
        buttonEdit_->titleColors[kit::ui::ControlState::Normal] = *colour;
    }
    buttonEdit_->hidden = !allowAccountManagement();
}

// Leaving also ends delete mode, so the grid opens in its normal mode the next time; the reload on
// entry then puts the button's title right.
void AccountsGridView::willMoveToSuperview(bool into) {
    const auto& hub = Tovik::getClient();
    auto self = std::dynamic_pointer_cast<EventListener>(shared_from_this());
    if (into) {
        setUp();
        buttonDelete_->hidden = true;
        hub->addListener(self);
        reloadData();
        // Has to follow reloadData, which fills the list the names are taken from.
        if (Version::isMesh()) getProfiles();
    } else {
        hub->removeListener(self);
        deleteMode_ = false;
    }
}

// Mesh accounts are left out, as imageForAccount shows them with a fixed picture and no profile.
// With no name left, no request is made.
void AccountsGridView::getProfiles() {
    std::vector<std::string> names;
    for (const auto& account : accountList_) {
        if (!account->username().empty() && !account->mesh()) names.push_back(account->username());
    }
    if (!names.empty()) Tovik::getClient()->getProfileMetaData(names, std::nullopt);
}

// Rebuilds the list from AccountManager, so indexes taken from the former list may then mean other
// accounts.
void AccountsGridView::reloadData() {
    setUp();
    accountList_ = AccountManager::getAccountList();
    const auto compare = AccountEntry::getCompareBlock();
    std::stable_sort(accountList_.begin(), accountList_.end(), compare.less());
    if (const auto active = AccountManager::getActiveAccount()) {
        const auto found = std::find_if(accountList_.begin(), accountList_.end(), [&active](const auto& account) {
            return account->sameAccount(active->username(), active->network());
        });
        // Moves the active account to the front and keeps the order of the others: A, B, C, D with
        // C active becomes C, A, B, D. Swapping the two would misplace A.
        if (found != accountList_.end()) std::rotate(accountList_.begin(), found, found + 1);
    }
    const char* edit = deleteMode_ ? "button_done" : "label_edit_accounts";
    buttonEdit_->setTitle(SystemHelper::localize(edit), kit::ui::ControlState::Normal);
    buttonEdit_->accessibilityIdentifier = edit;
    tableAccounts_->reloadData();
    setNeedsLayout();
}

// With three columns and management allowed, 4 accounts give 4 / 3 + 1 = 2 rows, and 3 accounts
// also give 2, the second for the add tile alone. Without management, 4 accounts give (4 + 2) / 3
// = 2 rows, 3 give 1 and none give 0.
int64_t AccountsGridView::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    const auto n = static_cast<int64_t>(accountList_.size());
    // With accounts managed, one more row holds the add tile; without, every started row shows.
    if (allowAccountManagement()) return n / columns_ + 1;
    return (n + columns_ - 1) / columns_;
}

// Each picture goes through the loader, also a placeholder: a tile shows another
// account after a switch, and a picture still on its way to it is called off.
void AccountsGridView::imageForAccount(const AccountEntry& account, const std::shared_ptr<kit::ui::ImageView>& view) {
    if (account.mesh()) {
        kit::ui::ImageLoading::setImageWithURL(view, "", ThemeSettings::imageNamed("at_work_placeholder.png"));
        return;
    }
    const auto profiles = Tovik::getProfileList();
    // The profile list, or this account's entry in it, may be absent; the placeholder then goes
    // with an empty URL.
    const auto profile = profiles ? profiles->getUserProfile(AccountManager::getFullNameForAccount(account)) : nullptr;
    kit::ui::ImageLoading::setImageWithURL(view, profile ? profile->pictureThumbnailUrl() : "",
                                           ThemeSettings::imageNamed(kPlaceholder));
}

// The index must lie within accountList_; it is not checked here.
void AccountsGridView::showAccount(ImageGridTableViewCell::Tile& tile, size_t index) {
    const auto& account = *accountList_[index];
    tile.label->text = account.username();
    if (account.mesh()) tile.labelMesh->text = account.network();
    // Ties the tile to its account: ring reads the index back from here.
    tile.image->tag = static_cast<int>(index);
    for (auto* part : std::initializer_list<kit::ui::View*>{tile.label.get(), tile.image.get(), tile.button.get()}) {
        part->hidden = false;
    }
    imageForAccount(account, tile.image);
}

void AccountsGridView::showAddTile(ImageGridTableViewCell::Tile& tile) {
    tile.label->text = SystemHelper::localize("add_account_title");
    kit::ui::ImageLoading::setImageWithURL(tile.image, "", ThemeSettings::imageNamed("add_placeholder.png"));
    tile.image->tag = ImageGridTableViewCell::kAddTile;
    for (auto* part : std::initializer_list<kit::ui::View*>{tile.label.get(), tile.image.get(), tile.button.get()}) {
        // In delete mode the tile is filled and tagged as usual but kept out of sight, so only
        // accounts are on offer.
        part->hidden = deleteMode_;
    }
}

namespace {
void hideTile(ImageGridTableViewCell::Tile& tile) {
    for (auto* part : std::initializer_list<kit::ui::View*>{tile.label.get(), tile.image.get(), tile.button.get()}) {
        part->hidden = true;
    }
    // The text must go too: ring recognises the add tile by its title, and a reused tile could
    // still carry it.
    tile.label->text.clear();
    tile.image->tag = ImageGridTableViewCell::kEmptyTile;
}
}  // namespace

// Marks the active account's picture and takes the border off the add tile. The tag and text must
// be set before. An index within the list is tested first, so an account whose name equals the add
// title is still treated as an account.
void AccountsGridView::ring(ImageGridTableViewCell::Tile& tile) {
    const int index = tile.image->tag;
    if (index >= 0 && static_cast<size_t>(index) < accountList_.size()) {
        const bool active = text::equalsIgnoreCase(AccountManager::getFullNameForAccount(*accountList_[index]),
                                                   AccountManager::getFullName());
        if (active) {
            tile.image->borderWidth = kRingWidth;
            tile.image->borderColor = kit::Color::rgb(0, 0, 1);
        }
    } else if (text::equalsIgnoreCase(tile.label->text, SystemHelper::localize("add_account_title"))) {
        tile.image->borderWidth = 0;
        tile.image->borderColor = kit::Color::clearColor();
    }
}

std::shared_ptr<kit::ui::TableViewCell> AccountsGridView::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                kit::ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<ImageGridTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ImageGridTableViewCell::kNibName));
    // If no cell can be reused, one is loaded from the nib; should that fail too, the table gets a
    // plain empty cell rather than null.
    if (!cell) cell = kit::ui::NibRegistry::load<ImageGridTableViewCell>(ImageGridTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    cell->delegate = std::dynamic_pointer_cast<ImageGridCellDelegate>(shared_from_this());
    auto& tiles = cell->tiles;
    // A reused cell may still show the ring of another account, and ring does not remove it from
    // an inactive one.
    for (auto& tile : tiles) ImageGridTableViewCell::standardBorder(*tile.image);
    const size_t n = accountList_.size();
    // The list index of the row's first tile: row 2 of three columns starts at 6.
    const size_t base = static_cast<size_t>(indexPath.row) * static_cast<size_t>(columns_);
    if (base >= n) {
        showAddTile(tiles[0]);
        hideTile(tiles[1]);
        hideTile(tiles[2]);
    } else {
        showAccount(tiles[0], base);
        // With three columns and 5 accounts, row 1 has base 3: 3 + 2 is not below 5, but 3 + 1 is,
        // so accounts 3 and 4 are followed by the add tile. With 6 accounts that row is full, and
        // row 2, with base 6, holds only the add tile.
        if (columns_ >= 3 && base + 2 < n) {
            showAccount(tiles[1], base + 1);
            showAccount(tiles[2], base + 2);
        } else if (base + 1 < n) {
            showAccount(tiles[1], base + 1);
            showAddTile(tiles[2]);
        } else {
            showAddTile(tiles[1]);
            hideTile(tiles[2]);
        }
    }
    // Without account management the add tile never shows.
    if (!allowAccountManagement()) {
        for (auto& tile : tiles) {
            if (tile.image->tag == ImageGridTableViewCell::kAddTile) hideTile(tile);
        }
    }
    // Comes last, once the tiles have their final tags and texts.
    for (auto& tile : tiles) ring(tile);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    if (deleteMode_) {
        cell->showDelete();
    } else {
        cell->hideDelete();
    }
    cell->accessibilityLabel.clear();
    cell->accessibilityValue.clear();
    cell->accessibilityTraits = kit::ui::AccessibilityTraitNotEnabled;
    return cell;
}

void AccountsGridView::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) {
    auto* grid = dynamic_cast<ImageGridTableViewCell*>(&cell);
    // The plain cell that cellForRowAtIndexPath falls back to has no tiles to fill.
    if (!grid) return;
    const size_t base = static_cast<size_t>(indexPath.row) * static_cast<size_t>(columns_);
    // Stops at the end of the list, so an add tile or an empty one keeps its picture.
    for (size_t i = 0; i < static_cast<size_t>(columns_) && base + i < accountList_.size(); ++i) {
        imageForAccount(*accountList_[base + i], grid->tiles[i].image);
    }
}

// ---- Taps ---------------------------------------------------------------------------

void AccountsGridView::report(int action, const std::shared_ptr<AccountEntry>& account) {
    // The owner is held weakly; once it is gone, the report is dropped.
    if (auto owner = delegate_.lock()) owner->accountsGridView(*this, action, account);
}

void AccountsGridView::imageGridTableViewCell(ImageGridTableViewCell&, int index) {
    if (index == ImageGridTableViewCell::kEmptyTile) return;
    auto& app = TovikAppDelegate::sharedInstance();
    // Tested before the mode, so without a network a tap on an account or the add tile neither
    // switches, removes nor adds, and only shows the message.
    if (!NetworkInfoImpl::instance().isConnected()) {
        app.showToastMessage(SystemHelper::localize("add_account_error_no_network"));
        return;
    }
    if (deleteMode_) {
        if (index < 0 || static_cast<size_t>(index) >= accountList_.size()) return;
        const auto& account = *accountList_[static_cast<size_t>(index)];
        std::string name = account.username();
        // A mesh account is named with its network, as in "ann@office", because the user name
        // alone may not tell two accounts apart.
        if (account.mesh()) name += "@" + account.networkNameFq().value_or("");
        currentAlertView_ = kit::ui::AlertView::make(
            SystemHelper::localize("alert_confirmation"),
            SystemHelper::localize("alert_remove_account_confirm", "%username%", name),
            std::dynamic_pointer_cast<kit::ui::AlertViewDelegate>(shared_from_this()),
            SystemHelper::localize("button_no"), {SystemHelper::localize("button_yes")});
        currentAlertView_->accessibilityIdentifier = "alert_remove_account_confirm";
        // The alert answers with a button index only, so the account in question is remembered
        // here.
        alertAccountIndex_ = static_cast<size_t>(index);
        currentAlertView_->show();
        return;
    }
    if (index >= 0 && static_cast<size_t>(index) < accountList_.size()) {
        // A copy of the pointer: the account stays alive even if the owner's handler makes the
        // list reload.
        const auto account = accountList_[static_cast<size_t>(index)];
        report(AccountsGridActionSwitch, account);
        deleteMode_ = false;
        return;
    }
    if (index != ImageGridTableViewCell::kAddTile) return;
    auto screen = std::make_shared<AddAccountViewController>();
    screen->delegate = std::dynamic_pointer_cast<AddAccountViewDelegate>(shared_from_this());
    // Stays set while the add screen is up; addAccountViewController clears it.
    keepVisible = true;
    app.menuController()->presentViewController(SafeNavigationController::initWithRootViewController(screen), true);
}

void AccountsGridView::clickedButtonAtIndex(kit::ui::AlertView&, int index) {
    currentAlertView_.reset();
    // Button 1 is the yes button; any other answer changes nothing.
    if (index != 1 || alertAccountIndex_ >= accountList_.size()) return;
    const auto account = accountList_[alertAccountIndex_];
    // Read before the removal, after which AccountManager may name another active account or none.
    const auto active = AccountManager::getActiveAccount();
    const bool wasActive = active && active->sameAccount(account->username(), account->network());
    AccountManager::removeAccount(account);
    accountList_.erase(accountList_.begin() + static_cast<std::ptrdiff_t>(alertAccountIndex_));
    if (wasActive) {
        Tovik::getClient()->signOut();
        // The active account is asked for again here, so the owner gets the one that holds after
        // the removal and the sign-out, which may be null.
        report(AccountsGridActionActiveRemoved, AccountManager::getActiveAccount());
        deleteMode_ = false;
    } else if (!accountList_.empty()) {
        reloadData();
    } else {
        // The last account in the list went without being the active one: the owner is told
        // nevertheless, with the active account read before the removal, possibly null.
        report(AccountsGridActionActiveRemoved, active);
    }
}

void AccountsGridView::onButtonEdit() {
    deleteMode_ = !deleteMode_;
    // The reload changes the button's title and has the cells show or hide their delete marks.
    reloadData();
}

// A null account means that none was added, so the grid just reloads; otherwise the screen's
// action goes on to the owner unchanged.
void AccountsGridView::addAccountViewController(AddAccountViewController&, const std::shared_ptr<AccountEntry>& account,
                                                int action) {
    TovikAppDelegate::sharedInstance().menuController()->dismissViewControllerAnimated(true);
    keepVisible = false;
    if (account) {
        report(action, account);
    } else {
        reloadData();
    }
}

void AccountsGridView::onEvent(const std::shared_ptr<const Event>& event) {
    // The reload makes the cells ask for their pictures again, now from the updated profiles.
    if (event->type() == EVENT_PROFILELIST_UPATED) reloadData();
}

}  // namespace tovik
