#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "operations/AlertSoundEntry.h"

namespace tovik {

// The fourteen alerts whose sound the user can replace, each with its current
// sound's name. A tap plays the alert's sound through the alerter (also for an
// alert that is switched off); the detail button opens the sound selection with the
// service's sound list. Whenever the screen comes into view without a non-empty
// list it asks the hub for one behind the busy indicator; event 76 always answers.
// Main thread only.
class CustomAlertsViewController : public kit::ui::ViewController,
                                   public kit::ui::TableViewDataSource,
                                   public kit::ui::TableViewDelegate,
                                   public EventListener {
public:
    static constexpr int kVisibleScreenCode = 63;
    static constexpr double kRowHeight = 54;

    CustomAlertsViewController();
    ~CustomAlertsViewController() override;

    const std::shared_ptr<kit::ui::TableView>& tableAlertSounds() const { return tableAlertSounds_; }
    const std::optional<std::vector<AlertSoundEntry>>& alertsList() const { return alertsList_; }
    bool busy() const { return busy_; }
    // The alert sound type of each row, top to bottom.
    const std::vector<int>& soundTypes() const { return arraySoundType_; }
    void onBackPressed();

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 0.1; }
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;

    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<CustomAlertsViewController> self();
    void playDefaultSound(int64_t row);
    void showActivityView(const std::string& text);
    void hideActivityView();

    std::shared_ptr<kit::ui::TableView> tableAlertSounds_;
    std::vector<std::string> arrayAudioAlerts_;
    std::vector<int> arraySoundType_;
    std::optional<std::vector<AlertSoundEntry>> alertsList_;
    bool busy_ = false;
};

}  // namespace tovik
