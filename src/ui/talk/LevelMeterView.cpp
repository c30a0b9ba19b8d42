/*
 * Turns an audio level into a row of mirrored bars. Each timer tick reads the source through a
 * shared lookup table, or lowers the last level when the source is gone or a stop was asked for,
 * then turns the level into a count of lit bars and shows the image kept for that count, rendering
 * it if there is none yet. The setters of colour and geometry empty that store, because its images
 * are keyed by lit count alone; code that writes the public geometry fields directly leaves it as
 * it is.
 */
#include "ui/talk/LevelMeterView.h"

#include <algorithm>
#include <mutex>

#include "audio/MeterTableEx.h"
#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/ImageContext.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"

namespace tovik {

namespace {

// One table for every meter, made on first use.
const MeterTableEx& meterTable() {
    // call_once lets meters on different threads ask for the table at once and still build it a
    // single time.
    static std::once_flag once;
    static std::unique_ptr<MeterTableEx> table;
    std::call_once(once, [] { table = std::make_unique<MeterTableEx>(); });
    return *table;
}

}  // namespace

LevelMeterView::~LevelMeterView() { stopTimer(); }

void LevelMeterView::awakeFromNib() {
    level = 0;
    // One band per 6 points: a 120-point view gets 20. With 2-point bars and a 1-point gap, 20
    // steps of 3 points fill the 60 points on each side of the centre.
    bands = static_cast<int>(frame().width() / 6.0);
    width = 2.0;
    gap = SystemHelper::isRetina() ? 1.0 : 2.0;
    barsEven = false;
    minBar = 1.0f;
    bandsColor_ = kit::Color::blackColor();
    colorInactive_ = ThemeSettings::getTableCellLevelMeterBackgroundColor().value_or(kit::Color::lightGrayColor());
    animationTimeStep = 0.0625;
    shouldStop_ = false;
    frames_.clear();
}

void LevelMeterView::start() {
    // A second start replaces the running timer instead of adding another. The timer gets only a
    // weak pointer, so it does not keep the meter alive; the meter must be owned by a shared_ptr
    // for shared_from_this to work.
    stopTimer();
    std::weak_ptr<LevelMeterView> weakSelf = std::static_pointer_cast<LevelMeterView>(shared_from_this());
    timer_ = kit::RunLoopTimer::schedule<LevelMeterView>(kit::RunLoop::current(), animationTimeStep, true, weakSelf,
                                                         [](LevelMeterView& meter) { meter.refreshDisplay(); });
    shouldStop_ = false;
}

void LevelMeterView::stop() { shouldStop_ = true; }

void LevelMeterView::stopNow() {
    shouldStop_ = true;
    level = 0;
    if (timer_) stopTimer();
}

void LevelMeterView::stopTimer() {
    if (timer_ && timer_->isValid()) timer_->invalidate();
    timer_ = nullptr;
}

void LevelMeterView::setBandsColor(const kit::Color& color) {
    bandsColor_ = color;
    frames_.clear();
}

void LevelMeterView::setInactiveColor(const kit::Color& color) {
    colorInactive_ = color;
    frames_.clear();
}

void LevelMeterView::setEvenBars(bool even) {
    barsEven = even;
    frames_.clear();
}

void LevelMeterView::setBandWidth(double bandWidth, double gapWidth, float bandCount) {
    width = bandWidth;
    gap = gapWidth;
    bands = static_cast<int>(bandCount);
    frames_.clear();
}

void LevelMeterView::refreshDisplay() {
    const auto source = delegate.lock();
    if (!shouldStop_ && source) {
        level = meterTable().valueAt(source->getLevel());
    } else if (level > 0) {
        // At 0.05 a tick and 16 ticks a second, a full level of 1 takes about 1.25 seconds to
        // fall. This branch also runs when the source has gone without a stop; the timer then goes
        // on ticking at level 0.
        level = static_cast<float>(static_cast<double>(level) - kFallPerTick);
    } else if (shouldStop_) {
        stopTimer();
        level = 0;
    }
    // minBar is an upper limit here, despite its name. The next line lifts a last fall step below
    // zero, such as 0.02 - 0.05, back to 0.
    level = std::min(minBar, level);
    if (!(level > 0)) level = 0;

    const kit::Size size = bounds().size;
    if (hidden || size.width == 0 || size.height == 0) {
        TLOG_DEBUG("LevelMeterView -- nothing to draw");
        return;
    }
    const int lit = static_cast<int>(static_cast<float>(bands) * level);
    auto found = frames_.find(lit);
    if (found == frames_.end()) {
        std::shared_ptr<const kit::Image> drawn = render(lit, size);
        if (!drawn) TLOG_ERROR("--------------> Invalid Image <---------------");
        // A null image is stored too, so a count that failed to render is not tried again until
        // the store is emptied.
        found = frames_.emplace(lit, std::move(drawn)).first;
    }
    image = found->second;
}

std::shared_ptr<kit::Image> LevelMeterView::render(int lit, kit::Size size) const {
    kit::ImageContext context(size, false, 0);
    const double step = width + gap;
    const double centre = size.width * 0.5;
    // With an odd layout both rectangles of pair 0 coincide in one centre bar. With even bars the
    // left copy moves one step out: for centre 60 and step 3, pair 0 lies at 60 and 57.
    const double shift = barsEven ? step : 0;
    const int shown = std::min(lit, bands);
    auto fillPair = [&](int i, const kit::Color& color) {
        const double offset = i * step;
        context.fillRect({centre + offset, 0, width, size.height}, color);
        context.fillRect({centre - offset - shift, 0, width, size.height}, color);
    };
    for (int i = 0; i < shown; ++i) fillPair(i, bandsColor_);
    for (int i = shown; i < bands; ++i) fillPair(i, colorInactive_);
    return context.takeImage();
}

}  // namespace tovik
