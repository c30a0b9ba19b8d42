#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/media/MediaLibrary.h"
#include "kit/ui/Button.h"
#include "kit/ui/MediaPickerController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "operations/AlertSoundEntry.h"
#include "ui/settings/SoundEditorViewController.h"
#include "ui/settings/TovikSoundsViewController.h"

namespace tovik {

// The sound of one alert type: the current sound (custom by name, or the default),
// played by a tap; the default restored; a sound from the service's list; or a
// piece of a music-library song cut in the editor and imported into the sounds
// folder without re-encoding. The song's title becomes a safe file name there, so
// an import never touches a file outside the folder. Every choice goes to the
// alerter, which stores and saves it. Main thread only; the import's completion
// hands over to the main thread.
class SoundSelectionViewController : public kit::ui::ViewController,
                                     public kit::ui::TableViewDataSource,
                                     public kit::ui::TableViewDelegate,
                                     public SoundEditorDelegate,
                                     public TovikSoundsViewDelegate,
                                     public kit::ui::MediaPickerControllerDelegate {
public:
    static constexpr int kVisibleScreenCode = 64;

    static std::shared_ptr<SoundSelectionViewController> initWithSoundType(int soundType);
    ~SoundSelectionViewController() override;

    void setAlertsList(std::vector<AlertSoundEntry> list) { alertsList_ = std::move(list); }
    int soundType() const { return soundType_; }
    const std::shared_ptr<kit::ui::TableView>& tableSounds() const { return tableSounds_; }

    std::shared_ptr<kit::ui::Button> buttonSetDefault;
    std::shared_ptr<kit::ui::Button> buttonMusicLibrary;
    std::shared_ptr<kit::ui::Button> buttonTovikSounds;

    void onButtonSetDefault();
    void onButtonMusicLibrary();
    void onButtonTovikSounds();
    void onBackPressed();
    // Starts the import of the piece; the length in tenths of a second. A song that
    // cannot be imported shows an alert and leaves the alert's sound as it was.
    void exportAssetAtURL(const std::string& assetURL, const std::string& title, int64_t position, float duration);
    void saveCustomSound(const std::filesystem::path& file);

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override { return 1; }
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override { return 44; }
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;

    void soundEditorViewController(SoundEditorViewController& editor, int64_t position, float duration,
                                   const kit::MediaItem& mediaItem) override;
    void tovikSoundsViewController(TovikSoundsViewController& screen,
                                   const std::optional<AlertSoundEntry>& selectedAlert) override;
    void didPickMediaItems(kit::ui::MediaPickerController& picker, const std::vector<kit::MediaItem>& items) override;
    void mediaPickerDidCancel(kit::ui::MediaPickerController& picker) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    explicit SoundSelectionViewController(int soundType) : soundType_(soundType) {}
    std::shared_ptr<SoundSelectionViewController> self();
    void showSoundEditor(const kit::MediaItem& item);
    void failedImport();
    void updateDefaultButton();
    std::optional<std::string> headerTitle() const;

    const int soundType_;
    std::vector<AlertSoundEntry> alertsList_;
    std::vector<std::string> arrayAudioAlerts_;
    std::shared_ptr<kit::ui::TableView> tableSounds_;
};

}  // namespace tovik
