#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/LocalLogListener.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Button.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

// The in-memory log on the device: a live list that follows the newest line, each
// row coloured by its level, or the raw text of the whole log; the live list can be
// paused and cleared (the log itself stays), and the five segments set the
// process-wide log level. Main thread only.
class DebugViewController : public kit::ui::ViewController,
                            public kit::ui::TableViewDataSource,
                            public kit::ui::TableViewDelegate,
                            public LocalLogListener {
public:
    static constexpr int kVisibleScreenCode = 18;
    // Past this many lines the oldest half goes before the next is added.
    static constexpr size_t kMaxLines = 2000;
    // Beyond this many lines the list scrolls to the newest.
    static constexpr size_t kFollowAfterLines = 20;
    static constexpr const char* kCellIdentifier = "LogCell";
    static constexpr double kBarHeight = 44;

    ~DebugViewController() override;

    // The level mask of each segment, errors first.
    static const std::vector<int>& segmentMasks();
    // A row's colour by the level prefix its line begins with.
    static kit::Color colorForLine(const std::string& line);

    std::vector<std::string> arrayLog() const;
    bool paused() const { return paused_; }
    bool rawLog() const { return rawLog_; }
    const std::shared_ptr<kit::ui::TableView>& tableLog() const { return tableLog_; }
    const std::shared_ptr<kit::ui::TextView>& textViewLog() const { return textViewLog_; }
    const std::shared_ptr<kit::ui::SegmentedControl>& segmentLogLevel() const { return segmentLogLevel_; }
    const std::shared_ptr<kit::ui::Button>& buttonClear() const { return buttonClear_; }
    const std::shared_ptr<kit::ui::Button>& buttonPause() const { return buttonPause_; }
    const std::shared_ptr<kit::ui::Button>& buttonRawLog() const { return buttonRawLog_; }

    void onLogMessage(const std::string& line) override;
    void buttonClearPressed();
    void buttonPausePressed();
    void buttonRawLogPressed();
    void segmentSelection();
    void onBackPressed();

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<DebugViewController> self();
    std::shared_ptr<LocalLogListener> asListener();
    void setSegmentColor();
    void setSegmentSelection();
    std::shared_ptr<kit::ui::Button> makeBarButton(const std::string& title, void (DebugViewController::*pressed)());

    std::shared_ptr<kit::ui::TableView> tableLog_;
    std::shared_ptr<kit::ui::TextView> textViewLog_;
    std::shared_ptr<kit::ui::SegmentedControl> segmentLogLevel_;
    std::shared_ptr<kit::ui::Button> buttonClear_;
    std::shared_ptr<kit::ui::Button> buttonPause_;
    std::shared_ptr<kit::ui::Button> buttonRawLog_;
    mutable std::mutex logMutex_;
    std::vector<std::string> arrayLog_;
    bool paused_ = false;
    bool rawLog_ = false;
};

}  // namespace tovik
