#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "kit/graphics/Color.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/View.h"

namespace tovik {

// The small level meter at the end of a list row: while started it asks its source
// for the voice level every tick and lights that share of its bars, -80 dB or less
// none and 0 dB all. Stands in for the talk screen's meter (same operations) until
// the rows take that one. Main thread only; its timer runs on the main run loop.
class RowLevelMeterView : public kit::ui::View {
public:
    static constexpr double kTickSeconds = 0.0625;
    static constexpr double kLowestDecibels = -80;
    static constexpr std::size_t kBands = 8;

    // Where the meter reads its level, in decibels (0 is full scale).
    class LevelSource {
    public:
        virtual ~LevelSource() = default;
        virtual float getLevel() = 0;
    };

    ~RowLevelMeterView() override;

    void setDelegate(std::weak_ptr<LevelSource> source) { source_ = std::move(source); }
    void setBandsColor(kit::Color color) { bandsColor_ = color; }
    const std::optional<kit::Color>& bandsColor() const { return bandsColor_; }

    // Restarts the redraw timer; the first reading comes one tick later.
    void start();
    // Level 0 and the timer stopped at once.
    void stopNow();

    bool running() const { return timer_ != nullptr; }
    std::size_t litBands() const { return litBands_; }

private:
    void tick();

    std::weak_ptr<LevelSource> source_;
    std::optional<kit::Color> bandsColor_;
    std::shared_ptr<kit::RunLoopTimer> timer_;
    std::size_t litBands_ = 0;
};

}  // namespace tovik
