#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TableViewCell.h"
#include "ui/settings/LogarithmicSlider.h"

namespace tovik::kit::ui {
class TableView;
}

namespace tovik {

class SettingsTableViewCell;

// What a settings row tells its screen; each is optional. The screen finds the row
// by the tag it gave the cell.
class SettingsCellDelegate {
public:
    virtual ~SettingsCellDelegate() = default;
    virtual void settingsTableViewCellToggle(SettingsTableViewCell&) {}
    virtual void settingsTableViewSliderMove(SettingsTableViewCell&) {}
    virtual void settingsTableViewonButtonAction(SettingsTableViewCell&) {}
    virtual void settingsTableViewOnSliderDoneMoving(SettingsTableViewCell&) {}
};

// The kinds one settings cell takes.
enum SettingsCellType : int32_t {
    SettingsCellCleared = 0,
    SettingsCellSwitchOrSlider = 1,
    SettingsCellSlider2 = 2,
    SettingsCellSlider3 = 3,
    SettingsCellSwitch = 4,
    SettingsCellTitle = 5,
    SettingsCellSubtitle = 6,
};

// The one cell of every settings row and of the profile screens, from the interface
// file "SettingsTableViewCell": a title, a right-hand value, a switch, a slider with
// its caption and value, a push button, a label drawn as a button and a spinner. A
// kind operation shows the controls of one kind and lays them out for the screen's
// width; the controls report to the weak delegate. Main thread only.
class SettingsTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "SettingsTableViewCell";
    // The heights a settings title is measured with: bold 16 points, 18 a line.
    static constexpr double kTitleFontSize = 16;
    static constexpr double kLineHeight = 18;
    static constexpr double kMeasureHeight = 960;

    SettingsTableViewCell();
    // The interface file's factory (a later registration replaces it).
    static void registerNib();
    // A cell dequeued from the table by its identifier, else one from the file.
    static std::shared_ptr<SettingsTableViewCell> dequeue(kit::ui::TableView& table);
    // The lines a title needs in the bold 16-point font within the width: the height
    // divided by 16, at least 1.
    static int getLineCount(const std::string& title, double width);

    std::shared_ptr<kit::ui::Label> labelTitle;
    std::shared_ptr<kit::ui::Label> labelButtonStyle;
    std::shared_ptr<kit::ui::Label> labelRight;
    std::shared_ptr<kit::ui::Label> labelSlider;
    std::shared_ptr<kit::ui::Label> labelSliderInfo;
    std::shared_ptr<kit::ui::Switch> switchEnable;
    std::shared_ptr<LogarithmicSlider> sliderVolume;
    std::shared_ptr<kit::ui::Button> buttonAction;
    std::shared_ptr<kit::ui::ActivityIndicatorView> activityView;
    std::weak_ptr<SettingsCellDelegate> delegate;

    float arraySliderValue = 0;
    int32_t cellType = SettingsCellCleared;
    std::optional<std::vector<double>> arraySlider;

    // Recorded at set-up; never changed afterwards.
    kit::Rect frmButtonAction, frmLabelRight, frmLabelSliderInfo, frmLabelTitle, frmSwitch, frmVolumeSlider;

    void prepareForReuse() override;
    void layoutSubviews() override;

    void clearText();
    void setSlider(bool slider);
    void setSlider2();
    void setSlider3();
    void setSwitch();
    void setCellType1();
    void setCellTypeSubtitle(double height);
    void setButton(bool button);
    void setButtonStyle();
    void showActivity(bool show);
    void hideExtraControls(bool hide);
    void setPositionSlider();

    void setSliderArray(const std::optional<std::vector<double>>& values);
    void setSliderMin(float minimum, float maximum, float current);
    void setSliderMin(float minimum, float maximum, float current, bool logarithmic);
    float sliderArrayValue() const { return arraySliderValue; }

    void adjustTitle(double height);
    double adjustLabelRight(double height);
    double adjustSwitch(double height);
    double adjustButton(double height);
    void adjustActivityView(double height);
    void adjustSliderInfo();

    // The controls' actions.
    void switchToggle();
    void sliderMove();
    void onSliderDoneMoving();
    void onButtonAction();

private:
    void commonSetup();
    bool hasAccessory() const;
    void showOnly(std::initializer_list<kit::ui::View*> shown);
    void styleSliderInfo();
    static void centreVertically(kit::ui::View& view, double height);
};

}  // namespace tovik
