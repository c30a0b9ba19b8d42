/*
 * Drives a table view and its scroll view base through real layout passes and simulated touches,
 * then checks offsets, frames, cell counts and a log of delegate calls. Most tests build a window
 * with one table whose data source and delegate are the same object, change that object's rows or
 * flags, and have the table reload. Cells and frames catch up with such a change at layout, so a
 * layout pass usually stands between a change and its checks. Touches go through a router in
 * window coordinates; with the table at the window's top left and not scrolled, row r covers y
 * from 44 * r to 44 * r + 44.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/NibRegistry.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TouchRouter.h"
#include "kit/ui/Window.h"
#include "support/ManualClockTest.h"

namespace tovik::kit::ui {
namespace {

// The identifier "Row" has to match the one Rows asks for when it dequeues, or no cell would ever
// be found for reuse. The counter is held by reference and shared by the cells of one Rows, so
// that object must still exist whenever a cell is prepared for reuse.
class CountingCell : public TableViewCell {
public:
    explicit CountingCell(int& reuses) : TableViewCell(TableViewCellStyle::Default, "Row"), reuses_(reuses) {}
    void prepareForReuse() override { ++reuses_; }

private:
    int& reuses_;
};

// Sections of rows named "s.r"; rows can be deleted.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> titles;
    // Counts cells built from scratch; together with reuses it tells whether a scroll took cells
    // from the pool or made new ones.
    int made = 0;
    int reuses = 0;
    std::vector<std::string> log;
    // When set, a commit tells the table that a row went but leaves it in sections, so the two
    // disagree on the count.
    bool deleteKeepsCount = false;
    // The row whose cell carries an accessory view of its own.
    int64_t marked = -1;

    Rows(std::vector<int64_t> counts) {
        for (size_t s = 0; s < counts.size(); ++s) {
            sections.emplace_back();
            // Counts of {2, 1} give the texts "0.0", "0.1" and "1.0". The text is fixed here, so
            // after a delete it still tells which original row is shown.
            for (int64_t r = 0; r < counts[s]; ++r) sections.back().push_back(std::to_string(s) + "." + std::to_string(r));
        }
    }
    int64_t numberOfSectionsInTableView(TableView&) override { return static_cast<int64_t>(sections.size()); }
    int64_t numberOfRowsInSection(TableView&, int64_t s) override {
        return static_cast<int64_t>(sections[static_cast<size_t>(s)].size());
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (cell == nullptr) {
            ++made;
            cell = std::make_shared<CountingCell>(reuses);
        }
        // Text and accessory are both set on new and reused cells alike, because a reused cell
        // still carries what its last row gave it. Clearing the accessory with nullptr matters as
        // much as setting it.
        cell->textLabel->text = sections[static_cast<size_t>(p.section)][static_cast<size_t>(p.row)];
        cell->accessoryView = p.row == marked ? std::make_shared<View>() : nullptr;
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int64_t s) override {
        // Titles may be fewer than sections; a section past their end gets no title and so no
        // header.
        if (static_cast<size_t>(s) < titles.size()) return titles[static_cast<size_t>(s)];
        return std::nullopt;
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return titles; }
    // Row 0 of a section refuses editing, which gives the swipe and edit mode tests a row without
    // a delete button or editing control.
    bool canEditRowAtIndexPath(TableView&, IndexPath p) override { return p.row != 0; }
    // Logged once the delete is done, with the table's reload it makes.
    void commitEditingStyle(TableView& table, CellEditingStyle, IndexPath p) override {
        // The row leaves the data before the table is told, because the table compares its new
        // count with what the data source reports.
        if (!deleteKeepsCount)
            sections[static_cast<size_t>(p.section)].erase(sections[static_cast<size_t>(p.section)].begin() + p.row);
        table.deleteRowsAtIndexPaths({p});
        // Written after the table call, so anything the table reports during the delete would
        // stand before "commit" in the log.
        log.push_back("commit " + std::to_string(p.row));
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath p) override { log.push_back("select " + std::to_string(p.row)); }
    void willBeginEditingRowAtIndexPath(TableView&, IndexPath p) override {
        log.push_back("begin " + std::to_string(p.row));
    }
    void didEndEditingRowAtIndexPath(TableView&, IndexPath p) override { log.push_back("end " + std::to_string(p.row)); }
    // The offsets the drags ended at.
    std::vector<double> draggedTo;
    // Records the offset at the moment of the call, which shows whether the table was already back
    // within its rows when the delegate heard of the release.
    void scrollViewDidEndDragging(ScrollView& table, bool) override { draggedTo.push_back(table.contentOffset().y); }
    // The row kept in place while editing.
    int64_t unindented = -1;
    // With -1 no row matches, so every row may indent by default.
    bool shouldIndentWhileEditingRowAtIndexPath(TableView&, IndexPath p) override { return p.row != unindented; }
};

// A window with a table of 320 x 440 at its top left: ten rows of 44 show at once.
struct Stage {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TableView> table = std::make_shared<TableView>();
    std::shared_ptr<Rows> rows;
    TouchRouter finger;

    explicit Stage(std::vector<int64_t> counts) : rows(std::make_shared<Rows>(std::move(counts))) {
        window->makeKeyAndVisible();
        table->setFrame({0, 0, 320, 440});
        table->dataSource = rows;
        table->setDelegate(rows);
        window->addSubview(table);
        // The first layout makes the cells, so a test starts with the table filled and the made
        // counter already at the number of rows shown.
        window->layoutIfNeeded();
    }
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        // Asks only for rows reported as visible, since a row off screen has no cell and would
        // give a null pointer.
        for (const auto& path : table->indexPathsForVisibleRows())
            texts.push_back(table->cellForRowAtIndexPath(path)->textLabel->text);
        return texts;
    }
    void scrollTo(double y) {
        table->setContentOffset({0, y});
        // Setting the offset alone is not enough for the checks: cells are handed out and taken
        // back in the layout pass.
        window->layoutIfNeeded();
    }
};

class TableViewTest : public test::ManualClockTest {};

TEST_F(TableViewTest, OnlyVisibleRowsHaveCellsAndCellsAreReused) {
    Stage s({100});
    // 100 rows of 44 make 4400 of content, while 440 / 44 = 10 cells cover the view.
    EXPECT_EQ(s.table->contentSize.height, 100 * 44);
    EXPECT_EQ(s.table->visibleCells().size(), 10u);
    EXPECT_EQ(s.rows->made, 10);
    s.scrollTo(22);  // half of row 0 to half of row 10
    EXPECT_EQ(s.table->visibleCells().size(), 11u);
    // Eleven rows now show in part and the pool is still empty, so one more cell has to be made.
    EXPECT_EQ(s.rows->made, 11);
    s.scrollTo(44 * 50);
    EXPECT_EQ(s.shownTexts().front(), "0.50");
    EXPECT_EQ(s.shownTexts().back(), "0.59");
    // The jump to 2200 shows rows 50 to 59, none of them shown before. Their ten cells come from
    // the eleven that row 0 to row 10 gave back, so made stays at 11 and reuses goes from 0 to 10.
    EXPECT_EQ(s.rows->made, 11);
    EXPECT_EQ(s.rows->reuses, 10);
    EXPECT_EQ(s.table->cellForRowAtIndexPath({0, 0}), nullptr);
    // Cells sit where their rows are, in the table's content.
    EXPECT_EQ(s.table->cellForRowAtIndexPath({0, 50})->frame(), (Rect{0, 44 * 50, 320, 44}));
    EXPECT_EQ(s.table->indexPathForCell(*s.table->cellForRowAtIndexPath({0, 51})), (IndexPath{0, 51}));
}

TEST_F(TableViewTest, RowsStartBelowTheHeaderThatShowsAtTheNextLayout) {
    Stage s({3});
    const auto header = std::make_shared<View>();
    header->setFrame({0, 0, 320, 44});
    s.table->tableHeaderView = header;
    s.table->reloadData();
    s.window->layoutIfNeeded();
    EXPECT_EQ(s.table->cellForRowAtIndexPath({0, 0})->frame().y(), 44);
    // Taken out without a reload, as a screen makes room for a prompt above the table
    // and moves the table down: no band is left where the header was.
    s.table->tableHeaderView = nullptr;
    // Only the frame changes here and no reload follows, so the layout itself must notice that the
    // header is gone and move the rows up.
    s.table->setFrame({0, 70, 320, 370});
    s.window->layoutIfNeeded();
    EXPECT_EQ(s.table->cellForRowAtIndexPath({0, 0})->frame().y(), 0);
    EXPECT_EQ(s.table->contentSize.height, 3 * 44);
    EXPECT_EQ(header->superview(), nullptr);
    // Put back taller: the rows move down below it.
    header->setFrame({0, 0, 320, 60});
    s.table->tableHeaderView = header;
    s.table->setNeedsLayout();
    s.window->layoutIfNeeded();
    EXPECT_EQ(s.table->cellForRowAtIndexPath({0, 0})->frame().y(), 60);
    // Row 0 now covers y from 60 to 104, so a point at 70 falls in it; with the old positions lost
    // or kept the answer would differ.
    EXPECT_EQ(s.table->indexPathForRowAtPoint({5, 70}), (IndexPath{0, 0}));
}

class Heights : public Rows {
public:
    using Rows::Rows;
    // Only section 1 has heights of its own: 10, 20 and 30. No value means that the table's
    // rowHeight applies.
    std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath p) override {
        if (p.section == 1) return 10.0 * (p.row + 1);
        return std::nullopt;
    }
};

TEST_F(TableViewTest, SectionsHeadersAndHeights) {
    auto window = std::make_shared<Window>();
    auto table = std::make_shared<TableView>();
    auto rows = std::make_shared<Heights>(std::vector<int64_t>{2, 3, 1});
    rows->titles = {"A", "B"};
    table->setFrame({0, 0, 320, 440});
    table->rowHeight = 50;
    table->dataSource = rows;
    table->setDelegate(rows);
    window->addSubview(table);
    window->layoutIfNeeded();
    // Section 0: header 22, rows of 50; section 1: header 22, rows of 10, 20, 30;
    // section 2: no title, no header.
    EXPECT_EQ(table->rectForHeaderInSection(0), (Rect{0, 0, 320, 22}));
    // The header's 22 plus one row of 50 gives 72. Section 0 ends at 22 + 2 * 50 = 122, where the
    // next header starts.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (Rect{0, 72, 320, 50}));
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 122, 320, 22}));
    // Section 1 has rows from 122 + 22 = 144, with heights 10 and 20 before this one: 144 + 30 =
    // 174. It ends at 204, where section 2 starts straight away with its row.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 2}), (Rect{0, 174, 320, 30}));
    EXPECT_EQ(table->rectForHeaderInSection(2).height(), 0);
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}), (Rect{0, 204, 320, 50}));
    // A row past the end of its section gives an empty rectangle.
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 1}), Rect{});
    EXPECT_EQ(table->contentSize.height, 254);
    auto header = std::dynamic_pointer_cast<Label>(table->headerViewForSection(1));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text, "B");
    EXPECT_EQ(header->frame(), (Rect{TableViewCell::kMargin, 122, 320 - 2 * TableViewCell::kMargin, 22}))
        << "a section title starts at the cells' margin";
    // The first row of section 1 covers 144 to 154, while 130 lies in the header from 122 to 144
    // and so belongs to no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 150}), (IndexPath{1, 0}));
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 130}), std::nullopt);  // a header

    // Automatic heights: the cells' own.
    table->rowHeight = TableView::kAutomaticDimension;
    table->reloadData();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), TableView::kDefaultRowHeight);
}

TEST_F(TableViewTest, SectionIndexScrollsToItsSection) {
    Stage s({20, 20, 20});
    s.rows->titles = {"A", "B", "C"};
    s.table->reloadData();
    s.window->layoutIfNeeded();
    EXPECT_EQ(s.table->sectionIndexTitles(), (std::vector<std::string>{"A", "B", "C"}));
    s.table->tapSectionIndex(1);
    // One section is 22 + 20 * 44 = 902 high, so section 1 starts at 902. The content is 2706 high
    // and can scroll to 2266, so the end of the content does not cut this offset short.
    EXPECT_EQ(s.table->contentOffset().y, 22 + 20 * 44);
    // An index past the titles leaves the offset where it was.
    s.table->tapSectionIndex(9);
    EXPECT_EQ(s.table->contentOffset().y, 22 + 20 * 44);
}

TEST_F(TableViewTest, SwipeDeleteAndTapsInOrder) {
    Stage s({5});
    // A sideways swipe on row 2 shows its delete button; a tap elsewhere hides it.
    s.finger.down({250, 2 * 44 + 20});
    s.finger.move({180, 2 * 44 + 22});
    s.finger.up({180, 2 * 44 + 22});
    auto cell = s.table->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    s.finger.down({100, 10});
    s.finger.up({100, 10});
    EXPECT_FALSE(cell->showingDeleteConfirmation());
    // The tap that hid the button landed on row 0, yet no "select 0" is logged: that tap is used
    // up by closing the swipe.
    EXPECT_EQ(s.rows->log, (std::vector<std::string>{"begin 2", "end 2"}));
    s.rows->log.clear();

    // Again, and the button commits the delete.
    s.finger.down({250, 2 * 44 + 20});
    s.finger.move({180, 2 * 44 + 20});
    s.finger.up({180, 2 * 44 + 20});
    // The button needs its place at the row's right edge before the tap at x = 300 can hit it.
    s.window->layoutIfNeeded();
    s.finger.down({320 - 20, 2 * 44 + 20});
    s.finger.up({320 - 20, 2 * 44 + 20});
    s.window->layoutIfNeeded();
    // "0.3" has moved up into row 2, so the deleted row was the swiped one and the later rows kept
    // their texts.
    EXPECT_EQ(s.shownTexts(), (std::vector<std::string>{"0.0", "0.1", "0.3", "0.4"}));

    // The first row may not be edited; a tap selects.
    s.finger.down({250, 20});
    s.finger.move({180, 20});
    s.finger.up({180, 20});
    EXPECT_FALSE(s.table->cellForRowAtIndexPath({0, 0})->showingDeleteConfirmation());
    s.finger.down({100, 44 + 20});
    s.finger.up({100, 44 + 20});
    // A drag is no tap.
    s.finger.down({100, 100});
    s.finger.move({100, 160});
    s.finger.up({100, 160});
    // The swipe ends after the delete it committed.
    EXPECT_EQ(s.rows->log, (std::vector<std::string>{"begin 2", "commit 2", "end 2", "select 1"}));
    EXPECT_EQ(s.table->indexPathForSelectedRow(), (IndexPath{0, 1}));
}

TEST_F(TableViewTest, ASwipeEndsOnceWhenItsButtonGoesAnotherWay) {
    // The lambdas capture nothing and so convert to plain function pointers; the table reaches
    // them as their argument.
    struct Case {
        const char* name;
        void (*end)(TableView&);
    };
    const Case cases[] = {
        {"reload", [](TableView& t) { t.reloadData(); }},
        {"edit mode", [](TableView& t) { t.setEditing(true, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s({5});
        s.finger.down({250, 3 * 44 + 20});
        s.finger.move({180, 3 * 44 + 20});
        s.finger.up({180, 3 * 44 + 20});
        c.end(*s.table);
        // The button is gone: a second reload tells nobody.
        s.table->reloadData();
        // The end is reported by the first action alone. A second "end 3" would mean the table
        // still held on to the swiped row after its button had gone.
        EXPECT_EQ(s.rows->log, (std::vector<std::string>{"begin 3", "end 3"}));
    }
}

TEST_F(TableViewTest, ADeleteOutOfStepWithTheDataSourceReloads) {
    Stage s({5});
    s.rows->deleteKeepsCount = true;
    // The commit is called directly, without a swipe. The table is told to drop one row of five
    // while the data source still reports five, so it has to take the data source's count. All
    // five rows fit in the view, hence five texts.
    s.rows->commitEditingStyle(*s.table, CellEditingStyle::Delete, {0, 3});
    s.window->layoutIfNeeded();
    EXPECT_EQ(s.table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(s.shownTexts().size(), 5u);
}

TEST_F(TableViewTest, PullToRefresh) {
    Stage s({30});
    s.table->refreshControl = std::make_shared<RefreshControl>();
    int pulls = 0;
    s.table->refreshControl->addTarget([&] { ++pulls; }, ControlEvent::ValueChanged);
    s.finger.down({100, 50});
    // A pull of 50 stays short of the refresh distance: nothing fires and the table returns to its
    // top.
    s.finger.move({100, 100});
    s.finger.up({100, 100});  // not far enough
    EXPECT_EQ(pulls, 0);
    EXPECT_EQ(s.table->contentOffset().y, 0);
    s.finger.down({100, 50});
    // The pull goes 20 past the distance. It fires once, and the control stays refreshing because
    // nothing here ends it.
    s.finger.move({100, 50 + TableView::kPullToRefreshDistance + 20});
    s.finger.up({100, 50 + TableView::kPullToRefreshDistance + 20});
    EXPECT_EQ(pulls, 1);
    EXPECT_TRUE(s.table->refreshControl->isRefreshing());
    EXPECT_EQ(s.table->contentOffset().y, 0);
}

// A cell from an interface file: its awake step runs once, at loading.
class FileCell : public TableViewCell {
public:
    // These counters belong to one cell, unlike the shared one in CountingCell, so the test can
    // check how often a single cell was awakened and reused.
    int awakes = 0;
    int reuses = 0;
    void awakeFromNib() override { ++awakes; }
    void prepareForReuse() override { ++reuses; }
};

class FileRows : public TableViewDataSource {
public:
    int64_t numberOfRowsInSection(TableView&, int64_t) override { return 40; }
    // Needs no fallback for an empty pool: with the nib registered under this identifier, the
    // table loads a cell when none is free.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath) override {
        return table.dequeueReusableCellWithIdentifier("FileCell");
    }
};

TEST_F(TableViewTest, CellsFromInterfaceFilesAwakeOnceAndAreReused) {
    NibRegistry::registerNib("FileCell", [] { return std::make_shared<FileCell>(); });
    EXPECT_EQ(NibRegistry::loadNibNamed("NoSuchFile"), nullptr);
    // The nib exists but yields a FileCell, so asking for a Label gives null rather than a pointer
    // of the wrong type.
    EXPECT_EQ(NibRegistry::load<Label>("FileCell"), nullptr);  // another kind
    auto table = std::make_shared<TableView>();
    table->setFrame({0, 0, 320, 440});
    auto rows = std::make_shared<FileRows>();
    table->dataSource = rows;
    table->registerNib("FileCell", "FileCell");
    table->layoutIfNeeded();
    // 440 is exactly one view height: rows 0 to 9 leave and rows 10 to 19 come in, so all ten
    // cells are used again once. A freshly loaded cell would show 0 reuses, and one awakened again
    // at reuse would show 2 awakes.
    table->setContentOffset({0, 440});
    table->layoutIfNeeded();
    auto cells = table->visibleCells();
    ASSERT_EQ(cells.size(), 10u);
    for (const auto& cell : cells) {
        auto file = std::dynamic_pointer_cast<FileCell>(cell);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->awakes, 1);
        EXPECT_EQ(file->reuses, 1);
        EXPECT_EQ(file->reuseIdentifier(), "FileCell");
    }
}

class Zoomer : public ScrollViewDelegate {
public:
    // The same view is given out at each call, so the test can read the scale the scroll view has
    // put on it.
    std::shared_ptr<View> content = std::make_shared<View>();
    std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) override { return content; }
};

TEST_F(TableViewTest, ScrollViewsPageZoomAndScrollForScreenReaders) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto pages = std::make_shared<ScrollView>();
    pages->setFrame({0, 0, 300, 400});
    // Pages are as high as the frame, 400, so 1200 of content rests at 0, 400 or 800.
    pages->contentSize = {300, 1200};
    pages->pagingEnabled = true;
    window->addSubview(pages);
    TouchRouter finger;
    finger.down({100, 300});
    finger.move({100, 50});  // 250 up: past half a page
    EXPECT_TRUE(pages->isDragging());
    finger.up({100, 50});
    EXPECT_FALSE(pages->isDragging());
    // The drag covers 250 of a page of 400; being past 200, it goes on to the next page instead of
    // falling back to 0.
    EXPECT_EQ(pages->contentOffset().y, 400);
    EXPECT_TRUE(pages->accessibilityScroll(ScrollView::ScrollDirection::Down));
    EXPECT_EQ(pages->contentOffset().y, 800);
    // 800 is the last page, so the scroll is refused and the offset stays, as the step up to 400
    // then shows.
    EXPECT_FALSE(pages->accessibilityScroll(ScrollView::ScrollDirection::Down));
    EXPECT_TRUE(pages->accessibilityScroll(ScrollView::ScrollDirection::Up));
    EXPECT_EQ(pages->contentOffset().y, 400);

    auto zoomer = std::make_shared<Zoomer>();
    auto photo = std::make_shared<ScrollView>();
    photo->delegate = zoomer;
    photo->minimumZoomScale = 1;
    photo->maximumZoomScale = 3;
    photo->contentSize = {100, 100};
    struct Case {
        double asked, expected;
    };
    // The scale is kept within 1 to 3, so 5 becomes 3 and 0.2 becomes 1. NaN compares false with
    // both limits and would pass through std::clamp unchanged, so it needs handling of its own to
    // end at 1.
    for (const Case& c : {Case{2, 2}, Case{5, 3}, Case{0.2, 1}, Case{std::nan(""), 1}}) {
        photo->setZoomScale(c.asked);
        EXPECT_EQ(photo->zoomScale(), c.expected) << c.asked;
        EXPECT_EQ(zoomer->content->transform, AffineTransform::scale(c.expected, c.expected)) << c.asked;
        // The size follows from the unscaled 100, not from the last result: going from 2 to 3
        // gives 300, not 200 * 3 = 600.
        EXPECT_EQ(photo->contentSize, (Size{100 * c.expected, 100 * c.expected})) << c.asked;
    }
}

TEST_F(TableViewTest, ADragPastEitherEndComesBackAndTellsWhereTheRowsRest) {
    struct Case {
        const char* name;
        double startAt;
        // Finger travel: a positive value moves the finger down, which lowers the offset. Within
        // the rows, 1000 - (-120) = 1120; past the end, 3960 + 120 = 4080 has to come back to
        // 3960.
        double move;
        double rest;
    };
    // 100 rows of 44 in 440: the last offset is 3960.
    const Case cases[] = {
        {"past the top", 0, 120, 0},
        {"past the end", 3960, -120, 3960},
        {"within the rows", 1000, -120, 1120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s({100});
        s.scrollTo(c.startAt);
        s.finger.down({100, 200});
        s.finger.move({100, 200 + c.move / 2});
        s.finger.move({100, 200 + c.move});
        s.finger.up({100, 200 + c.move});
        EXPECT_EQ(s.table->contentOffset().y, c.rest);
        // Exactly one report for each drag, and it holds the resting offset rather than the
        // overshoot, such as 0 and not -120.
        EXPECT_EQ(s.rows->draggedTo, std::vector<double>{c.rest});
    }
}

TEST_F(TableViewTest, ADragWhoseRowIsReloadedAwayUnderTheFingerStillEnds) {
    Stage s({100});
    // A pull down from row 4, whose row goes in a reload while the finger is down.
    s.finger.down({100, 4 * 44 + 20});
    s.finger.move({100, 4 * 44 + 120});
    // Three rows are left, so the row under the finger no longer exists and the content, 132 high,
    // is shorter than the view.
    s.rows->sections[0].resize(3);
    s.table->reloadData();
    s.window->layoutIfNeeded();
    // The touch goes on after the view it began on may have left the table. The drag must not
    // depend on that cell, or the release would never reach the table and it would stay dragging.
    s.finger.move({100, 4 * 44 + 140});
    s.finger.up({100, 4 * 44 + 140});
    EXPECT_FALSE(s.table->isDragging());
    EXPECT_EQ(s.table->contentOffset().y, 0) << "the rows came back to the top";
    EXPECT_EQ(s.rows->draggedTo, std::vector<double>{0});
}

TEST_F(TableViewTest, AReloadOfFewerRowsDoesNotRestPastTheirEnd) {
    struct Case {
        const char* name;
        size_t rows;
        double offset;
    };
    // From the end of 100 rows of 44 in 440 (3960).
    const Case cases[] = {
        {"fewer than fill the table", 5, 0},
        {"more than fill it", 50, 50 * 44 - 440},
        {"more rows", 120, 3960},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s({100});
        s.scrollTo(3960);
        // Shrinking keeps the first texts; growing to 120 fills the added rows with "new".
        s.rows->sections[0].resize(c.rows, "new");
        s.table->reloadData();
        s.window->layoutIfNeeded();
        EXPECT_EQ(s.table->contentOffset().y, c.offset);
        EXPECT_FALSE(s.shownTexts().empty());
    }
}

TEST_F(TableViewTest, AReloadLaysOutTheCellsItGivesOutAgain) {
    Stage s({3});
    // Gives the rows whose accessory view really sits in their cell. A cell with more subviews
    // than its content view and current accessory still holds an old one, and is listed as -row -
    // 100: row 2 gives -102, which cannot be mistaken for a row.
    auto shownAccessories = [&] {
        std::vector<int64_t> rows;
        for (const auto& path : s.table->indexPathsForVisibleRows()) {
            const auto& cell = s.table->cellForRowAtIndexPath(path);
            if (cell->accessoryView && cell->accessoryView->superview() == cell) rows.push_back(path.row);
            if (cell->subviews().size() > (cell->accessoryView ? 2u : 1u)) rows.push_back(-path.row - 100);
        }
        return rows;
    };
    s.rows->marked = 0;
    s.table->reloadData();
    s.window->layoutIfNeeded();
    EXPECT_EQ(shownAccessories(), std::vector<int64_t>{0});
    // Another row marked: the mark moves with the row, not with the cell.
    s.rows->marked = 2;
    s.table->reloadData();
    s.window->layoutIfNeeded();
    EXPECT_EQ(shownAccessories(), std::vector<int64_t>{2});
}

TEST_F(TableViewTest, EditingIndentsTheRowsTheDelegateLetsMoveAndALaterReloadFollowsIt) {
    // Row 0 cannot be edited, so it shows no editing control; the others show one.
    Stage stage({3});
    stage.rows->unindented = 0;
    const auto contentX = [&](int64_t row) {
        // Frames move only at layout, so this runs before each reading and the callers need no
        // layout of their own.
        stage.window->layoutIfNeeded();
        return stage.table->cellForRowAtIndexPath({0, row})->contentView->frame().x();
    };
    EXPECT_EQ(contentX(1), 0) << "not while the table is not editing";
    stage.table->setEditing(true, false);
    EXPECT_EQ(contentX(0), 0);
    EXPECT_EQ(contentX(1), TableViewCell::kEditingIndent);
    EXPECT_EQ(contentX(2), TableViewCell::kEditingIndent);
    const auto width = stage.table->cellForRowAtIndexPath({0, 1})->contentView->frame().width();
    // The content gives up as much width as it is moved, so its right edge stays at 320.
    EXPECT_EQ(width, 320 - TableViewCell::kEditingIndent);
    // A row with the editing control makes room for it even when the delegate would
    // keep it in place.
    stage.rows->unindented = 2;
    stage.table->reloadData();
    EXPECT_EQ(contentX(2), TableViewCell::kEditingIndent);
    // Row 0 is let move now.
    EXPECT_EQ(contentX(0), TableViewCell::kEditingIndent);
    stage.table->setEditing(false, false);
    EXPECT_EQ(contentX(1), 0);
}

// A form of one row, whose cell of its own holds a field; like a form that checks a
// field when it is left, it redraws the row when the field's editing ends.
class FieldRow : public TableViewDataSource, public TextFieldDelegate {
public:
    // One cell serves for good and is never dequeued, so a reload gets back the very cell that is
    // still in the table.
    std::shared_ptr<TableViewCell> cell = std::make_shared<TableViewCell>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>();
    // Weak, so the form does not keep the table alive; the callback does nothing once the table is
    // gone.
    std::weak_ptr<TableView> table;
    int ended = 0;

    FieldRow() { cell->contentView->addSubview(field); }
    int64_t numberOfRowsInSection(TableView&, int64_t) override { return 1; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath) override { return cell; }
    void didEndEditing(TextField&) override {
        ++ended;
        // If a reload took the focus from the field, this would start a second reload inside the
        // first. The focus test checks through ended that it is not reached.
        if (auto shown = table.lock()) shown->reloadRowsAtIndexPaths({{0, 0}});
    }
};

TEST_F(TableViewTest, AReloadedRowWhoseCellComesBackKeepsItsFieldsFocus) {
    Stage s({});
    auto form = std::make_shared<FieldRow>();
    form->table = s.table;
    form->field->setFrame({0, 0, 200, 30});
    form->field->delegate = form;
    // The form replaces the stage's empty data source, while the stage's Rows stays the table's
    // delegate.
    s.table->dataSource = form;
    s.table->reloadData();
    s.window->layoutIfNeeded();
    ASSERT_TRUE(form->field->becomeFirstResponder());
    // To keep the focus, the table must see that the data source returned the same cell and leave
    // it in place; taking it out and putting it back would end the editing.
    s.table->reloadRowsAtIndexPaths({{0, 0}});
    EXPECT_TRUE(form->field->isFirstResponder());
    EXPECT_EQ(form->ended, 0) << "editing ended in the middle of the reload";
    EXPECT_EQ(s.table->cellForRowAtIndexPath({0, 0}), form->cell);
    EXPECT_EQ(form->cell->superview().get(), s.table.get());
}

TEST(TableViewCellTest, AReplacedOrClearedAccessoryViewLeavesTheCell) {
    auto made = std::make_shared<TableViewCell>();
    // The cell stands alone here, without a table or window, so the test calls layoutSubviews
    // itself after each change of the accessory.
    TableViewCell& cell = *made;
    cell.setFrame({0, 0, 320, 44});
    auto first = std::make_shared<View>();
    first->setFrame({0, 0, 15, 15});
    cell.accessoryView = first;
    cell.layoutSubviews();
    EXPECT_EQ(first->superview().get(), &cell);
    auto second = std::make_shared<View>();
    second->setFrame({0, 0, 11, 15});
    cell.accessoryView = second;
    cell.layoutSubviews();
    // The first view is no longer named by accessoryView when this layout runs, so the cell must
    // still know which view it had added in order to remove it.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview().get(), &cell);
    cell.accessoryView = nullptr;
    cell.layoutSubviews();
    EXPECT_EQ(second->superview(), nullptr);
}

}  // namespace
}  // namespace tovik::kit::ui
