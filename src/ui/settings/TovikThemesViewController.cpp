#include "ui/settings/TovikThemesViewController.h"

#include <algorithm>
#include <any>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "transport/NetworkInfoImpl.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/ScreenCreations.h"
#include "ui/settings/ThemeInstaller.h"

namespace tovik {

namespace fs = std::filesystem;

namespace {
constexpr const char* kCellIdentifier = "CellStatus";
}  // namespace

std::shared_ptr<TovikThemesViewController> TovikThemesViewController::initWithThemeServer(std::string themeServerUrl) {
    return std::shared_ptr<TovikThemesViewController>(new TovikThemesViewController(std::move(themeServerUrl)));
}

TovikThemesViewController::TovikThemesViewController(std::string themeServerUrl)
    : themeServerUrl_(std::move(themeServerUrl)) {
    ScreenCreations::add("TovikThemesViewController initWithThemeServer");
    hidesBottomBarWhenPushed = true;
}

TovikThemesViewController::~TovikThemesViewController() {
    if (zipConnection_) zipConnection_->cancel();
    if (tableThemes_ == nullptr) return;
    tableThemes_->dataSource.reset();
    tableThemes_->setDelegate(nullptr);
}

std::shared_ptr<TovikThemesViewController> TovikThemesViewController::self() {
    return std::dynamic_pointer_cast<TovikThemesViewController>(shared_from_this());
}

std::vector<std::shared_ptr<ServerThemeEntry>> TovikThemesViewController::mergedThemes() const {
    std::lock_guard lock(themesMutex_);
    return arrayMergedThemes_;
}

std::shared_ptr<ServerThemeEntry> TovikThemesViewController::entryAt(int64_t row) const {
    std::lock_guard lock(themesMutex_);
    return row >= 0 && row < int64_t(arrayMergedThemes_.size()) ? arrayMergedThemes_[size_t(row)] : nullptr;
}

void TovikThemesViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    tableThemes_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Plain);
    tableThemes_->setFrame(view_->bounds());
    tableThemes_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tableThemes_);
}

void TovikThemesViewController::viewDidLoad() {
    title = SystemHelper::localize("button_tovik_theme");
    navigationItem()->title = title;
    selectedRow_ = -1;
    receivedZip_.clear();
    tableThemes_->backgroundColor = kit::Color::clearColor();
    tableThemes_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableThemes_->separatorColor = ThemeSettings::getTableSeparatorColor();
    tableThemes_->separatorInset = {0, 0, 0, 0};
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    navigationItem()->hidesBackButton = true;
    const std::weak_ptr<TovikThemesViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    {
        auto installed = getInstalledThemes();
        std::lock_guard lock(themesMutex_);
        arrayMergedThemes_ = std::move(installed);
    }
    tableThemes_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableThemes_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
}

void TovikThemesViewController::viewWillAppear(bool) {
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    tableInEditingMode_ = false;
}

void TovikThemesViewController::viewDidAppear(bool) {
    busyDownLoading();
    Tovik::getClient()->getThemeList(themeServerUrl_);
    AnalyticsTrackerImpl::get().trackPageView("/Settings/TovikThemes");
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void TovikThemesViewController::viewWillDisappear(bool) {
    cancelDownload();
    // The overlay belongs to the application: left up, it would cover the next screen.
    hideBusyView();
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
}

void TovikThemesViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (event->type() != EVENT_THEME_LIST_RECEIVED) return;
    const auto objectEvent = std::dynamic_pointer_cast<const ObjectEvent>(event);
    if (objectEvent == nullptr) return;
    const std::any object = objectEvent->object();
    if (const auto* offered = std::any_cast<std::vector<std::shared_ptr<ServerThemeEntry>>>(&object))
        mergeThemes(*offered);
    hideBusyView();
    tableThemes_->reloadData();
}

// The theme folders with a readable property list, by folder name: a folder is the
// theme's name on this case-sensitive file system, whatever case its list gives.
std::vector<std::shared_ptr<ServerThemeEntry>> TovikThemesViewController::getInstalledThemes() const {
    const fs::path themes(ThemeSettings::getDirectory());
    std::error_code error;
    fs::create_directories(themes, error);
    std::vector<std::string> folders;
    for (fs::directory_iterator it(themes, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error)) folders.push_back(it->path().filename().string());
    }
    std::sort(folders.begin(), folders.end());
    std::vector<std::shared_ptr<ServerThemeEntry>> installed;
    for (const auto& folder : folders) {
        const auto theme = ThemeSettings::themeFromJSON(ThemeSettings::getThemeFromFile(folder), folder);
        if (theme == nullptr) continue;
        auto entry = std::make_shared<ServerThemeEntry>();
        entry->setName(folder);
        entry->setVersion(theme->getThemeVersion());
        entry->setEntryDescription(theme->getThemeDescription());
        entry->setDisplayName(theme->getThemeDisplayName());
        entry->setInstalled(true);
        TLOG_INFO("Adding {} - {} - {} - {:f}", entry->name(), entry->displayName(), entry->entryDescription(),
                  entry->version());
        installed.push_back(std::move(entry));
    }
    return installed;
}

int64_t TovikThemesViewController::getInstalledThemesCount() const { return int64_t(getInstalledThemes().size()); }

void TovikThemesViewController::mergeThemes(const std::vector<std::shared_ptr<ServerThemeEntry>>& offered) {
    {
        std::lock_guard lock(themesMutex_);
        for (const auto& theme : offered) {
            if (theme == nullptr) continue;
            const auto shown = std::find_if(arrayMergedThemes_.begin(), arrayMergedThemes_.end(),
                                            [&](const auto& entry) { return entry->name() == theme->name(); });
            if (shown == arrayMergedThemes_.end()) {
                arrayMergedThemes_.push_back(theme);
            } else if (theme->version() > (*shown)->version()) {
                (*shown)->setNewVersionAvailable(true);
                (*shown)->setUrl(theme->url());
            }
        }
    }
    tableThemes_->reloadData();
}

int64_t TovikThemesViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard lock(themesMutex_);
    return int64_t(arrayMergedThemes_.size());
}

std::shared_ptr<kit::ui::TableViewCell> TovikThemesViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                        kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (cell == nullptr) {
        cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Subtitle, kCellIdentifier);
        cell->textLabel->font = SystemHelper::fontForTitle();
        cell->detailTextLabel->font = SystemHelper::fontForDetail();
    }
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->backgroundColor = kit::Color::clearColor();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Gray;
    cell->imageView->image = ThemeSettings::imageNamed("alert.png");
    cell->accessibilityHint = SystemHelper::localize("hint_cell_selections");
    const auto entry = entryAt(indexPath.row);
    if (entry == nullptr) return cell;
    cell->textLabel->text = entry->displayName().empty() ? entry->name() : entry->displayName();
    if (entry->newVersionAvailable()) {
        cell->detailTextLabel->text = fmt::format("({}) {}", SystemHelper::localize("label_installed"),
                                                  SystemHelper::localize("label_new_version_available"));
        cell->detailTextLabel->textColor = ThemeSettings::getUrlTextColor();
    } else {
        cell->detailTextLabel->text =
            fmt::format("{} ({})", entry->entryDescription(),
                        SystemHelper::localize(entry->installed() ? "label_installed" : "label_download"));
        cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    }
    cell->accessoryView = indexPath.row == selectedRow_ ? CustomAccessoryControl::accessoryCheckMark() : nullptr;
    return cell;
}

void TovikThemesViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    const auto entry = entryAt(indexPath.row);
    if (entry == nullptr) return;
    selectedThemeEntry_ = entry;
    TLOG_INFO("{} Theme selected", entry->name());
    selectedRow_ = int32_t(indexPath.row);
    if (entry->installed() && !entry->newVersionAvailable()) {
        if (auto told = delegate.lock()) told->tovikThemesViewController(*this, entry);
        return;
    }
    downloadSelectedTheme();
    table.reloadData();
}

void TovikThemesViewController::downloadSelectedTheme() {
    if (zipConnection_) return;
    receivedZip_.clear();
    const std::string url = selectedThemeEntry_ ? selectedThemeEntry_->url() : std::string();
    if (url.empty() || !NetworkInfoImpl::instance().isConnected()) return;
    kit::HttpRequest request(url);
    request.headers.emplace_back("Cache-Control", "no-cache");
    request.timeoutSeconds = static_cast<double>(Constants::httpRequestTimeout());
    // Stopped once it passes the limit, whatever length it announced.
    request.maxBodyBytes = size_t(kMaxThemeBytes);
    zipConnection_ = kit::UrlConnection::start(std::move(request), std::static_pointer_cast<UrlConnectionDelegate>(self()));
    if (zipConnection_) busyDownLoading();
}

void TovikThemesViewController::cancelDownload() {
    if (zipConnection_) zipConnection_->cancel();
    zipConnection_.reset();
}

void TovikThemesViewController::didReceiveResponse(kit::UrlConnection&, const kit::HttpResponse& response) {
    // An error page is no theme: the download failed.
    if (response.status < 200 || response.status > 299) {
        cancelDownload();
        return downloadFailed(fmt::format("status {}", response.status));
    }
    const std::string announced = response.header("Content-Length");
    const int64_t length = announced.empty() ? -1 : std::strtoll(announced.c_str(), nullptr, 10);
    if (length < 0 || length > kMaxThemeBytes) refuseSize(length);
}

void TovikThemesViewController::refuseSize(int64_t length) {
    cancelDownload();
    receivedZip_.clear();
    hideBusyView();
    TLOG_ERROR("Invalid theme file size: {} - Max: {}", length, kMaxThemeBytes);
    const std::weak_ptr<TovikThemesViewController> weak = self();
    kit::DispatchQueue::main()->async([weak] {
        if (auto screen = weak.lock())
            screen->alertMessage(kInvalidFileMessage, SystemHelper::localize("alert_information"),
                                 SystemHelper::localize("button_dismiss"));
    });
}

void TovikThemesViewController::didReceiveData(kit::UrlConnection&, const std::vector<uint8_t>& bytes) {
    receivedZip_.insert(receivedZip_.end(), bytes.begin(), bytes.end());
}

void TovikThemesViewController::didFailWithError(kit::UrlConnection&, const std::string& error) {
    // The transfer was stopped at the limit: a longer answer than any theme may be.
    if (error == kit::HttpClient::kTooLarge) return refuseSize(kMaxThemeBytes + 1);
    zipConnection_.reset();
    downloadFailed(error);
}

void TovikThemesViewController::downloadFailed(const std::string& reason) {
    receivedZip_.clear();
    alertMessage(SystemHelper::localize("text_failed_to_download_theme"));
    TLOG_INFO("Theme download failed: {}", reason);
    hideBusyView();
}

void TovikThemesViewController::connectionDidFinishLoading(kit::UrlConnection&) {
    if (zipConnection_) install();
}

void TovikThemesViewController::install() {
    hideBusyView();
    const ThemeInstaller::Outcome outcome = ThemeInstaller::install(receivedZip_, selectedThemeEntry_->url());
    receivedZip_.clear();
    if (!outcome.notWritten && outcome.check != ThemeInstaller::CheckValid)
        alertMessage(SystemHelper::localize(ThemeInstaller::messageKeyForCheck(outcome.check)),
                     SystemHelper::localize("alert_error"), SystemHelper::localize("button_dismiss"));
    if (selectedRow_ >= 0) tableThemes_->deselectRowAtIndexPath({0, selectedRow_}, true);
    zipConnection_.reset();
    if (!outcome.installed) return;
    currentThemeRemoved_ = false;
    onButtonDone();
}

bool TovikThemesViewController::canEditRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    const auto entry = entryAt(indexPath.row);
    return entry != nullptr && entry->installed();
}

kit::ui::CellEditingStyle TovikThemesViewController::editingStyleForRowAtIndexPath(kit::ui::TableView&,
                                                                                   kit::ui::IndexPath indexPath) {
    const auto entry = entryAt(indexPath.row);
    return entry != nullptr && entry->installed() ? kit::ui::CellEditingStyle::Delete : kit::ui::CellEditingStyle::None;
}

void TovikThemesViewController::commitEditingStyle(kit::ui::TableView& table, kit::ui::CellEditingStyle style,
                                                   kit::ui::IndexPath indexPath) {
    if (style != kit::ui::CellEditingStyle::Delete) return;
    std::shared_ptr<ServerThemeEntry> removed;
    {
        std::lock_guard lock(themesMutex_);
        if (indexPath.row < 0 || indexPath.row >= int64_t(arrayMergedThemes_.size())) return;
        removed = arrayMergedThemes_[size_t(indexPath.row)];
        arrayMergedThemes_.erase(arrayMergedThemes_.begin() + indexPath.row);
    }
    // The check mark stays with its theme.
    if (selectedRow_ == indexPath.row) selectedRow_ = -1;
    if (selectedRow_ > indexPath.row) --selectedRow_;
    table.deleteRowsAtIndexPaths({indexPath});
    removeInstalledTheme(*removed);
    // A deleted theme that the server offers comes back as a download.
    Tovik::getClient()->getThemeList(themeServerUrl_);
    if (getInstalledThemesCount() == 0 && tableInEditingMode_) editButtonPressed();
}

void TovikThemesViewController::removeInstalledTheme(const ServerThemeEntry& entry) {
    ThemeInstaller::removeInstalledTheme(entry.name());
    if (text::equalsIgnoreCase(entry.name(), ThemeSettings::getTheme()->name())) currentThemeRemoved_ = true;
}

void TovikThemesViewController::setRightBarButton() {
    if (tableInEditingMode_) return;
    if (busy_) {
        auto spinner = std::make_shared<kit::ui::ActivityIndicatorView>();
        spinner->setFrame({0, 0, 30, 25});
        spinner->startAnimating();
        navigationItem()->setRightBarButtonItem(kit::ui::BarButtonItem::withCustomView(spinner));
        return;
    }
    if (getInstalledThemesCount() == 0) return navigationItem()->setRightBarButtonItem(nullptr);
    const std::weak_ptr<TovikThemesViewController> weak = self();
    navigationItem()->setRightBarButtonItem(UINavigationBarTovik::createNavButton(
        SystemHelper::localize("button_edit"), kit::ui::BarButtonItem::Style::Plain, [weak] {
            if (auto screen = weak.lock()) screen->editButtonPressed();
        }));
}

void TovikThemesViewController::editButtonPressed() {
    if (!tableInEditingMode_) {
        const std::weak_ptr<TovikThemesViewController> weak = self();
        navigationItem()->setRightBarButtonItem(UINavigationBarTovik::createNavButton(
            SystemHelper::localize("button_done"), kit::ui::BarButtonItem::Style::Done, [weak] {
                if (auto screen = weak.lock()) screen->editButtonPressed();
            }));
        tableInEditingMode_ = true;
        tableThemes_->setEditing(true, true);
        return;
    }
    tableInEditingMode_ = false;
    setRightBarButton();
    tableThemes_->setEditing(false, true);
}

void TovikThemesViewController::stopEditing() {
    if (tableInEditingMode_) editButtonPressed();
}

void TovikThemesViewController::onBackPressed() {
    if (zipConnection_) {
        if (returningToDelegate_) return;
        returningToDelegate_ = true;
        cancelDownload();
        return leave();
    }
    stopEditing();
    if (currentThemeRemoved_) return onButtonDone();
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    leave();
}

void TovikThemesViewController::onButtonDone() {
    stopEditing();
    returningToDelegate_ = true;
    const auto told = delegate.lock();
    if (told == nullptr) return leave();
    told->tovikThemesViewController(*this, currentThemeRemoved_ ? nullptr : selectedThemeEntry_);
}

void TovikThemesViewController::leave() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void TovikThemesViewController::busyDownLoading() {
    if (busy_) return;
    busy_ = true;
    TovikAppDelegate::sharedInstance().showBusyHud(true, SystemHelper::localize("initial_setup_downloading"));
    setRightBarButton();
}

void TovikThemesViewController::hideBusyView() {
    if (!busy_) return;
    TovikAppDelegate::sharedInstance().showBusyHud(false, "");
    busy_ = false;
    setRightBarButton();
}

void TovikThemesViewController::alertMessage(const std::string& message, const std::string& title,
                                             const std::string& button) {
    kit::ui::AlertView::make(title.empty() ? SystemHelper::localize("alert_information") : title, message, {},
                             button.empty() ? SystemHelper::localize("button_dismiss") : button, {})
        ->show();
}

}  // namespace tovik
