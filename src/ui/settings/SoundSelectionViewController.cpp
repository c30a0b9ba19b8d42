/*
 * Shows and changes the sound of one alert type, with the alerter holding the current choice and
 * the screen reading it afresh for each refresh. A choice arrives either from the service's list,
 * as a local file, or from the music picker, by way of the editor and an export into the sounds
 * folder. Both ways end in saveCustomSound, which sets the sound, plays it and refreshes the row
 * and the default button. The export reports back from its own callback, so that result is passed
 * to the main queue before the screen is touched.
 */
#include "ui/settings/SoundSelectionViewController.h"

#include <cmath>
#include <system_error>

#include "app/AnalyticsTrackerImpl.h"
#include "app/CustomSoundUrl.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/FileImpl.h"
#include "foundation/SystemHelper.h"
#include "hub/Alerter.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/media/AssetExportSession.h"
#include "kit/media/AudioAsset.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "ui/settings/SoundFileName.h"
#include "ui/settings/TSLibraryImport.h"

namespace tovik {

namespace fs = std::filesystem;

namespace {
constexpr const char* kCellIdentifier = "CellStatus";
constexpr double kHeaderHeight = 38;
constexpr double kButtonHeight = 37;

// The alert titles by alert sound type; the later types have none.
constexpr const char* kAlertTitles[] = {
    "alert_cts",          "alert_pttup",          "alert_incoming",          "alert_incoming_over",
    "alert_error",        "incoming_alert_message", "connection_lost_message", "connection_restored_message",
    "alert_kicked",       "title_image_messaging", "alert_pttup_offline",
};

// The hub's alerter, or one that keeps nothing while the hub has none.
Alerter& alerter() {
    static Alerter none;
    const auto installed = Tovik::getClient()->alerter();
    return installed ? *installed : none;
}
}  // namespace

std::shared_ptr<SoundSelectionViewController> SoundSelectionViewController::initWithSoundType(int soundType) {
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr from the start, because self() relies on shared_from_this().
    return std::shared_ptr<SoundSelectionViewController>(new SoundSelectionViewController(soundType));
}

SoundSelectionViewController::~SoundSelectionViewController() {
    // The table exists only once loadView has run. It can outlive the screen, since tableSounds()
    // hands out shared ownership, so its data source and delegate are cleared here.
    if (tableSounds_ == nullptr) return;
    tableSounds_->dataSource.reset();
    tableSounds_->setDelegate(nullptr);
}

std::shared_ptr<SoundSelectionViewController> SoundSelectionViewController::self() {
    return std::dynamic_pointer_cast<SoundSelectionViewController>(shared_from_this());
}

void SoundSelectionViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    const double width = view_->bounds().width();
    tableSounds_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableSounds_->setFrame({0, 0, width, 120});
    tableSounds_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    view_->addSubview(tableSounds_);
    double y = 140;
    // The buttons are stacked 53 points apart, at y 140, 193 and 246. Their x of 0 is provisional,
    // as viewDidLoad centres them once they have their titles and theme.
    for (auto* button : {&buttonSetDefault, &buttonMusicLibrary, &buttonTovikSounds}) {
        *button = std::make_shared<kit::ui::Button>();
        (*button)->setFrame({0, y, 220, kButtonHeight});
        view_->addSubview(*button);
        y += kButtonHeight + 16;
    }
}

void SoundSelectionViewController::viewDidLoad() {
    // The position in this array is the alert sound type, so the order of kAlertTitles matters.
    // Until this has run, headerTitle() finds nothing.
    for (const char* key : kAlertTitles) arrayAudioAlerts_.push_back(SystemHelper::localize(key));
    title = SystemHelper::localize("label_customize_alerts");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    navigationItem()->hidesBackButton = true;
    // The buttons belong to the screen and keep these actions, so a strong reference here would
    // form a cycle and the screen would never be freed. Each action locks the weak pointer when it
    // fires and does nothing if the screen has gone.
    const std::weak_ptr<SoundSelectionViewController> weak = self();
    const auto call = [weak](void (SoundSelectionViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    navigationItem()->setLeftBarButtonItems(
        {UINavigationBarTovik::createButtonItem("back_arrow.png", call(&SoundSelectionViewController::onBackPressed))});
    const std::pair<kit::ui::Button*, const char*> titles[] = {{buttonSetDefault.get(), "button_default_sound"},
                                                               {buttonMusicLibrary.get(), "button_music_library"},
                                                               {buttonTovikSounds.get(), "button_tovik_sounds"}};
    for (const auto& [button, key] : titles) {
        button->setTitle(SystemHelper::localize(key), kit::ui::ControlState::Normal);
        ThemeSettings::buttonThemeNormal(*button);
        SystemHelper::centerView(button);
    }
    buttonSetDefault->addTarget(call(&SoundSelectionViewController::onButtonSetDefault),
                                kit::ui::ControlEvent::TouchUpInside);
    buttonMusicLibrary->addTarget(call(&SoundSelectionViewController::onButtonMusicLibrary),
                                  kit::ui::ControlEvent::TouchUpInside);
    buttonTovikSounds->addTarget(call(&SoundSelectionViewController::onButtonTovikSounds),
                                 kit::ui::ControlEvent::TouchUpInside);
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    tableSounds_->backgroundColor = kit::Color::clearColor();
    tableSounds_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableSounds_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    updateDefaultButton();
}

void SoundSelectionViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // This also runs when a pushed screen is popped, so the row and the button are read again from
    // the alerter.
    updateDefaultButton();
    tableSounds_->reloadData();
}

void SoundSelectionViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    AnalyticsTrackerImpl::get().trackPageView("/Settings/SoundSelection");
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void SoundSelectionViewController::updateDefaultButton() {
    buttonSetDefault->hidden = !alerter().isCustom(AlertSoundType(soundType_));
}

std::optional<std::string> SoundSelectionViewController::headerTitle() const {
    // The sign is tested before the cast, which would turn a negative type into a huge index. With
    // eleven titles, type 10 has the last one and type 11 has none.
    if (soundType_ < 0 || std::size_t(soundType_) >= arrayAudioAlerts_.size()) return std::nullopt;
    return arrayAudioAlerts_[std::size_t(soundType_)];
}

std::optional<std::string> SoundSelectionViewController::titleForHeaderInSection(kit::ui::TableView&, int64_t) {
    // The three header methods depend on the same headerTitle() test and must agree. With a title,
    // the header is the view built in viewForHeaderInSection at kHeaderHeight, so no plain text
    // title is given; without one, neither a height nor a view is returned.
    return headerTitle() ? std::nullopt : std::optional<std::string>("");
}

std::optional<double> SoundSelectionViewController::heightForHeaderInSection(kit::ui::TableView&, int64_t) {
    return headerTitle() ? std::optional<double>(kHeaderHeight) : std::nullopt;
}

std::shared_ptr<kit::ui::View> SoundSelectionViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                    int64_t) {
    const auto text = headerTitle();
    if (!text) return nullptr;
    auto header = std::make_shared<kit::ui::View>();
    header->setFrame({0, 0, table.bounds().width(), kHeaderHeight});
    auto label = std::make_shared<kit::ui::Label>();
    label->setFrame({20, 0, table.bounds().width() - 40, kHeaderHeight});
    label->font = kit::Font::boldSystemFont(17);
    label->textColor = ThemeSettings::getTableGroupTitleColor();
    label->shadowColor = ThemeSettings::getTableGroupTitleShadowColor();
    label->text = *text;
    header->addSubview(label);
    return header;
}

std::shared_ptr<kit::ui::TableViewCell> SoundSelectionViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                            kit::ui::IndexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // A reused cell may come back from the table, so everything the row shows is set again below
    // rather than only on creation.
    if (cell == nullptr) cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Value1, kCellIdentifier);
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->detailTextLabel->text = SystemHelper::localize("label_play");
    std::optional<std::string> name;
    if (alerter().isCustom(AlertSoundType(soundType_))) name = alerter().getSoundName(AlertSoundType(soundType_));
    // The default label covers two cases: no custom sound, and a custom sound for which the
    // alerter has no name.
    cell->textLabel->text = name && !name->empty() ? *name : SystemHelper::localize("label_default");
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    return cell;
}

void SoundSelectionViewController::didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) {
    // The alerter is asked by type, so a tap plays whatever is set at that moment, custom or
    // default.
    alerter().playSound(AlertSoundType(soundType_));
}

void SoundSelectionViewController::onButtonSetDefault() {
    // The reset comes first because both the button and the row take their state from the alerter.
    alerter().resetCustomSound(AlertSoundType(soundType_));
    updateDefaultButton();
    tableSounds_->reloadData();
}

void SoundSelectionViewController::onButtonTovikSounds() {
    // The list shows the entries last given to setAlertsList; this screen does not fetch them
    // itself.
    auto list = TovikSoundsViewController::initWithSoundArray(alertsList_, soundType_);
    list->delegate = std::static_pointer_cast<TovikSoundsViewDelegate>(self());
    if (auto navigation = navigationController()) navigation->pushViewController(list, true);
}

void SoundSelectionViewController::tovikSoundsViewController(TovikSoundsViewController&,
                                                             const std::optional<AlertSoundEntry>& selectedAlert) {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    // No selection, or an entry without a local file, closes the list and leaves the alert's sound
    // as it was. Any refresh caused by the pop may come before the save, which is why
    // saveCustomSound refreshes the screen again.
    if (selectedAlert && !selectedAlert->localFile.empty()) saveCustomSound(selectedAlert->localFile);
}

void SoundSelectionViewController::onButtonMusicLibrary() {
    // The picker is shown in the default appearance. Both ways out of it, cancelling and picking,
    // have to bring the app's own appearance back, or later screens would keep the default one.
    ThemeSettings::appearanceDefault();
    auto picker = std::make_shared<kit::ui::MediaPickerController>();
    picker->allowsPickingMultipleItems = false;
    picker->modalPresentationStyle = kit::ui::ViewController::ModalPresentationStyle::FullScreen;
    picker->delegate = std::static_pointer_cast<kit::ui::MediaPickerControllerDelegate>(self());
    presentViewController(picker, true);
    tableSounds_->reloadData();
}

void SoundSelectionViewController::mediaPickerDidCancel(kit::ui::MediaPickerController&) {
    ThemeSettings::appearanceTovik();
    dismissViewControllerAnimated(true);
}

void SoundSelectionViewController::didPickMediaItems(kit::ui::MediaPickerController&,
                                                     const std::vector<kit::MediaItem>& items) {
    ThemeSettings::customizeTabBar();
    UINavigationBarTovik::appearanceTovik();
    const std::weak_ptr<SoundSelectionViewController> weak = self();
    // The first item is copied because the completion block below may run after the items
    // reference has ended. An empty pick stays empty and only closes the picker.
    const std::optional<kit::MediaItem> first = items.empty() ? std::nullopt : std::optional(items.front());
    // The editor is pushed from the completion block, once the picker is gone, so that the push
    // does not collide with the dismissal.
    dismissViewControllerAnimated(false, [weak, first] {
        auto screen = weak.lock();
        if (screen && first) screen->showSoundEditor(*first);
    });
}

void SoundSelectionViewController::showSoundEditor(const kit::MediaItem& item) {
    // These checks only write to the log; the editor opens whatever they find.
    if (const auto asset = kit::AudioAsset::assetWithURL(item.assetURL)) {
        if (asset->hasProtectedContent())
            TLOG_INFO("Protected!!! {}", item.assetURL);
        else if (!asset->isExportable())
            TLOG_INFO("Not exportable!!! {}", item.assetURL);
    }
    // The type goes along because it decides how long a piece the editor allows.
    auto editor = SoundEditorViewController::initWithMediaItem(item, soundType_);
    editor->delegate = std::static_pointer_cast<SoundEditorDelegate>(self());
    if (auto navigation = navigationController()) navigation->pushViewController(editor, true);
}

void SoundSelectionViewController::soundEditorViewController(SoundEditorViewController&, int64_t position,
                                                             float duration, const kit::MediaItem& mediaItem) {
    // The editor leaves the pop to its delegate. The export then runs with this screen in front,
    // where its result or its alert appears.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    exportAssetAtURL(mediaItem.assetURL, mediaItem.title, position, duration);
}

void SoundSelectionViewController::exportAssetAtURL(const std::string& assetURL, const std::string& title,
                                                    int64_t position, float duration) {
    // The title names a file in the sounds folder, which is replaced: it must stay one
    // file name inside that folder.
    const auto fileName = SoundFileName::forSongTitle(title);
    // This happens when the title is empty or made of dots alone, for example "...". Nothing has
    // been written at this point.
    if (!fileName) {
        TLOG_ERROR("[SSVC] No file name can be made of the title {}", title);
        return failedImport();
    }
    const fs::path folder = CustomSoundUrl::soundsFolder();
    // The folder has to exist before the export can write the partial file into it.
    FileImpl::mkdirs(folder.string());
    const fs::path destination = folder / *fileName;
    // The piece is written beside the destination and moved onto it once complete, so
    // a failed import keeps the sound an earlier song of that title left there.
    fs::path partial = destination;
    // The suffix is appended to the name, not joined as a path part: the title "a/b" gives
    // "a_b.wav" and "a_b.wav.part" in the same folder. Staying in one folder lets the later rename
    // replace the old sound in one step.
    partial += ".part";
    std::error_code error;
    // importAsset refuses a destination that already exists, so a partial file left by an
    // interrupted import would block every later import of that title. If it cannot be removed,
    // importAsset returns false and the failure is shown.
    fs::remove(partial, error);
    // The length is rounded up to a whole tenth: 4.2 becomes 5, and 5 over a timescale of 10 is
    // half a second.
    const kit::MediaTime length{int64_t(std::ceil(duration)), 10};
    const std::weak_ptr<SoundSelectionViewController> weak = self();
    // This local pointer goes away when the method returns; the running export holds its own
    // reference to the importer.
    auto importer = std::make_shared<TSLibraryImport>();
    const bool started = importer->importAsset(
        assetURL, partial, position, length, [weak, partial, destination](TSLibraryImport& finished) {
            // The result starts out as an error and only a successful rename clears it, so an
            // export that failed, was cancelled or left no file needs no branch of its own.
            std::error_code moved = std::make_error_code(std::errc::no_such_file_or_directory);
            // The status alone is not enough: an mp3 export can be completed while no audio could
            // be taken out of its movie, and then there is no partial file.
            if (finished.status() == int(kit::ExportStatus::Completed) && fs::exists(partial))
                fs::rename(partial, destination, moved);
            if (moved) {
                TLOG_ERROR("Error importing: {}", finished.error());
                std::error_code ignored;
                fs::remove(partial, ignored);
            }
            // The weak pointer is locked on the main queue, so the screen is neither used nor,
            // should this be its last owner, destroyed on the export's thread. If the screen has
            // gone, the file stays in the folder but is not set as the alert's sound.
            kit::DispatchQueue::main()->async([weak, destination, failed = bool(moved)] {
                const auto screen = weak.lock();
                if (screen == nullptr) return;
                if (failed) return screen->failedImport();
                screen->saveCustomSound(destination);
            });
        });
    // When importAsset returns false the callback never runs, so the failure is reported here;
    // otherwise the callback reports it, and the user sees one alert per failed import.
    if (!started) failedImport();
}

void SoundSelectionViewController::failedImport() {
    // The alerter is not touched, so the alert keeps the sound it had.
    kit::ui::AlertView::make(SystemHelper::localize("alert_information"),
                             SystemHelper::localize("text_failed_to_import_sound"), {},
                             SystemHelper::localize("button_dismiss"), {})
        ->show();
}

void SoundSelectionViewController::saveCustomSound(const fs::path& file) {
    if (!alerter().setCustomSound(file, AlertSoundType(soundType_))) TLOG_ERROR("saveCustomSound failed");
    updateDefaultButton();
    // playSound goes by type, not by file, so it has to come after setCustomSound for the new
    // sound to be heard.
    alerter().playSound(AlertSoundType(soundType_));
    tableSounds_->reloadData();
}

void SoundSelectionViewController::onBackPressed() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
