#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/IndexPath.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SectionIndexView.h"
#include "kit/ui/TableViewCell.h"

namespace tovik::kit::ui {

class TableView;

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class CellEditingStyle { None = 0, Delete = 1, Insert = 2 };
enum class ScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1 };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int64_t numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int64_t numberOfRowsInSection(TableView&, int64_t section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int64_t) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int64_t) { return std::nullopt; }
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
    virtual int64_t sectionForSectionIndexTitle(TableView&, const std::string&, int64_t index) { return index; }
    virtual bool canEditRowAtIndexPath(TableView&, IndexPath) { return false; }
    virtual void commitEditingStyle(TableView&, CellEditingStyle, IndexPath) {}
};

// Optional answers are "not given": the table's own value is used.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int64_t) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, int64_t) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int64_t) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int64_t) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    // The row to select instead, or nothing to refuse.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath indexPath) { return indexPath; }
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
    virtual CellEditingStyle editingStyleForRowAtIndexPath(TableView&, IndexPath) { return CellEditingStyle::Delete; }
    // Whether the row's content moves aside for the editing control while the table edits.
    virtual bool shouldIndentWhileEditingRowAtIndexPath(TableView&, IndexPath) { return true; }
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, IndexPath) {}
    // A swipe showed the row's delete button; it went again (tapped, a tap
    // elsewhere, a reload, edit mode), after the delete it committed if any.
    virtual void willBeginEditingRowAtIndexPath(TableView&, IndexPath) {}
    virtual void didEndEditingRowAtIndexPath(TableView&, IndexPath) {}
};

// Rows in sections with headers and footers, asked of the data source. Only the
// rows within the bounds have cells; a cell scrolled out goes to the pool of its
// reuse identifier, from which dequeueReusableCellWithIdentifier takes it again.
// A left swipe on a row that may be edited shows its delete button; its tap commits
// the delete. Main thread only.
class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    // A row height that asks each cell for its fitting height.
    static constexpr double kAutomaticDimension = -1;
    static constexpr double kPlainHeaderHeight = 22;
    static constexpr double kGroupedHeaderHeight = 38;
    static constexpr double kSwipeDistance = 30;
    static constexpr double kPullToRefreshDistance = 60;

    explicit TableView(TableViewStyle style = TableViewStyle::Plain) : style_(style) {}
    TableViewStyle style() const { return style_; }

    std::weak_ptr<TableViewDataSource> dataSource;
    void setDelegate(const std::shared_ptr<TableViewDelegate>& tableDelegate);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

    double rowHeight = kDefaultRowHeight;
    double sectionHeaderHeight = -1;  // below 0: by style and title
    std::shared_ptr<View> tableHeaderView;
    std::shared_ptr<View> tableFooterView;
    std::shared_ptr<RefreshControl> refreshControl;
    bool allowsSelection = true;
    bool allowsSelectionDuringEditing = false;
    // Lines a pixel thick over the cells, between the rows of a section (and, in the
    // grouped style, along its top and bottom at full width), in the colour (the
    // platform's grey when none is set), indented by the inset's left and right. Off
    // until a screen asks for them, so that tables made before draw as they did.
    TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::None;
    std::optional<Color> separatorColor;
    EdgeInsets separatorInset{0, TableViewCell::kMargin, 0, 0};
    static const Color& defaultSeparatorColor();
    // The lines of the rows that have cells, in content coordinates, on whole
    // multiples of the thickness (a pixel).
    std::vector<Rect> separatorFrames(double thickness) const;

    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;
    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    // Cells of the identifier from the interface file of that name (NibRegistry).
    void registerNib(const std::string& nibName, const std::string& reuseIdentifier);
    // A cell of that identifier from the pool, else a new one of the registered kind,
    // else nullptr.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier);

    // Asks the data source afresh for everything.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    // The rows' heights asked for again and the rows moved to them, their cells kept (as
    // an empty pair of updates does on the platform).
    void remeasureRows();
    // After the data source changed: counts that do not add up are logged and the
    // table reloads instead of showing rows that are not there.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths);

    int64_t numberOfSections() const { return static_cast<int64_t>(sections_.size()); }
    int64_t numberOfRowsInSection(int64_t section) const;
    Rect rectForRowAtIndexPath(IndexPath indexPath) const;
    Rect rectForHeaderInSection(int64_t section) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    // The visible cell of the row, else nullptr.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::shared_ptr<View> headerViewForSection(int64_t section) const;
    const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }
    // A tap on the section index.
    void tapSectionIndex(size_t index);
    // The index down the right edge, shown while the data source gives titles; else nullptr.
    const std::shared_ptr<SectionIndexView>& sectionIndexView() const { return indexView_; }

    void scrollToRowAtIndexPath(IndexPath indexPath, ScrollPosition position, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(IndexPath indexPath, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated);

    void layoutSubviews() override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

protected:
    void tappedWithoutDragging(const Touch& touch) override;
    void didEndDragging() override;

private:
    // The cell takes the table's editing state and the delegate's indent for its row.
    void applyEditing(TableViewCell& cell, IndexPath path);

    struct Section {
        double top = 0;
        double headerHeight = 0;
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        double footerHeight = 0;
        std::shared_ptr<View> header;
        std::shared_ptr<View> footer;
        // The header or footer is the table's own label of a section title.
        bool titledHeader = false;
        bool titledFooter = false;
    };
    void rebuild();
    double heightOfRow(IndexPath indexPath);
    std::shared_ptr<View> makeHeader(int64_t section, bool footer, double& height, bool& titled);
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void recycleAll();
    void updateRows(const std::vector<IndexPath>& indexPaths, int sign);
    bool swipe();
    // Whether the data source lets the row be deleted by the user.
    bool deletes(IndexPath path);
    // The row's Delete button shown, as a swipe (which the delegate hears of as the
    // row's editing) or the row's editing control asks; false when the row cannot be
    // deleted.
    bool askToDelete(IndexPath path, bool swiped);
    void hideDeleteConfirmation();
    // Tells the delegate that the swiped row's delete button went.
    void endSwipe();
    // The view wanted at the table's end in place of the one shown there last.
    void replaceShown(std::weak_ptr<View>& shown, const std::shared_ptr<View>& wanted);

    TableViewStyle style_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    std::vector<Section> sections_;
    std::vector<std::string> indexTitles_;
    std::shared_ptr<SectionIndexView> indexView_;
    // Keeps the index at the right edge of what shows, over the rows.
    void placeSectionIndex(Rect shown);
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    // The header and footer views laid out last: one replaced leaves the table
    // instead of staying over the rows.
    std::weak_ptr<View> shownHeader_;
    std::weak_ptr<View> shownFooter_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::map<std::string, CellFactory> factories_;
    std::optional<IndexPath> selected_;
    bool editing_ = false;
    bool loaded_ = false;
    // The height of the header the rows were placed below.
    double builtHeaderHeight_ = 0;
    double headerHeight() const;
    Point swipeStart_;
    bool sideways_ = false;
    bool swipeShown_ = false;
    std::optional<IndexPath> swipedRow_;
};

}  // namespace tovik::kit::ui
