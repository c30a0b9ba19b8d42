/*
 * Builds a recents row in code and keeps its right-hand parts, label ends and busy look in step.
 * Construction makes the views and their constraints; awakeFromNib then records the widths and
 * priorities that the show methods later restore, so it has to run before them. The show methods
 * flip hidden flags and widths, and most of them end in checkConstraintsPriority, which reads
 * those flags back to choose where the labels stop. A busy period is marked by the running timer,
 * which rewrites the detail line each second until showBusy(false) or refresh ends it. Taps go out
 * through a weakly held delegate.
 */
#include "ui/contacts/RecentsBaseTableViewCell.h"

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/runloop/RunLoop.h"
#include "ui/contacts/ContactTableViewCellBase.h"

namespace tovik {

namespace {

using kit::ui::LayoutAttribute;
using kit::ui::LayoutConstraint;

// The same gap parts a label from its neighbour and one right-hand part from the next, so a change
// here moves both.
constexpr double kGap = 4;
constexpr double kButtonHistorySize = 44;
constexpr double kButtonHistoryTrailing = 4;
constexpr double kImageMessageWidth = 46;
constexpr double kLevelMeterWidth = 30;
constexpr double kSideButtonWidth = 36;
constexpr double kCountWidth = 36;

// label.Right = neighbour.Left - gap, at the priority.
std::shared_ptr<LayoutConstraint> endsAt(const std::shared_ptr<kit::ui::View>& label,
                                         const std::shared_ptr<kit::ui::View>& neighbour, float priority) {
    return kit::ui::pin(label, LayoutAttribute::Right, neighbour, LayoutAttribute::Left, -kGap, priority);
}

// Takes pointers to the shared pointers so that the list copies no ownership. Each constraint must
// already exist, as it is used without a null check; build makes them all.
void setPriorities(std::initializer_list<const std::shared_ptr<LayoutConstraint>*> constraints, float priority) {
    for (const auto* constraint : constraints) (*constraint)->setPriority(priority);
}

kit::Color themed(std::optional<kit::Color> colour, kit::Color fallback) { return colour.value_or(fallback); }

kit::Color meterColour() { return themed(ThemeSettings::getTableCellLevelMeterColor(), kit::Color::blueColor()); }

}  // namespace

// Only the views and constraints are made here. The set-up that needs shared_from_this waits for
// awakeFromNib, since no shared_ptr owns the cell while its constructor runs.
RecentsBaseTableViewCell::RecentsBaseTableViewCell(std::string reuseIdentifier)
    : TableViewCell(kit::ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    build();
}

// The timer repeats and holds the cell only weakly, so a busy cell can be destroyed with it still
// scheduled; it is ended here.
RecentsBaseTableViewCell::~RecentsBaseTableViewCell() {
    if (timerUsage_) timerUsage_->invalidate();
}

// The interface file's part: the views at their places and the constraints with
// their nib priorities.
void RecentsBaseTableViewCell::build() {
    setFrame({0, 0, 320, kRowHeight});
    contentView->setFrame({0, 0, 320, kRowHeight});
    contentView->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    textLabel->hidden = true;
    detailTextLabel->hidden = true;
    for (const auto& view : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageStatus, imageDirection, labelTitleText, labelDetailText, levelMeter, imageMessage, buttonImageMessage,
             locationMessage, imageCrosslink, buttonCrosslink, buttonHistory, labelCount})
        contentView->addSubview(view);

    // The icons are 16 wide and start at 8, and the text starts 22 further on, at 30. These frames
    // alone give the vertical places and heights: the constraints below deal only with left, right
    // and width, so a new view needs its frame set here too.
    const double left = 8;
    imageStatus->setFrame({left, 11, 16, 16});
    imageDirection->setFrame({left, 37, 16, 16});
    labelTitleText->setFrame({left + 22, 8, 150, 22});
    labelTitleText->font = kit::Font::boldSystemFont(16);
    labelDetailText->setFrame({left + 22, 34, 150, 20});
    labelDetailText->font = kit::Font::systemFont(13);
    buttonHistory->setFrame({276, 9, kButtonHistorySize, kButtonHistorySize});
    buttonHistory->accessibilityIdentifier = "recents_history";
    labelCount->setFrame({280, 21, kCountWidth, 20});
    labelCount->textAlignment = kit::ui::TextAlignment::Right;
    labelCount->font = kit::Font::boldSystemFont(13);
    imageMessage->setFrame({226, 8, kImageMessageWidth, kImageMessageWidth});
    buttonImageMessage->setFrame(imageMessage->frame());
    locationMessage->setFrame({236, 13, kSideButtonWidth, kSideButtonWidth});
    locationMessage->accessibilityIdentifier = "recents_location";
    imageCrosslink->setFrame({186, 13, kSideButtonWidth, kSideButtonWidth});
    buttonCrosslink->setFrame(imageCrosslink->frame());
    levelMeter->setFrame({240, 16, kLevelMeterWidth, 30});

    auto anchor = [&](const std::shared_ptr<kit::ui::View>& view, LayoutAttribute attribute, double constant) {
        auto c = LayoutConstraint::constraintWithItem(view, attribute, contentView, attribute, 1, constant);
        contentView->addConstraint(c);
        return c;
    };
    // The constant is negative, -4, because it is measured from the row's right edge inwards. It
    // is kept in a member since showButtonHistory changes it to push the button out of the row.
    constraintButtonHistoryTrailing = anchor(buttonHistory, LayoutAttribute::Right, -kButtonHistoryTrailing);
    // The count of messages waiting stands centred on the history button, its rounded
    // ends inside the row; where the history button is hidden (the side menu's
    // panel) it keeps that place.
    anchor(labelCount, LayoutAttribute::Right, -kButtonHistoryTrailing - (kButtonHistorySize - kCountWidth) / 2);
    // A fixed width has no second view, hence the null item and NotAnAttribute.
    auto width = [&](const std::shared_ptr<kit::ui::View>& view, double value) {
        auto c = LayoutConstraint::constraintWithItem(view, LayoutAttribute::Width, nullptr,
                                                      LayoutAttribute::NotAnAttribute, 1, value);
        contentView->addConstraint(c);
        return c;
    };
    // These two widths are kept because hiding the view sets them to 0; a hidden view still takes
    // part in the layout and would otherwise hold its space open.
    constraintImageMessageWidth = width(imageMessage, kImageMessageWidth);
    constraintLevelMeterWidth = width(levelMeter, kLevelMeterWidth);
    // The right-hand parts stand in a row ending at the history button.
    auto before = [&](const std::shared_ptr<kit::ui::View>& view, const std::shared_ptr<kit::ui::View>& next) {
        // Each part hangs on the one to its right, so moving the history button or narrowing the
        // picture carries along everything further left.
        contentView->addConstraint(
            LayoutConstraint::constraintWithItem(view, LayoutAttribute::Right, next, LayoutAttribute::Left, 1, -kGap));
    };
    // From the right edge inwards the order is history, picture, location, crosslink. The meter
    // hangs on the history button as well, so it shares the picture's place.
    before(imageMessage, buttonHistory);
    before(locationMessage, imageMessage);
    before(imageCrosslink, locationMessage);
    before(levelMeter, buttonHistory);
    // A picture's button covers the picture wherever the row moves it.
    auto covers = [&](const std::shared_ptr<kit::ui::View>& button, const std::shared_ptr<kit::ui::View>& picture) {
        // Left and width are enough, as build gives the button the picture's own frame and nothing
        // here moves the row's parts up or down.
        for (const auto attribute : {LayoutAttribute::Left, LayoutAttribute::Width})
            contentView->addConstraint(
                LayoutConstraint::constraintWithItem(button, attribute, picture, attribute, 1, 0));
    };
    covers(buttonImageMessage, imageMessage);
    covers(buttonCrosslink, imageCrosslink);
    // Kept so that moveTextLeft can shift the labels; setting their frames would not change what
    // these constraints ask for.
    constraintTitleLeft_ = anchor(labelTitleText, LayoutAttribute::Left, left + 22);
    constraintDetailLeft_ = anchor(labelDetailText, LayoutAttribute::Left, left + 22);

    // All the trailing constraints of a label are installed together and contradict one another,
    // so the priorities decide which one holds. The starting values describe a row showing only
    // its history button, and awakeFromNib records four of the title's as the defaults.
    constraintLabelTitleTrailingHistoryButton = endsAt(labelTitleText, buttonHistory, kPriorityInForce);
    constraintLabelTitleTrailingLevelMeter = endsAt(labelTitleText, levelMeter, kPriorityUnused);
    constraintLabelTitleTrailingImageMessage = endsAt(labelTitleText, imageMessage, kPriorityUnused);
    constraintLabelTitleTrailingCrosslinkButton = endsAt(labelTitleText, buttonCrosslink, kPriorityFallback);
    constraintLabelTitleTrailingLocationMessage = endsAt(labelTitleText, locationMessage, kPriorityUnused);
    constraintLabelDetailTrailingImageMessage = endsAt(labelDetailText, imageMessage, kPriorityUnused);
    constraintLabelDetailTrailingHistoryButton = endsAt(labelDetailText, buttonHistory, kPriorityInForce);
    constraintLabelDetailTrailingCrosslinkButton = endsAt(labelDetailText, buttonCrosslink, kPriorityFallback);
    constraintLabelDetailTrailingLocationMessage = endsAt(labelDetailText, locationMessage, kPriorityUnused);
    for (const auto* c :
         {&constraintLabelTitleTrailingHistoryButton, &constraintLabelTitleTrailingLevelMeter,
          &constraintLabelTitleTrailingImageMessage, &constraintLabelTitleTrailingCrosslinkButton,
          &constraintLabelTitleTrailingLocationMessage, &constraintLabelDetailTrailingImageMessage,
          &constraintLabelDetailTrailingHistoryButton, &constraintLabelDetailTrailingCrosslinkButton,
          &constraintLabelDetailTrailingLocationMessage})
        contentView->addConstraint(*c);

    // The handlers capture a bare this, so the buttons must not be used after the cell is gone.
    buttonHistory->addTarget([this] { onButtonHistory(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonImageMessage->addTarget([this] { onButtonImageMessage(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonCrosslink->addTarget([this] { onButtonCrosslink(); }, kit::ui::ControlEvent::TouchUpInside);
    locationMessage->addTarget([this] { onButtonLocation(); }, kit::ui::ControlEvent::TouchUpInside);
}

// The icons are moved by frame, keeping their height in the row and size, and the labels by
// constraint. The 22 must match the offset in build: with x at 60 the icons start at 60 and the
// text at 82.
void RecentsBaseTableViewCell::moveTextLeft(double x) {
    for (const auto& icon : {imageStatus, imageDirection}) icon->setFrame({kit::Point{x, icon->frame().y()}, icon->frame().size});
    constraintTitleLeft_->setConstant(x + 22);
    constraintDetailLeft_->setConstant(x + 22);
}

void RecentsBaseTableViewCell::awakeFromNib() {
    // The meter's bands follow its width in the row; it is awoken first, as its own
    // defaults would undo the colour.
    levelMeter->awakeFromNib();
    levelMeter->setBandsColor(meterColour());
    levelMeter->delegate = std::dynamic_pointer_cast<AudioLevelSource>(shared_from_this());
    levelMeter->backgroundColor = kit::Color::clearColor();
    // The defaults are read before commonInit, which sets these widths to 0. Read afterwards, or
    // on a second call, they would be 0 and the meter and picture would come back with no width.
    defaultWidthLevelMeter_ = constraintLevelMeterWidth->constant();
    imageMessage->clipsToBounds = true;
    imageMessage->borderColor = kit::Color::whiteColor();
    imageMessage->borderWidth = 2.0;
    imageMessage->backgroundColor = kit::Color::clearColor();
    imageMessage->contentMode = kit::ui::ContentMode::ScaleAspectFill;
    defaultWidthImageMessage_ = constraintImageMessageWidth->constant();
    // The history image is the profile tab bar's, drawn light for that bar's dark
    // ground: the button lays the same ground under it, round, so that it reads on a
    // light row, chosen or not.
    buttonHistory->backgroundImages[kit::ui::ControlState::Normal] = {ThemeSettings::imageNamed("tabbar_3.png"), {}};
    buttonHistory->cornerRadius = kButtonHistorySize / 2;
    buttonHistory->clipsToBounds = true;
    // Stored with the sign turned, 4 for a constant of -4; showButtonHistory turns it back.
    defaultTrailingButtonHistory_ = -constraintButtonHistoryTrailing->constant();
    defaultTrailingPriorityLabelTextHistoryButton_ = constraintLabelTitleTrailingHistoryButton->priority();
    defaultTrailingPriorityLableTextImageMessage_ = constraintLabelTitleTrailingImageMessage->priority();
    defaultTrailingPriorityLableTextLocationMessage_ = constraintLabelTitleTrailingLocationMessage->priority();
    defaultTrailingPriorityLabelTitleLevelMeter_ = constraintLabelTitleTrailingLevelMeter->priority();
    commonInit();
}

// Also runs on each reuse, through prepareForReuse. It leaves contactName, author, the delegate
// and the texts of the previous use alone, so whoever fills the row has to set them again.
void RecentsBaseTableViewCell::commonInit() {
    refresh();
    // Holds only until a count above zero is set, which turns the text white.
    labelCount->textColor = themed(ThemeSettings::getTableCellDetailColor(), ThemeSettings::getDefaultTableCellDetailColor());
    showLevelMeter(false);
    showImageCrosslink(false);
    showImageMessage(false);
    showLocationMessage(false);
    showButtonHistory(false);
    setPendingCount(0);
}

// Ends a busy period without bringing back the idle detail text, so the counter's last text stays
// until setDetailText or showBusy(false) replaces it.
void RecentsBaseTableViewCell::refresh() {
    backgroundColor = kit::Color::clearColor();
    contentView->backgroundColor = kit::Color::clearColor();
    showActiveColours(false);
    if (timerUsage_) {
        timerUsage_->invalidate();
        timerUsage_.reset();
    }
    levelMeter->stopNow();
    // The next busy period then starts at 00:00.
    secondsOnline = 0;
}

float RecentsBaseTableViewCell::getLevel() { return ContactTableViewCellBase::engineLevel(); }

// Turning the colours on paints the background as well, but turning them off resets only the two
// labels; callers clear the background themselves.
void RecentsBaseTableViewCell::showActiveColours(bool active) {
    if (active) {
        backgroundColor = ThemeSettings::getActiveCellBackgroundColor();
        const auto text = ThemeSettings::getActiveCellTextColor();
        labelTitleText->textColor = text;
        labelDetailText->textColor = text;
        return;
    }
    labelTitleText->textColor =
        themed(ThemeSettings::getTableCellTitleColor(), ThemeSettings::getDefaultTableCellTitleColor());
    labelDetailText->textColor =
        themed(ThemeSettings::getTableCellDetailColor(), ThemeSettings::getDefaultTableCellDetailColor());
}

// Keeps a copy for the end of a busy period. While the row is busy the text shows only until the
// next tick writes the counter over it.
void RecentsBaseTableViewCell::setDetailText(const std::string& text) {
    idleLine2Text_ = text;
    labelDetailText->text = text;
}

void RecentsBaseTableViewCell::showImageMessage(bool show) {
    imageMessage->hidden = !show;
    buttonImageMessage->hidden = !show;
    // Width 0 closes the space, and the location and crosslink parts move right by the 46 points.
    constraintImageMessageWidth->setConstant(show ? defaultWidthImageMessage_ : 0);
    checkConstraintsPriority();
}

// Only the hidden flag changes, not the button's constraints, so a crosslink to its left stays
// where it is.
void RecentsBaseTableViewCell::showLocationMessage(bool show) {
    locationMessage->hidden = !show;
    checkConstraintsPriority();
}

void RecentsBaseTableViewCell::showImageCrosslink(bool show) {
    imageCrosslink->hidden = !show;
    buttonCrosslink->hidden = !show;
    checkConstraintsPriority();
}

void RecentsBaseTableViewCell::showButtonHistory(bool show) {
    buttonHistory->hidden = !show;
    // Hidden, the button is pushed out by its own width: at 44 wide the constant becomes +44,
    // which puts its left edge on the row's right edge. Labels and parts tied to that edge then
    // end 4 points inside the row.
    const double trailing = show ? defaultTrailingButtonHistory_ : -buttonHistory->frame().width();
    constraintButtonHistoryTrailing->setConstant(-trailing);
    checkConstraintsPriority();
}

// Reads the hidden flags, so callers set them first. The title's meter constraint is not touched
// here; showLevelMeter sets it.
void RecentsBaseTableViewCell::checkConstraintsPriority() {
    const bool thumbnail = !imageMessage->hidden;
    const bool location = !locationMessage->hidden;
    // A crosslink button that has been taken out of the row counts as not showing, whatever its
    // hidden flag says.
    const bool crosslink = buttonCrosslink->superview() != nullptr && !buttonCrosslink->hidden;
    const auto& titleHistory = constraintLabelTitleTrailingHistoryButton;
    const auto& detailHistory = constraintLabelDetailTrailingHistoryButton;
    if (thumbnail || location) {
        // The crosslink stands furthest left, so both labels must stop there. With a crosslink and
        // a thumbnail, the crosslink constraints get 999, the title's thumbnail one 750 and the
        // history ones 500.
        if (crosslink) {
            setPriorities({&constraintLabelTitleTrailingCrosslinkButton, &constraintLabelDetailTrailingCrosslinkButton},
                          kPriorityInForce);
            (thumbnail ? constraintLabelTitleTrailingImageMessage : constraintLabelTitleTrailingLocationMessage)
                ->setPriority(kPriorityFallback);
        } else {
            if (thumbnail)
                setPriorities({&constraintLabelTitleTrailingImageMessage, &constraintLabelDetailTrailingImageMessage},
                              kPriorityInForce);
            else
                setPriorities(
                    {&constraintLabelTitleTrailingLocationMessage, &constraintLabelDetailTrailingLocationMessage},
                    kPriorityInForce);
            constraintLabelTitleTrailingCrosslinkButton->setPriority(kPriorityFallback);
        }
        // The history button lies to the right of the picture and location, so a label ending at
        // it would run underneath them.
        setPriorities({&titleHistory, &detailHistory}, kPriorityUnused);
        return;
    }
    if (crosslink) {
        setPriorities({&constraintLabelTitleTrailingCrosslinkButton, &constraintLabelDetailTrailingCrosslinkButton},
                      kPriorityInForce);
        setPriorities({&titleHistory, &detailHistory}, kPriorityFallback);
    } else {
        // This holds with the history button hidden too, since its left edge then marks the row's
        // right edge.
        setPriorities({&titleHistory, &detailHistory}, kPriorityInForce);
        setPriorities({&constraintLabelTitleTrailingCrosslinkButton, &constraintLabelDetailTrailingCrosslinkButton},
                      kPriorityFallback);
    }
    setPriorities({&constraintLabelTitleTrailingImageMessage, &constraintLabelDetailTrailingImageMessage,
                   &constraintLabelDetailTrailingLocationMessage},
                  kPriorityUnused);
}

void RecentsBaseTableViewCell::setPendingCount(int64_t count) {
    // Zero and negative counts both mean no badge.
    if (count <= 0) {
        labelCount->hidden = true;
        return;
    }
    labelCount->hidden = false;
    buttonHistory->setImage(nullptr, kit::ui::ControlState::Normal);
    // 1000 is still written out; from 1001 the division drops the remainder, so 1001 and 1999 both
    // give 1K+ and 2500 gives 2K+. The two blanks at the end hold the right-aligned figure off the
    // rounded edge.
    labelCount->text = count <= 1000 ? fmt::format("{}  ", count) : fmt::format("{}K+  ", count / 1000);
    labelCount->clipsToBounds = true;
    labelCount->cornerRadius = 8.0;
    labelCount->backgroundColor = SystemHelper::badgeColor();
    labelCount->textColor = kit::Color::whiteColor();
}

// Only the title's constraints change; the detail line's are left alone. Hiding puts back the
// priorities recorded in awakeFromNib: 999 for the history button and 500 for the picture,
// location and meter.
void RecentsBaseTableViewCell::showLevelMeter(bool show) {
    if (show) {
        constraintLabelTitleTrailingHistoryButton->setPriority(kPriorityFallback);
        setPriorities({&constraintLabelTitleTrailingImageMessage, &constraintLabelTitleTrailingLocationMessage},
                      kPriorityUnused);
        constraintLabelTitleTrailingLevelMeter->setPriority(kPriorityInForce);
    } else {
        constraintLabelTitleTrailingHistoryButton->setPriority(defaultTrailingPriorityLabelTextHistoryButton_);
        constraintLabelTitleTrailingImageMessage->setPriority(defaultTrailingPriorityLableTextImageMessage_);
        constraintLabelTitleTrailingLocationMessage->setPriority(defaultTrailingPriorityLableTextLocationMessage_);
        constraintLabelTitleTrailingLevelMeter->setPriority(defaultTrailingPriorityLabelTitleLevelMeter_);
    }
    levelMeter->hidden = !show;
    constraintLevelMeterWidth->setConstant(show ? defaultWidthLevelMeter_ : 0);
}

// Shows the time first and counts afterwards, so the first call gives 00:00. Hours are dropped: 75
// seconds read 01:15, and so do 3675. The label is written directly, because setDetailText would
// overwrite the idle text that is to come back.
void RecentsBaseTableViewCell::showOnlineUsage() {
    const int32_t s = secondsOnline % 3600;
    const std::string counter = fmt::format("{:02}:{:02}", s / 60, s % 60);
    labelDetailText->text = author.empty() ? counter : counter + " - " + author;
    secondsOnline += 1;
}

void RecentsBaseTableViewCell::showBusy(bool busy) {
    if (busy) {
        showActiveColours(true);
        // Calling this again on a busy row leaves the timer alone, so the counter and meter carry
        // on instead of starting over.
        if (!timerUsage_) {
            // The cell owns the timer, so a strong reference from the timer would keep both alive
            // for good.
            const std::weak_ptr<RecentsBaseTableViewCell> self =
                std::static_pointer_cast<RecentsBaseTableViewCell>(shared_from_this());
            timerUsage_ = kit::RunLoopTimer::schedule<RecentsBaseTableViewCell>(
                kit::RunLoop::current(), 1.0, true, self, [](RecentsBaseTableViewCell& cell) { cell.showOnlineUsage(); });
            // The timer's first tick comes a second later, so the counter is drawn once by hand to
            // replace the idle text right away.
            showOnlineUsage();
            showLevelMeter(true);
            levelMeter->setBandsColor(meterColour());
            levelMeter->start();
        }
        // Only the enterprise row gives its crosslink's place to the meter.
        if (typeid(*this) == typeid(RecentsBaseTableViewCell)) showImageCrosslink(false);
        return;
    }
    // Also works on a row that is not busy: the timer step is skipped, but the detail line still
    // returns to the last text given to setDetailText, and anything written straight to the label
    // is lost.
    if (timerUsage_) {
        timerUsage_->invalidate();
        timerUsage_.reset();
    }
    levelMeter->stopNow();
    secondsOnline = 0;
    labelDetailText->text = idleLine2Text_;
    backgroundColor = kit::Color::clearColor();
    showActiveColours(false);
    showLevelMeter(false);
}

namespace {
// Locking keeps the receiver alive for the length of the call. With no delegate set, or one
// already destroyed, the tap is dropped.
template <class Handler>
void tell(const std::weak_ptr<RecentsBaseTableViewCellDelegate>& delegate, Handler handler) {
    if (auto receiver = delegate.lock()) handler(*receiver);
}
}  // namespace

void RecentsBaseTableViewCell::onButtonHistory() {
    tell(delegate, [&](auto& d) { d.recentsBaseCellHistoryPressed(*this); });
}
// Reached through the button lying over the thumbnail, which showImageMessage hides and shows
// together with the picture.
void RecentsBaseTableViewCell::onButtonImageMessage() {
    tell(delegate, [&](auto& d) { d.recentsBaseCellImageMessagePressed(*this); });
}
void RecentsBaseTableViewCell::onButtonCrosslink() {
    tell(delegate, [&](auto& d) { d.recentsBaseCellCrosslinkPressed(*this); });
}
void RecentsBaseTableViewCell::onButtonLocation() {
    tell(delegate, [&](auto& d) { d.recentsBaseCellLocationPressed(*this); });
}

}  // namespace tovik
