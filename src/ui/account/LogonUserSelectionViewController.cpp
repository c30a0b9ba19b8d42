#include "ui/account/LogonUserSelectionViewController.h"

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "ui/contacts/ContactTableViewCell.h"

namespace tovik {

std::shared_ptr<LogonUserSelectionViewController> LogonUserSelectionViewController::initWithUserNames(
    std::vector<std::string> users) {
    auto screen = std::make_shared<LogonUserSelectionViewController>();
    screen->arrayUsers_ = std::move(users);
    return screen;
}

LogonUserSelectionViewController::~LogonUserSelectionViewController() {
    if (!tableUsers_) return;
    tableUsers_->dataSource.reset();
    tableUsers_->setDelegate(nullptr);
}

std::vector<std::string> LogonUserSelectionViewController::arrayUsers() const {
    std::lock_guard lock(usersLock_);
    return arrayUsers_;
}

void LogonUserSelectionViewController::loadView() {
    const kit::Rect screen = kit::Screen::bounds();
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame({0, 0, screen.width(), screen.height()});
    tableUsers_ = std::make_shared<kit::ui::TableView>();
    tableUsers_->setFrame(view_->bounds());
    tableUsers_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tableUsers_);
}

void LogonUserSelectionViewController::viewDidLoad() {
    if (!kit::ui::NibRegistry::hasNib(ContactTableViewCell::kNibName)) ContactTableViewCell::registerNib();
    tableUsers_->registerNib(ContactTableViewCell::kNibName, ContactTableViewCell::kNibName);
    title = SystemHelper::localize("select_account");
    navigationItem()->title = title;
    tableUsers_->backgroundColor = kit::Color::clearColor();
    tableUsers_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableUsers_->separatorColor = ThemeSettings::getTableSeparatorColor();
    tableUsers_->separatorInset = {};
    isBusy_ = false;
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustWidth(tableUsers_.get());
    const double width = tableUsers_->frame().width();
    tableHeader_ = std::make_shared<kit::ui::View>();
    tableHeader_->setFrame({0, 0, width, kHeaderHeight});
    tableHeader_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    labelTableHeader_ = std::make_shared<kit::ui::Label>();
    labelTableHeader_->setFrame({10, 0, width - 20, kHeaderHeight});
    labelTableHeader_->numberOfLines = 0;
    labelTableHeader_->textAlignment = kit::ui::TextAlignment::Center;
    labelTableHeader_->font = kit::Font::systemFont(15);
    labelTableHeader_->textColor = ThemeSettings::getTableHeaderTextColor();
    labelTableHeader_->backgroundColor = kit::Color::clearColor();
    tableHeader_->addSubview(labelTableHeader_);
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    navigationItem()->hidesBackButton = true;
    std::weak_ptr<LogonUserSelectionViewController> weak =
        std::dynamic_pointer_cast<LogonUserSelectionViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    hidesBottomBarWhenPushed = true;
    auto self = std::dynamic_pointer_cast<LogonUserSelectionViewController>(shared_from_this());
    tableUsers_->dataSource = self;
    tableUsers_->setDelegate(self);
}

void LogonUserSelectionViewController::viewWillAppear(bool) {
    const auto& hub = Tovik::getClient();
    hub->addListener(std::dynamic_pointer_cast<EventListener>(shared_from_this()));
    hub->getProfileMetaData(arrayUsers(), std::nullopt);
    setDetails();
}

void LogonUserSelectionViewController::viewDidAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/LogonUserSelection");
    setDetails();
}

void LogonUserSelectionViewController::viewWillDisappear(bool) {
    Tovik::getClient()->removeListener(std::dynamic_pointer_cast<EventListener>(shared_from_this()));
}

void LogonUserSelectionViewController::setDetails() {
    labelTableHeader_->text = SystemHelper::localize("multiple_user_accounts");
    tableUsers_->tableHeaderView = tableHeader_;
    navigationItem()->setRightBarButtonItems({});
    tableUsers_->reloadData();
}

int64_t LogonUserSelectionViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard lock(usersLock_);
    return static_cast<int64_t>(arrayUsers_.size());
}

std::shared_ptr<kit::ui::TableViewCell> LogonUserSelectionViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    std::lock_guard lock(usersLock_);
    auto cell = std::dynamic_pointer_cast<ContactTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ContactTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<ContactTableViewCell>(ContactTableViewCell::kNibName);
    const auto row = static_cast<size_t>(indexPath.row);
    if (!cell || row >= arrayUsers_.size()) return std::make_shared<kit::ui::TableViewCell>();
    const std::string& name = arrayUsers_[row];
    const auto profiles = Tovik::getProfileList();
    const auto profile = profiles ? profiles->getUserProfile(name) : nullptr;
    cell->showStatusIcon(false);
    cell->labelTitleText->text = SystemHelper::getDisplayUserName(name, false);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Default;
    cell->setDetailText(profile ? profile->userFullName() : std::string());
    const auto placeholder = ThemeSettings::imageNamed(ContactTableViewCell::kPlaceholderImage);
    if (profile && !profile->pictureThumbnailUrl().empty() && profile->showPicture()) {
        kit::ui::ImageLoading::setImageWithURL(cell->imageProfile, profile->pictureThumbnailUrl(), placeholder);
    } else {
        cell->imageProfile->image = placeholder;
    }
    return cell;
}

void LogonUserSelectionViewController::didSelectRowAtIndexPath(kit::ui::TableView& table,
                                                               kit::ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    std::optional<std::string> chosen;
    {
        std::lock_guard lock(usersLock_);
        const auto row = static_cast<size_t>(indexPath.row);
        if (row < arrayUsers_.size()) chosen = arrayUsers_[row];
    }
    userName_ = chosen;
    if (userName_ && !userName_->empty()) closeWindow();
}

void LogonUserSelectionViewController::closeWindow() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto opener = delegate.lock()) opener->logonUserViewController(*this, userName_.value_or(""));
}

void LogonUserSelectionViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

void LogonUserSelectionViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (std::dynamic_pointer_cast<const ErrorEvent>(event)) {
        showBusy(false);
    } else if (event->type() == EVENT_PROFILELIST_UPATED) {
        tableUsers_->reloadData();
    }
}

void LogonUserSelectionViewController::showBusy(bool busy) {
    if (busy == isBusy_) return;
    isBusy_ = busy;
    TovikAppDelegate::sharedInstance().showBusyHud(busy, busy ? SystemHelper::localize("hint_wait") : std::string());
}

}  // namespace tovik
