#pragma once

#include <map>
#include <memory>

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/ImageView.h"

namespace tovik {

// What a level meter polls: the current level in decibels (0 or less).
class AudioLevelSource {
public:
    virtual ~AudioLevelSource() = default;
    virtual float getLevel() = 0;
};

// Thin vertical bars lit from the centre outwards by an audio level. It polls its
// source on a timer, lets the level fall gently once stopped, and draws each lit
// count once, keeping the images until a colour or the geometry changes (not when
// the size does). Main thread only: the timer runs on the loop that called start.
class LevelMeterView : public kit::ui::ImageView {
public:
    static constexpr double kFallPerTick = 0.05;

    ~LevelMeterView() override;

    // The defaults of a meter from an interface file (one made in code has none):
    // bands by the width, 2-point bars, the gap by the screen's scale.
    void awakeFromNib() override;

    std::weak_ptr<AudioLevelSource> delegate;
    float level = 0;
    int bands = 0;
    double width = 0;
    double gap = 0;
    bool barsEven = false;
    float minBar = 1.0f;
    double animationTimeStep = 0.0625;

    void start();
    // The level falls to 0, then the timer stops.
    void stop();
    // At once, without redrawing.
    void stopNow();
    void stopTimer();
    bool isRunning() const { return timer_ != nullptr; }
    bool shouldStop() const { return shouldStop_; }

    void setBandsColor(const kit::Color& color);
    void setInactiveColor(const kit::Color& color);
    void setEvenBars(bool even);
    void setBandWidth(double bandWidth, double gapWidth, float bandCount);
    const kit::Color& bandsColor() const { return bandsColor_; }
    const kit::Color& colorInactive() const { return colorInactive_; }

    // One timer tick.
    void refreshDisplay();
    // The meter with `lit` bars lit on each side, in an image of the size.
    std::shared_ptr<kit::Image> render(int lit, kit::Size size) const;
    // Images drawn so far, by lit count.
    size_t cachedFrames() const { return frames_.size(); }

private:
    kit::Color bandsColor_ = kit::Color::blackColor();
    kit::Color colorInactive_ = kit::Color::clearColor();
    std::shared_ptr<kit::RunLoopTimer> timer_;
    bool shouldStop_ = false;
    std::map<int, std::shared_ptr<const kit::Image>> frames_;
};

}  // namespace tovik
