/*
 * Runs the parts and states common to contact rows. showBusy is the switch: turning it on
 * highlights the row, starts a repeating timer that writes the seconds into the detail line, and
 * starts the meter; turning it off undoes this and brings back the stored idle text. The existence
 * of the timer is itself the busy flag. The mutex guards that timer and the stored strings, and is
 * not recursive, so it is released before calling methods that lock it. The layout helpers at the
 * end let subclasses collapse parts and choose where labels end.
 */
#include "ui/contacts/ContactTableViewCellBase.h"

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "ui/contacts/ContactRowLook.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {
using kit::ui::LayoutAttribute;
using kit::ui::LayoutConstraint;

constexpr double kLevelMeterWidth = 40;
}  // namespace

// Creates no constraints: constraintLevelMeterWidth stays null until layOutBaseParts runs, which
// is why later code tests it.
ContactTableViewCellBase::ContactTableViewCellBase(std::string reuseIdentifier)
    : TableViewCell(kit::ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    for (const std::shared_ptr<kit::ui::View>& part :
         std::initializer_list<std::shared_ptr<kit::ui::View>>{imageStatus, labelTitleText, labelDetailText, levelMeter}) {
        contentView->addSubview(part);
    }
    labelTitleText->font = kit::Font::boldSystemFont(16);
    labelDetailText->font = kit::Font::systemFont(13);
    ContactRowLook::hideCellParts(*this);
}

// stopCounter does not use shared_from_this, which no longer works once destruction has begun.
ContactTableViewCellBase::~ContactTableViewCellBase() { stopCounter(); }

void ContactTableViewCellBase::layOutBaseParts(double statusIconLeft) {
    const double w = kit::Screen::bounds().width();
    setFrame({0, 0, w, kRowHeight});
    contentView->setFrame(bounds());
    imageStatus->setFrame({statusIconLeft, 18, 16, 16});
    // The 22 is the icon's width of 16 plus a gap of 6, so an icon at 54 puts both labels at 76.
    labelTitleText->setFrame({statusIconLeft + 22, 7, w - statusIconLeft - 22 - kLevelMeterWidth - 2 * kMargin, 21});
    labelDetailText->setFrame({statusIconLeft + 22, 28, w - statusIconLeft - 22 - kLevelMeterWidth - 2 * kMargin, 18});
    levelMeter->setFrame({w - kMargin - kLevelMeterWidth, 21, kLevelMeterWidth, 11});
    auto right = LayoutConstraint::constraintWithItem(levelMeter, LayoutAttribute::Right, contentView,
                                                      LayoutAttribute::Right, 1, -kMargin);
    contentView->addConstraint(right);
    // Reads the frame set above, so the constraint starts at the meter's width of 40.
    constraintLevelMeterWidth = widthOf(levelMeter);
}

void ContactTableViewCellBase::awakeFromNib() {
    TableViewCell::awakeFromNib();
    // The meter comes from the row's interface file too: its bands follow its width
    // there. It is awoken first, as its own defaults would undo the colour below.
    levelMeter->awakeFromNib();
    levelMeter->setBandsColor(ThemeSettings::getTableCellLevelMeterColor().value_or(kit::Color::blueColor()));
    // The meter gets its level through getLevel. shared_from_this requires the row to be owned by
    // a shared_ptr, so a row on the stack cannot be awoken.
    levelMeter->delegate = std::dynamic_pointer_cast<AudioLevelSource>(shared_from_this());
    levelMeter->backgroundColor = kit::Color::clearColor();
    // Recorded while the meter still has its full width; once showLevelMeter(false) has run, the
    // constraint holds 0.
    defaultWidthLevelMeter_ = static_cast<float>(constraintLevelMeterWidth ? constraintLevelMeterWidth->constant()
                                                                           : levelMeter->frame().width());
    refresh();
}

void ContactTableViewCellBase::refresh() {
    backgroundColor = kit::Color::clearColor();
    contentView->backgroundColor = kit::Color::clearColor();
    labelTitleText->textColor = ThemeSettings::getTableCellTitleColor();
    labelDetailText->textColor = ThemeSettings::getTableCellDetailColor();
    // Dropping the timer also makes busy() false, so a reused row can start counting afresh.
    stopCounter();
    levelMeter->stopNow();
    secondsOnline_ = 0;
}

// Just stores the flag; the colours go on showing the busy or idle state.
void ContactTableViewCellBase::setSelected(bool isSelected, bool) { selected = isSelected; }

void ContactTableViewCellBase::showLevelMeter(bool show) {
    showPart({levelMeter}, constraintLevelMeterWidth, defaultWidthLevelMeter_, show);
}

float ContactTableViewCellBase::engineLevel() {
    const auto& client = Tovik::getClient();
    const auto engine = client ? client->getMessageManager() : nullptr;
    // Without a client or a message manager the level reads as -100, so the meter needs no special
    // case.
    return engine ? static_cast<float>(engine->getLevel()) : -100.0f;
}

void ContactTableViewCellBase::showOnlineUsage() {
    const int32_t s = secondsOnline_;
    const int32_t inHour = s % 3600;
    // 3725 seconds leave 125 within the hour, shown as "02:05"; at 3600 the display is back to
    // "00:00".
    labelDetailText->text = fmt::format("{:02d}:{:02d}", inHour / 60, inHour % 60);
    secondsOnline_ = s + 1;
}

// The count is not reset on the way in, so a value given through setSecondsOnline beforehand is
// where counting starts: 75 first shows "01:15".
void ContactTableViewCellBase::showBusy(bool isBusy) {
    if (isBusy) {
        backgroundColor = ThemeSettings::getActiveCellBackgroundColor();
        labelTitleText->textColor = ThemeSettings::getActiveCellTextColor();
        labelDetailText->textColor = ThemeSettings::getActiveCellTextColor();
        {
            std::lock_guard lock(mutex_);
            // A row already busy gets its colours again but keeps its timer and count, so repeated
            // calls neither restart the counter nor add a second one.
            if (timerUsage_) return;
            // Weakly held, so that a row dropped while busy is not kept by its counter.
            timerUsage_ = kit::RunLoopTimer::schedule<ContactTableViewCellBase>(
                kit::RunLoop::main(), kCounterSeconds, true,
                std::static_pointer_cast<ContactTableViewCellBase>(shared_from_this()),
                [](ContactTableViewCellBase& cell) { cell.showOnlineUsage(); });
        }
        // Shows the starting count at once instead of leaving the idle text until the timer fires.
        // It is outside the lock's scope, as are the virtual and meter calls after it.
        showOnlineUsage();
        showLevelMeter(true);
        levelMeter->setBandsColor(ThemeSettings::getTableCellLevelMeterColor().value_or(kit::Color::blueColor()));
        levelMeter->start();
        return;
    }
    stopCounter();
    levelMeter->stopNow();
    secondsOnline_ = 0;
    // The counter wrote to the label alone, so the stored text is still the idle one, including
    // any set while the row was busy.
    labelDetailText->text = orginalDetailText();
    backgroundColor = kit::Color::clearColor();
    labelTitleText->textColor = ThemeSettings::getTableCellTitleColor();
    labelDetailText->textColor = ThemeSettings::getTableCellDetailColor();
    showLevelMeter(false);
}

void ContactTableViewCellBase::setDetailText(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        idleLine2Text_ = text;
    }
    // On a busy row this text shows until the next tick overwrites it, then returns when the busy
    // state ends.
    labelDetailText->text = text;
}

std::string ContactTableViewCellBase::orginalDetailText() const {
    std::lock_guard lock(mutex_);
    return idleLine2Text_;
}

// Returns a copy, so the caller holds no reference into a string that a setter may replace after
// the lock is released.
std::string ContactTableViewCellBase::contactName() const {
    std::lock_guard lock(mutex_);
    return contactName_;
}

void ContactTableViewCellBase::setContactName(std::string name) {
    std::lock_guard lock(mutex_);
    contactName_ = std::move(name);
}

std::string ContactTableViewCellBase::author() const {
    std::lock_guard lock(mutex_);
    return author_;
}

void ContactTableViewCellBase::setAuthor(std::string author) {
    std::lock_guard lock(mutex_);
    author_ = std::move(author);
}

bool ContactTableViewCellBase::busy() const {
    std::lock_guard lock(mutex_);
    return timerUsage_ != nullptr;
}

void ContactTableViewCellBase::stopCounter() {
    std::shared_ptr<kit::RunLoopTimer> timer;
    {
        std::lock_guard lock(mutex_);
        // The timer is taken out under the lock but invalidated after it, so no timer code runs
        // while the mutex is held. A second call finds null and does nothing.
        timer = std::move(timerUsage_);
        timerUsage_.reset();
    }
    if (timer) timer->invalidate();
}

void ContactTableViewCellBase::showPart(const std::vector<std::shared_ptr<kit::ui::View>>& parts,
                                        const std::shared_ptr<kit::ui::LayoutConstraint>& width, float nibWidth,
                                        bool show) {
    for (const auto& part : parts) part->hidden = !show;
    // Hiding alone would leave a gap, since a hidden view keeps its place in the layout; the zero
    // width lets the neighbours close up.
    if (width) width->setConstant(show ? nibWidth : 0);
}

// The constraints contradict one another, each asking for a different right edge, and the highest
// priority wins. For a title with resend hidden and the meter shown, the meter's end gets 999, the
// row edge 750 and resend's 500.
void ContactTableViewCellBase::chooseTrailing(const std::vector<Trailing>& ends) {
    int shown = 0;
    for (const auto& end : ends) {
        // Skipped without being counted, so this can be called before the layout has made the
        // constraints.
        if (!end.constraint) continue;
        // A null neighbour counts as shown, so it belongs last in the list; placed first, it would
        // always be in force.
        const bool visible = !end.neighbour || !end.neighbour->hidden;
        if (visible && shown == 0) {
            end.constraint->setPriority(kTrailingInForce);
            ++shown;
        } else if (visible && shown == 1) {
            end.constraint->setPriority(kTrailingFallback);
            ++shown;
        } else {
            end.constraint->setPriority(kTrailingOther);
        }
    }
}

std::shared_ptr<kit::ui::LayoutConstraint> ContactTableViewCellBase::endAt(
    const std::shared_ptr<kit::ui::View>& label, const std::shared_ptr<kit::ui::View>& neighbour, double gap) {
    // The gap is negated because the label ends before the neighbour: with a gap of 4 and a
    // neighbour starting at 200, the label ends at 196.
    auto constraint = neighbour ? LayoutConstraint::constraintWithItem(label, LayoutAttribute::Right, neighbour,
                                                                       LayoutAttribute::Left, 1, -gap)
                                : LayoutConstraint::constraintWithItem(label, LayoutAttribute::Right, contentView,
                                                                       LayoutAttribute::Right, 1, -gap);
    contentView->addConstraint(constraint);
    return constraint;
}

// The constant is a snapshot of the frame at this moment, so the frame must be set first; later
// frame changes do not reach it.
std::shared_ptr<kit::ui::LayoutConstraint> ContactTableViewCellBase::widthOf(const std::shared_ptr<kit::ui::View>& part) {
    auto constraint = LayoutConstraint::constraintWithItem(part, LayoutAttribute::Width, nullptr,
                                                           LayoutAttribute::NotAnAttribute, 1, part->frame().width());
    contentView->addConstraint(constraint);
    return constraint;
}

// Nothing is returned, so the gap stays fixed; a part moves when its neighbour's width changes.
void ContactTableViewCellBase::leftOf(const std::shared_ptr<kit::ui::View>& part,
                                      const std::shared_ptr<kit::ui::View>& neighbour, double gap) {
    contentView->addConstraint(neighbour ? LayoutConstraint::constraintWithItem(part, LayoutAttribute::Left, neighbour,
                                                                                LayoutAttribute::Right, 1, gap)
                                         : LayoutConstraint::constraintWithItem(part, LayoutAttribute::Left, contentView,
                                                                                LayoutAttribute::Left, 1, gap));
}

}  // namespace tovik
