#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/http/UrlConnection.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "operations/AlertSoundEntry.h"

namespace tovik {

class TovikSoundsViewController;

// Hears the sound that was installed; the opener pops the list.
class TovikSoundsViewDelegate {
public:
    virtual ~TovikSoundsViewDelegate() = default;
    virtual void tovikSoundsViewController(TovikSoundsViewController& screen,
                                           const std::optional<AlertSoundEntry>& selectedAlert) = 0;
};

// The service's alert sounds that fit one alert type. A tapped sound is downloaded,
// stored as "<name>.wav" in the sounds folder (written atomically), played once and
// made the alert's custom sound, and handed to the delegate once. One download at a
// time: the row chosen during it only moves the check mark, the download finishes
// for the sound it was started for. A failed download, an error status, a failed
// write or a name that is no plain file name shows "text_failed_to_locate_voice"
// and leaves the earlier sound in place. Offline, a tap only marks the row. Main
// thread only; the download reports on the main run loop.
class TovikSoundsViewController : public kit::ui::ViewController,
                                  public kit::ui::TableViewDataSource,
                                  public kit::ui::TableViewDelegate,
                                  public kit::UrlConnectionDelegate {
public:
    static constexpr int kVisibleScreenCode = 67;
    static constexpr double kHeaderHeight = 80;

    static std::shared_ptr<TovikSoundsViewController> initWithSoundArray(std::vector<AlertSoundEntry> sounds,
                                                                          int soundType);
    ~TovikSoundsViewController() override;

    std::weak_ptr<TovikSoundsViewDelegate> delegate;

    const std::shared_ptr<kit::ui::TableView>& tableSounds() const { return tableSounds_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }
    const std::vector<AlertSoundEntry>& filteredSounds() const { return arrayFilteredSounds_; }
    int64_t selectedRow() const { return selectedRow_; }
    bool busy() const { return busy_; }
    bool downloading() const { return wavConnection_ != nullptr; }

    void onBackPressed();

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void didReceiveResponse(kit::UrlConnection&, const kit::HttpResponse& response) override;
    void didReceiveData(kit::UrlConnection&, const std::vector<uint8_t>& bytes) override;
    void connectionDidFinishLoading(kit::UrlConnection&) override;
    void didFailWithError(kit::UrlConnection&, const std::string& error) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    TovikSoundsViewController(std::vector<AlertSoundEntry> sounds, int soundType)
        : arrayAlerts_(std::move(sounds)), soundType_(soundType) {}
    std::shared_ptr<TovikSoundsViewController> self();
    void getFilteredList();
    void downloadSelectedSound();
    void busyDownLoading();
    void hideBusyView();
    void onButtonDone();
    void failedDownload();
    void alertMessage(const std::string& text);
    void endConnection();

    const std::vector<AlertSoundEntry> arrayAlerts_;
    const int soundType_;
    std::vector<AlertSoundEntry> arrayFilteredSounds_;
    int64_t selectedRow_ = -1;
    std::optional<AlertSoundEntry> selectedAlertSound_;
    // The sound the running download is for, whatever row is chosen meanwhile.
    std::optional<AlertSoundEntry> downloadingSound_;
    std::vector<uint8_t> receivedWav_;
    long status_ = 0;
    std::string outURL_;
    std::shared_ptr<kit::UrlConnection> wavConnection_;
    bool busy_ = false;
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::TableView> tableSounds_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
};

}  // namespace tovik
