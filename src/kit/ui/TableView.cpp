/*
 * Lays out rows of varying height in one scrolling column and keeps cells only for those in view.
 * rebuild() asks the data source and delegate for counts, heights and titles and stores the
 * positions in sections_; layoutSubviews() compares these with the visible bounds, pools the cells
 * that left and asks for those that came in. Geometry queries and hit testing read sections_, so
 * they describe the last rebuild, not the data source's present state. Touches become a scroll, a
 * tap or a sideways swipe, and the swipe shares its delete confirmation with the editing control.
 */
#include "kit/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "kit/log/Log.h"
#include "kit/ui/NibRegistry.h"

namespace tovik::kit::ui {

namespace {

// A section title's label within its header or footer: its text starts at the
// cells' margin, as the rows' content does.
Rect titleFrame(Rect rect) {
    const double inset = TableViewCell::kMargin;
    return {rect.x() + inset, rect.y(), std::max(0.0, rect.width() - 2 * inset), rect.height()};
}

}  // namespace

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& tableDelegate) {
    tableDelegate_ = tableDelegate;
    delegate = tableDelegate;
}

void TableView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    factories_[reuseIdentifier] = std::move(factory);
}

void TableView::registerNib(const std::string& nibName, const std::string& reuseIdentifier) {
    registerCell(reuseIdentifier, [nibName, reuseIdentifier] {
        auto cell = NibRegistry::load<TableViewCell>(nibName);
        // Stamped on the loaded cell because enqueue() pools only cells that have an identifier;
        // without it the nib would be loaded again for each row.
        if (cell != nullptr) cell->setReuseIdentifier(reuseIdentifier);
        return cell;
    });
}

// Prefers a pooled cell, made ready by prepareForReuse(), and otherwise runs the registered
// factory. With an empty pool and no factory the result is nullptr, so the caller must be ready to
// make a cell itself.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier) {
    auto& pool = pool_[reuseIdentifier];
    if (!pool.empty()) {
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = factories_.find(reuseIdentifier);
    return factory != factories_.end() && factory->second ? factory->second() : nullptr;
}

// Clears the state the table puts on a cell, so that it does not turn up on another row. A cell
// with an empty identifier leaves the table without entering the pool.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->hideDeleteConfirmation();
    cell->selected = false;
    cell->highlighted = false;
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleAll() {
    auto cells = std::move(visible_);
    // A moved-from map has unspecified contents, so it is emptied explicitly.
    visible_.clear();
    // Last row first: the pool gives out its last cell first and the rows are asked
    // for from the top, so that a reload of the same rows gives each its own cell
    // back, and a control under the finger stays on its row.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) enqueue(it->second);
}

// The delegate's height replaces rowHeight, and either may be kAutomaticDimension, which has the
// row's cell filled and measured. A negative or non-finite result becomes 0, which keeps the
// running positions in rebuild() from going backwards.
double TableView::heightOfRow(IndexPath indexPath) {
    double height = rowHeight;
    if (auto listener = tableDelegate()) {
        if (auto given = listener->heightForRowAtIndexPath(*this, indexPath)) height = *given;
    }
    if (height == kAutomaticDimension) {
        auto source = dataSource.lock();
        // This cell serves the measuring only. It goes to the pool straight after, where the next
        // row or the layout can take it up again.
        auto cell = source ? source->cellForRowAtIndexPath(*this, indexPath) : nullptr;
        height = kDefaultRowHeight;
        if (cell != nullptr) {
            cell->setFrame({0, 0, bounds().width(), kDefaultRowHeight});
            height = cell->fittingHeight();
            enqueue(cell);
        }
    }
    return std::isfinite(height) ? std::max(0.0, height) : 0.0;
}

// The delegate's view comes before the data source's title, which is asked for only when there is
// no view and is shown in a label. The result may be nullptr; height and titled are set in either
// case.
std::shared_ptr<View> TableView::makeHeader(int64_t section, bool footer, double& height, bool& titled) {
    auto source = dataSource.lock();
    auto listener = tableDelegate();
    std::shared_ptr<View> view;
    if (listener) view = footer ? listener->viewForFooterInSection(*this, section) : listener->viewForHeaderInSection(*this, section);
    std::optional<std::string> title;
    if (view == nullptr && source)
        title = footer ? source->titleForFooterInSection(*this, section) : source->titleForHeaderInSection(*this, section);
    titled = view == nullptr && title;
    if (titled) {
        auto label = std::make_shared<Label>();
        label->text = *title;
        label->font = Font::boldSystemFont(style_ == TableViewStyle::Grouped ? 15 : 17);
        view = label;
    }
    double standard = style_ == TableViewStyle::Grouped ? kGroupedHeaderHeight : kPlainHeaderHeight;
    // A title takes the standard height, though a header takes sectionHeaderHeight when that is
    // not negative: at 30 a titled header is 30 high, while a titled footer keeps the standard. A
    // custom view brings the height of its own frame.
    height = view == nullptr ? 0 : (title ? (footer || sectionHeaderHeight < 0 ? standard : sectionHeaderHeight)
                                          : view->frame().height());
    std::optional<double> given;
    if (listener) given = footer ? listener->heightForFooterInSection(*this, section)
                                 : listener->heightForHeaderInSection(*this, section);
    // A height from the delegate overrides the others and counts even without a view, leaving a
    // blank gap of that size.
    if (given) height = std::max(0.0, *given);
    return view;
}

// Measures the whole table from the top down and replaces sections_. It leaves visible_ alone: the
// caller decides about the cells, and the layout requested at the end matches them to the new
// positions.
void TableView::rebuild() {
    for (const auto& section : sections_) {
        if (section.header) section.header->removeFromSuperview();
        if (section.footer) section.footer->removeFromSuperview();
    }
    sections_.clear();
    indexTitles_.clear();
    auto source = dataSource.lock();
    // Remembered so that layoutSubviews() can tell when the table header's height has changed
    // since.
    builtHeaderHeight_ = headerHeight();
    // y is the running total. With a table header of 50, a section header of 22 and rows of 44 and
    // 60, the row tops are 72 and 116 and the section's footer starts at 176.
    double y = builtHeaderHeight_;
    int64_t count = source ? std::max<int64_t>(0, source->numberOfSectionsInTableView(*this)) : 0;
    for (int64_t s = 0; s < count; ++s) {
        Section section;
        section.top = y;
        section.header = makeHeader(s, false, section.headerHeight, section.titledHeader);
        y += section.headerHeight;
        int64_t rows = std::max<int64_t>(0, source->numberOfRowsInSection(*this, s));
        for (int64_t r = 0; r < rows; ++r) {
            double h = heightOfRow({s, r});
            section.rowTops.push_back(y);
            section.rowHeights.push_back(h);
            y += h;
        }
        section.footer = makeHeader(s, true, section.footerHeight, section.titledFooter);
        y += section.footerHeight;
        sections_.push_back(std::move(section));
    }
    if (tableFooterView) y += tableFooterView->frame().height();
    const double before = contentSize.height;
    contentSize = {bounds().width(), y};
    // Shorter content does not leave the table resting past its end (blank where
    // rows were), unless a finger holds it there.
    const Point offset = contentOffset();
    if (y < before && !isTracking() && offset.y > maximumContentOffset().y)
        setContentOffset({offset.x, maximumContentOffset().y});
    if (source) indexTitles_ = source->sectionIndexTitlesForTableView(*this);
    loaded_ = true;
    setNeedsLayout();
}

void TableView::reloadData() {
    // Pooled before the rows are asked for, so that automatic measuring and the next layout can
    // reuse these cells.
    recycleAll();
    // The cells dropped their confirmations in enqueue() and visible_ is now empty, so what this
    // call still does is end an open swipe and tell the delegate.
    hideDeleteConfirmation();
    rebuild();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    // The rows' cells wait aside while the rows are asked for again: a cell handed back
    // for its row stays in place, and a field of it keeps the focus (taken out of the
    // window, it would lose it, and its form would hear that editing ended in the
    // middle of the reload); only the cells not handed back leave.
    std::vector<std::shared_ptr<TableViewCell>> reloaded;
    for (const auto& path : indexPaths) {
        auto found = visible_.find(path);
        // A row out of view has no cell to hold back; rebuild() still takes in its new height.
        if (found == visible_.end()) continue;
        reloaded.push_back(found->second);
        visible_.erase(found);
    }
    rebuild();
    // Done at once, because the loop below needs visible_ filled again to see which cells were
    // handed back.
    layoutIfNeeded();
    for (const auto& cell : reloaded) {
        const bool handedBack =
            std::any_of(visible_.begin(), visible_.end(), [&cell](const auto& shown) { return shown.second == cell; });
        if (!handedBack) enqueue(cell);
    }
}

// The cells in view stay in visible_, so the next layout moves them to their new frames instead of
// asking for others.
void TableView::remeasureRows() { rebuild(); }

// Compares the data source's counts with the old ones plus the change, then reloads either way; a
// mismatch only adds an error to the log. Deleting 2 rows from a section of 5 expects 3. The check
// has to come before the reload, which replaces the old counts.
void TableView::updateRows(const std::vector<IndexPath>& indexPaths, int sign) {
    std::map<int64_t, int64_t> change;
    for (const auto& path : indexPaths) change[path.section] += sign;
    auto source = dataSource.lock();
    bool consistent = source != nullptr && source->numberOfSectionsInTableView(*this) == numberOfSections();
    for (int64_t s = 0; consistent && s < numberOfSections(); ++s) {
        consistent = source->numberOfRowsInSection(*this, s) == numberOfRowsInSection(s) + change[s];
    }
    if (!consistent) TLOG_ERROR("[UI] Table rows changed out of step with the data source; reloading");
    // The selected path may name another row after the change, so the selection is dropped.
    selected_.reset();
    reloadData();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths) { updateRows(indexPaths, 1); }
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths) { updateRows(indexPaths, -1); }

// An unknown section has 0 rows, which lets rectForRowAtIndexPath() refuse a bad section and a row
// past the end with one test.
int64_t TableView::numberOfRowsInSection(int64_t section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int64_t>(sections_[static_cast<size_t>(section)].rowTops.size());
}

Rect TableView::rectForRowAtIndexPath(IndexPath indexPath) const {
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(indexPath.section)) return {};
    const Section& s = sections_[static_cast<size_t>(indexPath.section)];
    auto r = static_cast<size_t>(indexPath.row);
    return {0, s.rowTops[r], bounds().width(), s.rowHeights[r]};
}

const Color& TableView::defaultSeparatorColor() {
    static const Color color = Color::rgb255(200, 199, 204);
    return color;
}

// Gives lines for the rows in view only, in content coordinates. A plain table has inset lines
// between rows; a grouped section adds full-width ones above its first row and below its last.
std::vector<Rect> TableView::separatorFrames(double thickness) const {
    std::vector<Rect> lines;
    if (separatorStyle == TableViewCellSeparatorStyle::None) return lines;
    double left = separatorInset.left, right = separatorInset.right;
    // On whole pixels (rows may start at fractions of one), so that a line stays sharp.
    auto snapped = [thickness](double y) { return thickness > 0 ? std::round(y / thickness) * thickness : y; };
    for (const auto& [path, cell] : visible_) {
        Rect row = rectForRowAtIndexPath(path);
        double top = snapped(row.y());
        // At a thickness of 0.5 a row ending at 100.3 snaps to 100.5, so its line starts at 100.
        double bottom = snapped(row.y() + row.height()) - thickness;
        bool last = path.row + 1 >= numberOfRowsInSection(path.section);
        if (style_ == TableViewStyle::Grouped && path.row == 0) lines.push_back({row.x(), top, row.width(), thickness});
        if (!last) {
            lines.push_back({row.x() + left, bottom, std::max(0.0, row.width() - left - right), thickness});
        } else if (style_ == TableViewStyle::Grouped) {
            lines.push_back({row.x(), bottom, row.width(), thickness});
        }
    }
    return lines;
}

Rect TableView::rectForHeaderInSection(int64_t section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = sections_[static_cast<size_t>(section)];
    return {0, s.top, bounds().width(), s.headerHeight};
}

// Looks at y alone. Each row owns its top edge but not its bottom one, so where two rows meet at
// 116 the lower one is hit. A point on a header or footer, or a row of no height, gives nothing.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
    for (int64_t s = 0; s < numberOfSections(); ++s) {
        for (int64_t r = 0; r < numberOfRowsInSection(s); ++r) {
            Rect rect = rectForRowAtIndexPath({s, r});
            if (point.y >= rect.y() && point.y < rect.y() + rect.height()) return IndexPath{s, r};
        }
    }
    return std::nullopt;
}

// Gives nullptr for a row out of view and does not ask the data source for its cell.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath indexPath) const {
    auto found = visible_.find(indexPath);
    return found == visible_.end() ? nullptr : found->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [path, shown] : visible_) {
        if (shown.get() == &cell) return path;
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [path, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible_) paths.push_back(path);
    return paths;
}

std::shared_ptr<View> TableView::headerViewForSection(int64_t section) const {
    return section >= 0 && section < numberOfSections() ? sections_[static_cast<size_t>(section)].header : nullptr;
}

// Takes the earlier view out unless it is still the wanted one or has moved to another parent
// since. The weak reference does not keep a replaced view alive.
void TableView::replaceShown(std::weak_ptr<View>& shown, const std::shared_ptr<View>& wanted) {
    const auto previous = shown.lock();
    if (previous && previous != wanted && previous->superview().get() == this) previous->removeFromSuperview();
    shown = wanted;
}

double TableView::headerHeight() const { return tableHeaderView ? tableHeaderView->frame().height() : 0; }

// Matches the subviews to the visible bounds. Cells that left are pooled before new ones are asked
// for, so a row coming in at one end can take the cell of a row that went out at the other.
void TableView::layoutSubviews() {
    // A header put in, taken out or resized since the rows were placed moves them, as
    // a reload would: the rows start right below the header that shows.
    if (!loaded_ || headerHeight() != builtHeaderHeight_) rebuild();
    Rect b = bounds();
    auto source = dataSource.lock();
    std::map<IndexPath, Rect> wanted;
    for (int64_t s = 0; s < numberOfSections(); ++s) {
        for (int64_t r = 0; r < numberOfRowsInSection(s); ++r) {
            Rect rect = rectForRowAtIndexPath({s, r});
            // Touching an edge is not enough: with bounds from 0 to 480, a row that starts at 480
            // gets no cell. Nor does a row of zero height.
            if (rect.y() < b.y() + b.height() && rect.y() + rect.height() > b.y() && rect.height() > 0)
                wanted[{s, r}] = rect;
        }
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first) == 0) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [path, rect] : wanted) {
        auto found = visible_.find(path);
        if (found != visible_.end()) {
            found->second->setFrame(rect);
            // A row that became the last one, or stopped being it, may indent otherwise.
            const bool indented = found->second->shouldIndentWhileEditing;
            applyEditing(*found->second, path);
            if (found->second->shouldIndentWhileEditing != indented) found->second->setNeedsLayout();
            continue;
        }
        auto cell = source ? source->cellForRowAtIndexPath(*this, path) : nullptr;
        if (cell == nullptr) {
            TLOG_ERROR("[UI] The data source gave no cell for row {} of section {}", path.row, path.section);
            // The row stays out of visible_, so the next layout asks for its cell again.
            continue;
        }
        cell->setFrame(rect);
        // A cell given out again holds new content: it lays itself out afresh even
        // when its size stays.
        cell->setNeedsLayout();
        applyEditing(*cell, path);
        // Selection belongs to the path, not the cell, so a row that scrolls out and back shows it
        // again.
        cell->selected = selected_ == path;
        // Index 0 puts cells at the back, beneath headers, footers and the section index.
        insertSubview(cell, 0);
        // Entered before the delegate is told, so that cellForRowAtIndexPath() already finds the
        // cell from within willDisplayCell().
        visible_[path] = cell;
        if (auto listener = tableDelegate()) listener->willDisplayCell(*this, *cell, path);
    }
    for (int64_t s = 0; s < numberOfSections(); ++s) {
        const Section& section = sections_[static_cast<size_t>(s)];
        if (section.header) {
            const Rect header = rectForHeaderInSection(s);
            section.header->setFrame(section.titledHeader ? titleFrame(header) : header);
            if (section.header->superview().get() != this) addSubview(section.header);
        }
        if (section.footer) {
            // The footer starts where the last row ends, or right below the header when the
            // section has no rows.
            double end = section.rowTops.empty() ? section.top + section.headerHeight
                                                 : section.rowTops.back() + section.rowHeights.back();
            const Rect footer{0, end, b.width(), section.footerHeight};
            section.footer->setFrame(section.titledFooter ? titleFrame(footer) : footer);
            if (section.footer->superview().get() != this) addSubview(section.footer);
        }
    }
    replaceShown(shownHeader_, tableHeaderView);
    replaceShown(shownFooter_, tableFooterView);
    if (tableHeaderView) {
        tableHeaderView->setFrame({0, 0, b.width(), tableHeaderView->frame().height()});
        if (tableHeaderView->superview().get() != this) addSubview(tableHeaderView);
    }
    if (tableFooterView) {
        double h = tableFooterView->frame().height();
        tableFooterView->setFrame({0, contentSize.height - h, b.width(), h});
        if (tableFooterView->superview().get() != this) addSubview(tableFooterView);
    }
    if (refreshControl) {
        // Lies above the content at a negative y, so it comes into sight only when the table is
        // pulled down past its top.
        refreshControl->setFrame({0, -kPullToRefreshDistance, b.width(), kPullToRefreshDistance});
        if (refreshControl->superview().get() != this) addSubview(refreshControl);
    }
    placeSectionIndex(b);
}

// Holds the index at the right edge of the visible part. As a subview of the scrolling content it
// would move away with the rows, so its frame is worked out from the bounds at each layout.
// Without titles the view is dropped.
void TableView::placeSectionIndex(Rect shown) {
    if (indexTitles_.empty()) {
        if (indexView_) indexView_->removeFromSuperview();
        indexView_.reset();
        return;
    }
    if (!indexView_) {
        indexView_ = std::make_shared<SectionIndexView>();
        // Weak, because the table owns the index view and the handler must not own the table in
        // turn.
        std::weak_ptr<TableView> weakSelf = std::static_pointer_cast<TableView>(shared_from_this());
        indexView_->onPick = [weakSelf](size_t index) {
            if (auto table = weakSelf.lock()) table->tapSectionIndex(index);
        };
    }
    indexView_->titles = indexTitles_;
    const double width = SectionIndexView::widthFor(indexTitles_);
    indexView_->setFrame({shown.x() + shown.width() - width, shown.y(), width, shown.height()});
    if (indexView_->superview().get() != this) addSubview(indexView_);
    bringSubviewToFront(indexView_);
}

void TableView::tapSectionIndex(size_t index) {
    auto source = dataSource.lock();
    if (source == nullptr || index >= indexTitles_.size()) return;
    // The data source maps the title to a section, since titles and sections need not match one to
    // one. A section out of range leaves the table where it is.
    int64_t section = source->sectionForSectionIndexTitle(*this, indexTitles_[index], static_cast<int64_t>(index));
    if (section < 0 || section >= numberOfSections()) return;
    setContentOffset(clamped({contentOffset().x, rectForHeaderInSection(section).y()}));
}

void TableView::scrollToRowAtIndexPath(IndexPath indexPath, ScrollPosition position, bool) {
    Rect rect = rectForRowAtIndexPath(indexPath);
    // A path that names no row gives an empty rectangle at the origin, which stops here. Row {0,
    // 0} is let through, as its own rectangle may look the same.
    if (rect.height() == 0 && rect.y() == 0 && indexPath != IndexPath{0, 0}) return;
    double h = bounds().height(), y = contentOffset().y;
    switch (position) {
        case ScrollPosition::Top: y = rect.y(); break;
        // A row at 1000, 44 high, in a table 480 high goes to 1000 - 218 = 782.
        case ScrollPosition::Middle: y = rect.y() - (h - rect.height()) / 2; break;
        case ScrollPosition::Bottom: y = rect.y() + rect.height() - h; break;
        case ScrollPosition::None:
            // Moves no further than needed: at offset 0 and height 480, a row from 460 to 504
            // scrolls to 24, and a row in full view does not scroll.
            if (rect.y() < y) y = rect.y();
            else if (rect.y() + rect.height() > y + h) y = rect.y() + rect.height() - h;
            break;
    }
    setContentOffset(clamped({contentOffset().x, y}));
}

// The old row is deselected first, so one row at most is selected; nullopt or a row past the
// section's end leaves none. The delegate is not told here: for a tap, tappedWithoutDragging()
// does that.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, ScrollPosition position) {
    if (selected_) deselectRowAtIndexPath(*selected_, animated);
    if (!indexPath || indexPath->row >= numberOfRowsInSection(indexPath->section)) return;
    selected_ = indexPath;
    if (auto cell = cellForRowAtIndexPath(*indexPath)) cell->selected = true;
    if (position != ScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath indexPath, bool) {
    if (selected_ != indexPath) return;
    selected_.reset();
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->selected = false;
}

// Updates the cells in view only; the others go through applyEditing() when the layout brings them
// in.
void TableView::setEditing(bool editing, bool) {
    editing_ = editing;
    hideDeleteConfirmation();
    for (const auto& [path, cell] : visible_) {
        applyEditing(*cell, path);
        cell->setNeedsLayout();
    }
}

// Runs for new cells and again at each layout, so a reused cell loses a delete control it should
// not show, and the handler holds the path the cell stands for now.
void TableView::applyEditing(TableViewCell& cell, IndexPath path) {
    cell.editing = editing_;
    const auto listener = tableDelegate();
    cell.shouldIndentWhileEditing = !listener || listener->shouldIndentWhileEditingRowAtIndexPath(*this, path);
    if (!editing_ || !deletes(path)) {
        cell.hideEditingControl();
        return;
    }
    std::weak_ptr<TableView> weakSelf = std::static_pointer_cast<TableView>(shared_from_this());
    cell.showEditingControl([weakSelf, path] {
        if (auto table = weakSelf.lock()) table->askToDelete(path, false);
    });
}

void TableView::hideDeleteConfirmation() {
    for (const auto& [path, cell] : visible_) cell->hideDeleteConfirmation();
    endSwipe();
}

void TableView::endSwipe() {
    if (!swipedRow_) return;
    const IndexPath row = *swipedRow_;
    // Cleared before the delegate is called, so that a reload from within that call does not end
    // the same swipe twice.
    swipedRow_.reset();
    if (auto listener = tableDelegate()) listener->didEndEditingRowAtIndexPath(*this, row);
}

void TableView::touchesBegan(const std::vector<Touch>& touches) {
    sideways_ = false;
    swipeShown_ = false;
    if (!touches.empty()) swipeStart_ = touches.front().location;
    ScrollView::touchesBegan(touches);
}

void TableView::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    double dx = touches.front().location.x - swipeStart_.x, dy = touches.front().location.y - swipeStart_.y;
    // Sideways is a swipe on the row: neither a scroll nor a tap. One that begins on
    // a control in the row is the control's.
    if (!isDragging() && !pressIsOnContent() && std::abs(dx) > std::abs(dy)) {
        if (std::abs(dx) > kDragDistance) sideways_ = true;
        // Only a leftward stroke asks for the confirmation. The flag is set when one came up, so a
        // refused attempt is tried again at the next move and a successful one is not repeated.
        if (!swipeShown_ && dx < -kSwipeDistance) swipeShown_ = swipe();
        return;
    }
    ScrollView::touchesMoved(touches);
}

void TableView::touchesEnded(const std::vector<Touch>& touches) {
    if (sideways_) {
        // Ends as a cancel, so that the base class does not take the release of a swipe for a tap
        // on the row.
        ScrollView::touchesCancelled(touches);
        return;
    }
    ScrollView::touchesEnded(touches);
}

// Both sides are asked afresh at each call. The data source must allow editing; the delegate may
// then choose a style other than Delete, and without a delegate an editable row can be deleted.
bool TableView::deletes(IndexPath path) {
    auto source = dataSource.lock();
    if (source == nullptr || !source->canEditRowAtIndexPath(*this, path)) return false;
    auto listener = tableDelegate();
    return !listener || listener->editingStyleForRowAtIndexPath(*this, path) == CellEditingStyle::Delete;
}

bool TableView::swipe() {
    // Converts from window coordinates, given as nullptr, to the table's own, in which the row
    // rectangles are kept.
    Point start = convertPointFromView(swipeStart_, nullptr);
    auto path = indexPathForRowAtPoint(start);
    return path && askToDelete(*path, true);
}

// Serves the swipe and the editing control alike; only a swipe sets swipedRow_ and brings the
// delegate's begin and end calls. True means that a confirmation came up, which needs a deletable
// row with a cell in view.
bool TableView::askToDelete(IndexPath path, bool swiped) {
    if (!deletes(path)) return false;
    auto cell = cellForRowAtIndexPath(path);
    if (cell == nullptr) return false;
    auto listener = tableDelegate();
    // Comes before swipedRow_ takes the new row, so a swipe still open on another row gets its own
    // end call first.
    hideDeleteConfirmation();
    std::weak_ptr<TableView> weakSelf = std::static_pointer_cast<TableView>(shared_from_this());
    IndexPath row = path;
    cell->showDeleteConfirmation([weakSelf, row] {
        auto table = weakSelf.lock();
        if (table == nullptr) return;
        // The swipe ends after the delete, also when the delete reloads the table.
        const bool swiped = table->swipedRow_.has_value();
        // With this cleared, a reload during the commit finds no open swipe in endSwipe(), and the
        // end call below is the only one.
        table->swipedRow_.reset();
        for (const auto& [path, shown] : table->visible_) shown->hideDeleteConfirmation();
        if (auto source = table->dataSource.lock()) source->commitEditingStyle(*table, CellEditingStyle::Delete, row);
        auto listener = table->tableDelegate();
        if (swiped && listener) listener->didEndEditingRowAtIndexPath(*table, row);
    });
    cell->layoutIfNeeded();
    if (!swiped) return true;
    swipedRow_ = row;
    if (listener) listener->willBeginEditingRowAtIndexPath(*this, row);
    return true;
}

// Settles a tap in a fixed order: an open delete confirmation uses it up, then a detail button may
// take it, and only then is the row selected.
void TableView::tappedWithoutDragging(const Touch& touch) {
    bool confirming = std::any_of(visible_.begin(), visible_.end(),
                                  [](const auto& entry) { return entry.second->showingDeleteConfirmation(); });
    if (confirming) {
        hideDeleteConfirmation();
        return;
    }
    auto path = indexPathForRowAtPoint(locationOfTouch(touch));
    if (!path) return;
    auto listener = tableDelegate();
    auto cell = cellForRowAtIndexPath(*path);
    const bool detail = cell && (cell->accessoryType == TableViewCellAccessoryType::DetailDisclosureButton ||
                                  cell->accessoryType == TableViewCellAccessoryType::DetailButton);
    const Rect slot = cell ? cell->accessoryTypeFrame() : Rect();
    // The button's area reaches from the left edge of its slot to the end of the cell. Without a
    // delegate such a tap falls through to the selection.
    if (detail && listener && slot.width() > 0 && cell->locationOfTouch(touch).x >= slot.x()) {
        listener->accessoryButtonTappedForRowWithIndexPath(*this, *path);
        return;
    }
    if (!allowsSelection || (editing_ && !allowsSelectionDuringEditing)) return;
    // The delegate may answer with another row or with none; from here on its answer counts, not
    // the tapped path.
    std::optional<IndexPath> chosen = listener ? listener->willSelectRowAtIndexPath(*this, *path) : path;
    if (!chosen) return;
    // A tap on the row already selected skips the deselect call but still sends
    // didSelectRowAtIndexPath().
    if (selected_ && *selected_ != *chosen) {
        IndexPath previous = *selected_;
        deselectRowAtIndexPath(previous, false);
        if (listener) listener->didDeselectRowAtIndexPath(*this, previous);
    }
    selectRowAtIndexPath(chosen, false, ScrollPosition::None);
    if (listener) listener->didSelectRowAtIndexPath(*this, *chosen);
}

// Judged when the finger lets go, so pulling down and back up again does not refresh. With a
// minimum offset of 0 and a distance of, say, 60, letting go at -61 refreshes and at -60 does not.
void TableView::didEndDragging() {
    if (refreshControl && contentOffset().y < minimumContentOffset().y - kPullToRefreshDistance)
        refreshControl->pulled();
}

}  // namespace tovik::kit::ui
