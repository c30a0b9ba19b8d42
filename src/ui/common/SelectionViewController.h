#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/common/UIScrollViewEx.h"

namespace tovik {

class SelectionViewController;

// One row of the multiple-choice mode: its title and whether it is ticked.
class SelectionEntry {
public:
    static std::shared_ptr<SelectionEntry> initWithName(std::string name) {
        auto entry = std::make_shared<SelectionEntry>();
        entry->name = std::move(name);
        return entry;
    }
    std::string name;
    bool selected = false;
};

// Hears the selection list's one answer: the chosen row, the screen's selection in
// multiple-choice mode (the caller reads the ticks), or kCancelled. It takes the
// screen away itself.
class SelectionViewDelegate {
public:
    static constexpr int kCancelled = -2;
    virtual ~SelectionViewDelegate() = default;
    virtual void selectionViewController(SelectionViewController& controller, int statusSelection) = 0;
};

// The root view of the interface file "SelectionViewController": a scroll view
// holding the information label and the table. Waking it wakes the scroll view, as
// every view of a file wakes (the scroll view then follows the root's height).
class SelectionViewLayout : public kit::ui::View {
public:
    void awakeFromNib() override {
        if (scrollView != nullptr) scrollView->awakeFromNib();
    }
    std::shared_ptr<UIScrollViewEx> scrollView;
    std::shared_ptr<kit::ui::Label> labelInformation;
    std::shared_ptr<kit::ui::TableView> tableStatus;
};

// The one pick-from-a-list screen: an optional information text over rows with a
// title, an optional detail and an optional icon, in single choice (a tap answers
// 0.3 s later), multiple choice (taps tick, done answers) or no selection. The
// caller sets it up and pushes it; the answer goes to the delegate at most once,
// and the delegate pops it (a plain back pops it without an answer). Main thread only.
class SelectionViewController : public kit::ui::ViewController,
                                public kit::ui::TableViewDataSource,
                                public kit::ui::TableViewDelegate {
public:
    static constexpr int kVisibleScreenCode = 31;
    static constexpr double kAnswerDelaySeconds = 0.3;
    static constexpr double kRowPadding = 24;
    static constexpr double kMultipleChoiceRowHeight = 44;
    static constexpr const char* kCellIdentifier = "CellStatus";

    SelectionViewController() = default;
    static std::shared_ptr<SelectionViewController> init() { return std::make_shared<SelectionViewController>(); }
    static std::shared_ptr<SelectionViewController> initWithInformation(std::optional<std::string> information);
    ~SelectionViewController() override;

    // The caller's settings.
    std::vector<std::string> arraySelections;
    std::vector<std::shared_ptr<SelectionEntry>> arrayResults;
    std::optional<std::vector<std::string>> arrayDetailText;
    // Theme image names, or (with imageArrayReal) ready images.
    std::vector<std::string> arrayImages;
    std::vector<std::shared_ptr<const kit::Image>> arrayRealImages;
    bool imageArrayReal = false;
    int selection = -1;
    bool multiSelect = false;
    bool noSelection = false;
    int maxSelections = -1;
    bool forceDone = false;
    bool showCancel = false;
    std::optional<std::string> information;
    // The caller's tags, read back by the delegate.
    int selectionViewType = 0;
    kit::ui::IndexPath identifier;
    std::string key;
    std::weak_ptr<SelectionViewDelegate> delegate;

    // The screen's own state.
    bool returningToDelegate() const { return returningToDelegate_; }
    double textWidth() const { return textWidth_; }
    int pageNumber() const { return pageNumber_; }
    const std::shared_ptr<SelectionViewLayout>& layout() const { return layout_; }

    void returnToDelegate();
    void donePressed();
    void cancelPressed();
    void onBackPressed();
    // Page-wise scrolling for the screen reader; always true.
    bool accessibilityScroll(int direction);

    // Row heights by the rules of the list (also for rows not on screen).
    double heightOfRow(int64_t row) const;
    // The whole-number height of a text in the system font of the size within the
    // width (and at most 960 high), as the list measures its rows.
    static double textHeight(const std::string& text, double fontSize, double width);

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 0.1; }
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;

    // The interface file of the screen, and the parts it builds.
    static void registerNib();
    static std::shared_ptr<SelectionViewLayout> makeLayout();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void answer(int value);
    void adjustSizes();
    void reloadAndAdjust();
    void toggle(size_t row);
    std::string titleOfRow(int64_t row) const;
    std::optional<std::string> detailOfRow(int64_t row) const;
    std::shared_ptr<const kit::Image> iconOfRow(int64_t row) const;
    // The row's icon at the first row's icon's width, so that the titles start at one x.
    std::shared_ptr<const kit::Image> iconOfRowAtTheMenusWidth(int64_t row) const;

    std::shared_ptr<SelectionViewLayout> layout_;
    bool returningToDelegate_ = false;
    double textWidth_ = 0;
    int pageNumber_ = 0;
};

}  // namespace tovik
