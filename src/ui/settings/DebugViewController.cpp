/*
 * Shows log lines as they arrive in a coloured table, or the log's full text in a text view at the
 * same place. Lines reach the screen while it is registered with LocalLog, so appearing,
 * disappearing, pausing and switching to raw mode all work by adding or removing the listener.
 * onLogMessage appends to arrayLog_, and the table reads its rows back through the data source
 * methods. logMutex_ guards arrayLog_ and is not held across a reload. Segments, masks and level
 * colours are matched by position and must keep one order.
 */
#include "ui/settings/DebugViewController.h"

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/LocalLog.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/graphics/Screen.h"
#include "kit/log/LogLevel.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"

namespace tovik {

namespace {

struct LevelColour {
    const char* prefix;
    kit::Color colour;
};

// The level colours, errors first: the rows' backgrounds and the segments' tints.
const std::vector<LevelColour>& levelColours() {
    // Position matters as well as prefix: entry 1, "[W]", also tints the second segment, Warn.
    // Moving a level here alone would put its colour on the wrong segment.
    static const std::vector<LevelColour> colours = {
        {"[E]", kit::Color::rgb255(255, 130, 115)}, {"[W]", kit::Color::rgb255(255, 255, 215)},
        {"[I]", kit::Color::rgb255(115, 130, 255)}, {"[D]", kit::Color::rgb255(255, 236, 139)},
        {"[V]", kit::Color::rgb255(215, 255, 230)},
    };
    return colours;
}

}  // namespace

DebugViewController::~DebugViewController() {
    if (tableLog_ == nullptr) return;
    tableLog_->dataSource.reset();
    tableLog_->setDelegate(nullptr);
}

// Needs a shared_ptr that owns the screen, as shared_from_this does, so it cannot be used from the
// constructor or the destructor.
std::shared_ptr<DebugViewController> DebugViewController::self() {
    return std::dynamic_pointer_cast<DebugViewController>(shared_from_this());
}

std::shared_ptr<LocalLogListener> DebugViewController::asListener() {
    return std::static_pointer_cast<LocalLogListener>(self());
}

const std::vector<int>& DebugViewController::segmentMasks() {
    // Each mask keeps the bits of the one before and adds the next level: 1, 1+2=3, 3+4=7, 7+8=15,
    // 15+16=31. Warn (3) thus covers errors and warnings.
    static const std::vector<int> masks = {1, 3, 7, 15, 31};
    return masks;
}

kit::Color DebugViewController::colorForLine(const std::string& line) {
    // rfind from position 0 can match at the very start and nowhere else, so "[I] got [E]" takes
    // the Info colour. A line without a known prefix, the empty one included, comes out white.
    for (const auto& level : levelColours())
        if (line.rfind(level.prefix, 0) == 0) return level.colour;
    return kit::Color::whiteColor();
}

// Hands out a copy made under the lock, so the caller can walk it while new lines arrive.
std::vector<std::string> DebugViewController::arrayLog() const {
    std::lock_guard lock(logMutex_);
    return arrayLog_;
}

std::shared_ptr<kit::ui::Button> DebugViewController::makeBarButton(const std::string& title,
                                                                  void (DebugViewController::*pressed)()) {
    auto button = std::make_shared<kit::ui::Button>();
    button->setTitle(title, kit::ui::ControlState::Normal);
    ThemeSettings::buttonThemeNormalSmall(*button);
    button->addTarget([this, pressed] { (this->*pressed)(); }, kit::ui::ControlEvent::TouchUpInside);
    return button;
}

void DebugViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    const kit::Rect bounds = kit::Screen::bounds();
    view_->setFrame(bounds);
    const double width = bounds.width();
    const double listHeight = bounds.height() - 2 * kBarHeight;
    segmentLogLevel_ = std::make_shared<kit::ui::SegmentedControl>(
        std::vector<std::string>{"Error", "Warn", "Info", "Debug", "Verbose"});
    segmentLogLevel_->setFrame({5, 7, width - 10, kBarHeight - 14});
    segmentLogLevel_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    segmentLogLevel_->addTarget([this] { segmentSelection(); }, kit::ui::ControlEvent::ValueChanged);
    tableLog_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Plain);
    tableLog_->setFrame({0, kBarHeight, width, listHeight});
    tableLog_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    textViewLog_ = std::make_shared<kit::ui::TextView>();
    // Same frame as the table: the hidden flags decide which of the two is seen, and they must be
    // switched together.
    textViewLog_->setFrame({0, kBarHeight, width, listHeight});
    textViewLog_->autoresizingMask = tableLog_->autoresizingMask;
    textViewLog_->editable = false;
    textViewLog_->font = kit::Font::systemFont(12);
    buttonClear_ = makeBarButton("Clear", &DebugViewController::buttonClearPressed);
    buttonPause_ = makeBarButton("Pause", &DebugViewController::buttonPausePressed);
    buttonRawLog_ = makeBarButton("Raw Log", &DebugViewController::buttonRawLogPressed);
    const double third = width / 3;
    const double barTop = bounds.height() - kBarHeight;
    int slot = 0;
    // The bar stays at the bottom of whatever height the stack gives the view.
    for (const auto& button : {buttonClear_, buttonPause_, buttonRawLog_}) {
        // At a width of 320 a third is about 106.7: the buttons start at 5, 111.7 and 218.3 and
        // are 96.7 wide, which leaves 10 between neighbours.
        button->setFrame({third * slot++ + 5, barTop + 5, third - 10, kBarHeight - 10});
        button->autoresizingMask = kit::ui::AutoresizingFlexibleTopMargin | kit::ui::AutoresizingFlexibleWidth |
                                   kit::ui::AutoresizingFlexibleLeftMargin | kit::ui::AutoresizingFlexibleRightMargin;
    }
    for (const std::shared_ptr<kit::ui::View>& shown :
         std::vector<std::shared_ptr<kit::ui::View>>{segmentLogLevel_, tableLog_, textViewLog_, buttonClear_,
                                                     buttonPause_, buttonRawLog_})
        view_->addSubview(shown);
}

void DebugViewController::viewDidLoad() {
    title = "Log";
    if (navigationItem()->title.empty()) navigationItem()->title = title;
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    textViewLog_->hidden = true;
    {
        std::lock_guard lock(logMutex_);
        arrayLog_.clear();
    }
    tableLog_->backgroundColor = kit::Color::clearColor();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    // The raw text lies on the view's background: in the theme's text colour, as the
    // theme pairs the two, so that it reads in a dark theme too.
    textViewLog_->textColor = ThemeSettings::getTextColor();
    navigationItem()->hidesBackButton = true;
    const std::weak_ptr<DebugViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    tableLog_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableLog_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    tableLog_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableLog_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    setSegmentColor();
}

void DebugViewController::viewDidAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    // Raw mode and a pause keep the live list away from new lines.
    if (!paused_ && !rawLog_) LocalLog::sharedInstance()->addListener(asListener());
    // The level mask belongs to the whole process and may have changed while the screen was away,
    // so the segment is matched to it on each appearance.
    setSegmentSelection();
}

// Lines logged while the screen is away do not enter the live list.
void DebugViewController::viewDidDisappear(bool) { LocalLog::sharedInstance()->removeListener(asListener()); }

void DebugViewController::onLogMessage(const std::string& line) {
    size_t count = 0;
    {
        std::lock_guard lock(logMutex_);
        // Dropping half at a time keeps the costly shift of the vector rare. At 2001 lines the
        // oldest 1000 go, 1001 stay and the new line makes 1002, so the next trim is about a
        // thousand lines away.
        if (arrayLog_.size() > kMaxLines) arrayLog_.erase(arrayLog_.begin(), arrayLog_.begin() + arrayLog_.size() / 2);
        arrayLog_.push_back(line);
        count = arrayLog_.size();
    }
    // The lock must be released by now: a reload can call numberOfRowsInSection, which takes the
    // same non-recursive mutex and would deadlock.
    tableLog_->reloadData();
    // The newest row is count - 1: with 21 lines the list scrolls to row 20, with 20 or fewer it
    // stays where it is.
    if (count > kFollowAfterLines)
        tableLog_->scrollToRowAtIndexPath({0, int64_t(count) - 1}, kit::ui::ScrollPosition::Top, false);
}

void DebugViewController::buttonClearPressed() {
    // The button has two roles: in raw mode it is titled Refresh and reads the log anew, in live
    // mode it empties the list.
    if (rawLog_) {
        textViewLog_->text = LocalLog::getLog();
        return;
    }
    {
        std::lock_guard lock(logMutex_);
        arrayLog_.clear();
    }
    tableLog_->reloadData();
}

void DebugViewController::buttonPausePressed() {
    if (paused_) {
        LocalLog::sharedInstance()->addListener(asListener());
        setSegmentSelection();
        buttonPause_->setTitle("Pause", kit::ui::ControlState::Normal);
        paused_ = false;
    } else {
        // Lines that arrive during a pause are not queued; after Resume the list goes on with the
        // next new line.
        LocalLog::sharedInstance()->removeListener(asListener());
        buttonPause_->setTitle("Resume", kit::ui::ControlState::Normal);
        paused_ = true;
    }
}

void DebugViewController::buttonRawLogPressed() {
    if (rawLog_) {
        buttonRawLog_->setTitle("Raw Log", kit::ui::ControlState::Normal);
        // A pause outlasts raw mode: while paused_ is set, the listener stays off here and is left
        // for Resume to add.
        if (!paused_) LocalLog::sharedInstance()->addListener(asListener());
        buttonClear_->setTitle("Clear", kit::ui::ControlState::Normal);
        tableLog_->hidden = false;
        textViewLog_->hidden = true;
        rawLog_ = false;
    } else {
        buttonRawLog_->setTitle("Live Log", kit::ui::ControlState::Normal);
        LocalLog::sharedInstance()->removeListener(asListener());
        tableLog_->hidden = true;
        textViewLog_->hidden = false;
        rawLog_ = true;
        // This is a snapshot that does not grow by itself, which is why the Clear button turns
        // into Refresh.
        textViewLog_->text = LocalLog::getLog();
        buttonClear_->setTitle("Refresh", kit::ui::ControlState::Normal);
    }
}

void DebugViewController::segmentSelection() {
    const int index = segmentLogLevel_->selectedSegmentIndex();
    // An index outside the masks, negative or too large, leaves the level alone. Index 2, Info,
    // sets mask 7.
    if (index >= 0 && size_t(index) < segmentMasks().size()) kit::log::setLogLevelMask(segmentMasks()[size_t(index)]);
    setSegmentColor();
}

// Builds the tints afresh from the current selection: the selected segment gets its own blue-grey
// in place of its level colour. Nothing updates them by itself, so this must run after each change
// of selection.
void DebugViewController::setSegmentColor() {
    const int selected = segmentLogLevel_->selectedSegmentIndex();
    std::vector<std::optional<kit::Color>> tints;
    for (int i = 0; i < segmentLogLevel_->numberOfSegments(); ++i) {
        if (i == selected) {
            tints.emplace_back(kit::Color::rgb255(127, 161, 183));
        } else if (size_t(i) < levelColours().size()) {
            tints.emplace_back(levelColours()[size_t(i)].colour);
        } else {
            tints.emplace_back(kit::Color::grayColor());
        }
    }
    segmentLogLevel_->segmentTintColors = std::move(tints);
}

void DebugViewController::setSegmentSelection() {
    // Looks for an exact match. A mask that is none of the five, say 5, moves no selection, and
    // the segment chosen before stays.
    const int level = kit::log::logLevelMask();
    for (size_t i = 0; i < segmentMasks().size(); ++i)
        if (segmentMasks()[i] == level) segmentLogLevel_->setSelectedSegmentIndex(int(i));
    setSegmentColor();
}

void DebugViewController::onBackPressed() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

int64_t DebugViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard lock(logMutex_);
    return int64_t(arrayLog_.size());
}

std::shared_ptr<kit::ui::TableViewCell> DebugViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                  kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (cell == nullptr)
        cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    std::lock_guard lock(logMutex_);
    // The list can shrink between the row count and this call, through a trim or a clear. A row
    // past the end then gets a cell without new text instead of a read outside the vector.
    if (indexPath.row >= 0 && indexPath.row < int64_t(arrayLog_.size())) {
        cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
        cell->textLabel->text = arrayLog_[size_t(indexPath.row)];
        cell->textLabel->font = kit::Font::systemFont(12);
        cell->textLabel->textColor = kit::Color::blackColor();
    }
    return cell;
}

void DebugViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                          kit::ui::IndexPath) {
    // Takes the level from the text that cellForRowAtIndexPath put into the cell, so it needs
    // neither the index nor the lock.
    cell.backgroundColor = colorForLine(cell.textLabel->text);
}

}  // namespace tovik
