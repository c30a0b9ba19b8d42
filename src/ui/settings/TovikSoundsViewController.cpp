/*
 * Lists the alert sounds that fit one sound type, and downloads a sound when its row is tapped.
 * The bytes are gathered in memory by the connection callbacks, written to the sounds folder once
 * the answer proves good, played, and handed to the alerter and the delegate. A non-null
 * connection marks a download in progress: it blocks a second one and tells the back button to
 * cancel. A separate flag ensures that the result is returned at most once. Whether a download
 * succeeds or fails, its state must be cleared before the next can start.
 */
#include "ui/settings/TovikSoundsViewController.h"

#include <algorithm>

#include "app/AnalyticsTrackerImpl.h"
#include "app/CustomSoundUrl.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/Constants.h"
#include "foundation/FileImpl.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Utils.h"
#include "hub/Alerter.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/storage/AtomicFile.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "transport/NetworkInfoImpl.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/settings/SoundFileName.h"

namespace tovik {

namespace {
constexpr const char* kCellIdentifier = "CellStatus";
constexpr double kHeaderInset = 12;
}  // namespace

std::shared_ptr<TovikSoundsViewController> TovikSoundsViewController::initWithSoundArray(
    std::vector<AlertSoundEntry> sounds, int soundType) {
    return std::shared_ptr<TovikSoundsViewController>(new TovikSoundsViewController(std::move(sounds), soundType));
}

// A download still running is cancelled so that it does not go on for a screen that is gone. The
// table is null if the view was never loaded.
TovikSoundsViewController::~TovikSoundsViewController() {
    if (wavConnection_) wavConnection_->cancel();
    if (tableSounds_ == nullptr) return;
    tableSounds_->dataSource.reset();
    tableSounds_->setDelegate(nullptr);
}

// Works only while a shared_ptr owns the screen, so neither the constructor nor the destructor may
// call it.
std::shared_ptr<TovikSoundsViewController> TovikSoundsViewController::self() {
    return std::dynamic_pointer_cast<TovikSoundsViewController>(shared_from_this());
}

void TovikSoundsViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    tableSounds_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Plain);
    tableSounds_->setFrame(view_->bounds());
    tableSounds_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tableSounds_);
}

void TovikSoundsViewController::viewDidLoad() {
    title = SystemHelper::localize("button_tovik_sounds");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    navigationItem()->hidesBackButton = true;
    const std::weak_ptr<TovikSoundsViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    tableSounds_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableSounds_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
}

// The header is built anew on each appearance and so takes the colours of the theme then current.
// The list is filtered last because getFilteredList writes into the label made here.
void TovikSoundsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    const double width = view_->bounds().width();
    tableHeader_ = std::make_shared<kit::ui::View>();
    tableHeader_->setFrame({0, 0, width, kHeaderHeight});
    tableHeader_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    tableHeader_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    labelTableHeader_ = std::make_shared<kit::ui::Label>();
    // The inset is taken off on both sides: a width of 320 leaves 320 - 24 = 296 for the label.
    labelTableHeader_->setFrame({kHeaderInset, kHeaderInset, width - 2 * kHeaderInset, kHeaderHeight - 2 * kHeaderInset});
    labelTableHeader_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    labelTableHeader_->textAlignment = kit::ui::TextAlignment::Center;
    // Zero lines means no limit, so a long explanation wraps instead of being cut.
    labelTableHeader_->numberOfLines = 0;
    labelTableHeader_->font = kit::Font::systemFont(17);
    labelTableHeader_->textColor = ThemeSettings::getTableHeaderTextColor();
    labelTableHeader_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    tableHeader_->addSubview(labelTableHeader_);
    tableSounds_->tableHeaderView = tableHeader_;
    getFilteredList();
}

void TovikSoundsViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    AnalyticsTrackerImpl::get().trackPageView("/Settings/TovikSounds");
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

// Rebuilds the rows from the full list, which stays untouched. Row numbers, selectedRow_ included,
// refer to the filtered list and not to the full one. The header text also depends on the result,
// as an empty list gets its own message.
void TovikSoundsViewController::getFilteredList() {
    arrayFilteredSounds_.clear();
    std::copy_if(arrayAlerts_.begin(), arrayAlerts_.end(), std::back_inserter(arrayFilteredSounds_),
                 [this](const AlertSoundEntry& sound) { return sound.isValidType(soundType_); });
    const std::string key = arrayFilteredSounds_.empty() ? "label_sound_not_found" : "label_sound_info";
    labelTableHeader_->text = StringHelper::replace(SystemHelper::localize(key), "%alertname%",
                                                    SystemHelper::titleForSoundType(soundType_).value_or(""))
                                  .value_or("");
    tableSounds_->reloadData();
}

int64_t TovikSoundsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    return int64_t(arrayFilteredSounds_.size());
}

std::shared_ptr<kit::ui::TableViewCell> TovikSoundsViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                         kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (cell == nullptr) cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Value1, kCellIdentifier);
    // A negative row turns into a huge unsigned number, so the one comparison below covers both
    // ends of the range.
    const auto row = std::size_t(indexPath.row);
    if (row >= arrayFilteredSounds_.size()) return cell;
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->textLabel->text = arrayFilteredSounds_[row].name;
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->backgroundColor = kit::Color::clearColor();
    cell->imageView->image = ThemeSettings::imageNamed("alert.png");
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Gray;
    // Cells are reused, so the null for unselected rows matters: without it an old check mark
    // would turn up on another row.
    cell->accessoryView = indexPath.row == selectedRow_ ? CustomAccessoryControl::accessoryCheckMark() : nullptr;
    cell->accessibilityHint = SystemHelper::localize("hint_cell_selections");
    return cell;
}

// The choice is recorded before the download starts, because downloadSelectedSound reads it from
// the member. The reload afterwards moves the check mark, even when no download could be started.
void TovikSoundsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    const auto row = std::size_t(indexPath.row);
    if (row >= arrayFilteredSounds_.size()) return;
    selectedAlertSound_ = arrayFilteredSounds_[row];
    TLOG_INFO("{} alert sound selected", selectedAlertSound_->name);
    selectedRow_ = indexPath.row;
    downloadSelectedSound();
    table.reloadData();
}

// Starts at most one download at a time: a tap during a running one changes the selection but
// fetches nothing. A sound without an address and a missing network end the call silently; only a
// refused name shows a message.
void TovikSoundsViewController::downloadSelectedSound() {
    if (wavConnection_ != nullptr) return;
    receivedWav_.clear();
    // Zero lies outside the 2xx range, so a connection that finishes without any response counts
    // as failed and not as a success left over from the previous download.
    status_ = 0;
    if (!selectedAlertSound_ || selectedAlertSound_->url.empty()) return;
    if (!NetworkInfoImpl::instance().isConnected()) return;
    // The name becomes a file in the sounds folder: refused before anything is fetched.
    if (!SoundFileName::forSoundName(selectedAlertSound_->name)) {
        TLOG_ERROR("[TSVC] Refused the sound name {}", selectedAlertSound_->name);
        return alertMessage(SystemHelper::localize("text_failed_to_locate_voice"));
    }
    kit::HttpRequest request(selectedAlertSound_->url);
    // Asks caches on the way to check with the server first, so a sound changed under the same
    // address is fetched in its new form.
    request.headers.emplace_back("Cache-Control", "no-cache");
    request.timeoutSeconds = double(Constants::httpRequestTimeout());
    // A copy of its own, as another tap may change selectedAlertSound_ while the bytes arrive. The
    // file must carry the name of the sound being fetched, not of the one tapped last.
    downloadingSound_ = selectedAlertSound_;
    wavConnection_ = kit::UrlConnection::start(std::move(request),
                                               std::static_pointer_cast<kit::UrlConnectionDelegate>(self()));
    // No connection means no callback that could remove the indicator again, so it is shown only
    // when one was started.
    if (wavConnection_ != nullptr) busyDownLoading();
}

// The flag keeps a repeated call from replacing the indicator that is already turning.
void TovikSoundsViewController::busyDownLoading() {
    if (busy_) return;
    busy_ = true;
    auto indicator = std::make_shared<kit::ui::ActivityIndicatorView>();
    indicator->setFrame({0, 0, 30, 25});
    indicator->startAnimating();
    navigationItem()->setRightBarButtonItems({kit::ui::BarButtonItem::withCustomView(indicator)});
}

// Empties the whole right side of the bar, so any other item placed there would vanish with the
// indicator.
void TovikSoundsViewController::hideBusyView() {
    busy_ = false;
    navigationItem()->setRightBarButtonItems({});
}

void TovikSoundsViewController::didReceiveResponse(kit::UrlConnection&, const kit::HttpResponse& response) {
    status_ = response.status;
}

// Data comes in pieces that must be joined in order. The whole sound is held in memory until the
// connection finishes.
void TovikSoundsViewController::didReceiveData(kit::UrlConnection&, const std::vector<uint8_t>& bytes) {
    receivedWav_.insert(receivedWav_.end(), bytes.begin(), bytes.end());
}

void TovikSoundsViewController::connectionDidFinishLoading(kit::UrlConnection& connection) {
    hideBusyView();
    // An error page is no sound: it must not replace the alert's earlier one.
    if (status_ < 200 || status_ > 299) {
        TLOG_INFO("[TSVC] Sound download of {} answered with status {}", connection.url(), status_);
        return failedDownload();
    }
    const auto folder = CustomSoundUrl::soundsFolder();
    FileImpl::mkdirs(folder.string());
    // Dereferenced without a test because downloadSelectedSound put the same name through the same
    // function before it started the connection.
    const auto file = folder / *SoundFileName::forSoundName(downloadingSound_->name);
    std::string error;
    // Mode 0644 lets the owner write and everyone else read.
    if (!kit::storage::writeFileAtomically(file, receivedWav_, 0644, &error)) {
        TLOG_ERROR("[TSVC] Could not store {}: {}", file.string(), error);
        return failedDownload();
    }
    outURL_ = file.string();
    // The path has to be set before the entry is copied back and onButtonDone runs, since that
    // method installs a sound only when its localFile is filled.
    downloadingSound_->localFile = outURL_;
    // Makes the downloaded sound the selected one again, whatever was tapped in the meantime, so
    // the alerter and the delegate get the entry whose file exists.
    selectedAlertSound_ = downloadingSound_;
    if (selectedRow_ >= 0) tableSounds_->deselectRowAtIndexPath({0, selectedRow_}, true);
    Utils::playSoundFromUrl(file);
    // Resets downloadingSound_, so it must come after the copy above. It also comes before the
    // delegate is told, so a back press from then on finds no connection to cancel.
    endConnection();
    onButtonDone();
}

void TovikSoundsViewController::didFailWithError(kit::UrlConnection& connection, const std::string& error) {
    // The address is logged first because failedDownload drops wavConnection_, which may be the
    // last owner of the connection passed in.
    TLOG_INFO("[TSVC] Sound download of {} failed: {}", connection.url(), error);
    hideBusyView();
    failedDownload();
}

// Shared end of all failures after the start. The state is cleared before the message is shown, so
// the user can tap a sound again straight away; the selection itself is kept.
void TovikSoundsViewController::failedDownload() {
    endConnection();
    alertMessage(SystemHelper::localize("text_failed_to_locate_voice"));
}

// Does not cancel, so onBackPressed has to do that beforehand. Resetting the connection is what
// allows the next download.
void TovikSoundsViewController::endConnection() {
    receivedWav_.clear();
    downloadingSound_.reset();
    wavConnection_.reset();
}

// Passes the result on once; the flag turns later calls into no-ops. The alerter gets the new file
// before the delegate is called, so the delegate finds the sound already set. The screen does not
// pop itself here but leaves the next step to the delegate.
void TovikSoundsViewController::onButtonDone() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    const auto alerter = Tovik::getClient()->alerter();
    if (alerter && selectedAlertSound_ && !selectedAlertSound_->localFile.empty())
        alerter->setCustomSound(outURL_, AlertSoundType(soundType_));
    if (auto opener = delegate.lock()) opener->tovikSoundsViewController(*this, selectedAlertSound_);
}

// Three cases: a running download is cancelled and its state cleared before leaving; a result
// already handed over makes the press do nothing, so that the screen is not popped a second time;
// otherwise the flag is set so that nothing can be returned after the press. The delegate is not
// told about leaving this way.
void TovikSoundsViewController::onBackPressed() {
    if (wavConnection_ != nullptr) {
        wavConnection_->cancel();
        hideBusyView();
        endConnection();
    } else if (returningToDelegate_) {
        return;
    } else {
        returningToDelegate_ = true;
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void TovikSoundsViewController::alertMessage(const std::string& text) {
    kit::ui::AlertView::make(SystemHelper::localize("alert_information"), text, {},
                             SystemHelper::localize("button_dismiss"), {})
        ->show();
}

}  // namespace tovik
