/*
 * Declares a screen that is its own table's data source and delegate and also the delegate of the
 * report form it opens, so all their callbacks arrive at one object. The row list is the shared
 * state: it is filled once the view loads and then read by the table callbacks and by the layout.
 * The views are created in loadView, so the accessors return null pointers before that.
 */
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/settings/ReportViewController.h"
#include "ui/settings/SettingsEntries.h"

namespace tovik {

// The support rows of the about screen.
enum AboutRowType : int32_t {
    // The value is stored with the row as its type and switched on when the row is tapped. It
    // matches the row's position at present, but nothing looks rows up that way.
    AboutRowHelp = 0,
    AboutRowReport = 1,
    AboutRowThirdParty = 2,
    AboutRowAdvanced = 3,
};

// The product name with its version, the legal notice, the logo and the trademark
// footer over the four support rows: online help, the problem report, the notices
// and the advanced network settings. A three-finger press of 2 s opens the debug log
// viewer. The page is laid out again on every appearance. Main thread only.
class AboutViewController : public kit::ui::ViewController,
                            public kit::ui::TableViewDataSource,
                            public kit::ui::TableViewDelegate,
                            public ReportViewDelegate {
public:
    // Passed to Tovik::setVisibleScreen each time the screen has appeared.
    static constexpr int kVisibleScreenCode = 1;
    // Serves both as the height reported for a row and as the factor for the table's frame in
    // adjustSizes, 4 * 44 = 176, so the two change together.
    static constexpr double kRowHeight = 44;
    static constexpr double kSideMargin = 16;
    static constexpr double kLongPressSeconds = 2;
    static constexpr size_t kLongPressTouches = 3;

    AboutViewController();
    ~AboutViewController() override;

    std::vector<SettingsRowEntry> arraySupport() const;
    // These return references to the members themselves; copy the pointer to keep a view beyond
    // the life of the screen.
    const std::shared_ptr<kit::ui::TableView>& tableSupport() const { return tableSupport_; }
    const std::shared_ptr<kit::ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<kit::ui::Label>& labelVersion() const { return labelVersion_; }
    const std::shared_ptr<kit::ui::Label>& labelFooter() const { return labelFooter_; }

    void helpPressed();
    void reportPressed();
    void thirdPartyPressed();
    void advanced();
    void showDebugView();
    void onBackPressed();

    void reportViewController(ReportViewController& screen) override;

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 1.5; }
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<AboutViewController> self();
    // Must run before the first layout, because adjustSizes derives the table's height from the
    // number of rows.
    void setTableArray();
    void adjustSizes();
    void push(const std::shared_ptr<kit::ui::ViewController>& screen);

    std::shared_ptr<kit::ui::ScrollView> scrollView_;
    std::shared_ptr<kit::ui::ImageView> imageLogo_;
    std::shared_ptr<kit::ui::Label> labelVersion_;
    std::shared_ptr<kit::ui::Label> labelCopyright_;
    std::shared_ptr<kit::ui::Label> labelFooter_;
    std::shared_ptr<kit::ui::TableView> tableSupport_;
    std::shared_ptr<kit::ui::LongPressGestureRecognizer> longPressRecognizer_;
    // Guards arraySupport_ and nothing else. It is mutable so that the const arraySupport() can
    // lock it.
    mutable std::mutex supportMutex_;
    std::vector<SettingsRowEntry> arraySupport_;
    // Set by the first back press and never cleared, so one instance goes back only once.
    bool returningToDelegate_ = false;
};

}  // namespace tovik
