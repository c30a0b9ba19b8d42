#pragma once

#include <memory>
#include <string>

#include "kit/clock/Clock.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

class ProgressHud;

class ProgressHudDelegate {
public:
    virtual ~ProgressHudDelegate() = default;
    // The HUD has gone from the screen; its owner removes it.
    virtual void hudWasHidden(ProgressHud& hud) = 0;
};

// A modal busy indicator over a view: a dark rounded box in the middle holding a
// spinner or a custom view, a label and a detail label, in white. It shows and
// hides with an animation of kAnimationSeconds on kit::Clock; a hide may wait a
// delay first. Once hidden it tells its delegate. Main thread only.
class ProgressHud : public View {
public:
    enum class Mode { Indeterminate, CustomView };
    static constexpr double kAnimationSeconds = 0.3;

    // A HUD covering the view, added on top of it.
    static std::shared_ptr<ProgressHud> showHUDAddedTo(const std::shared_ptr<View>& view);
    ProgressHud();
    ~ProgressHud() override;

    Mode mode = Mode::Indeterminate;
    std::weak_ptr<ProgressHudDelegate> delegate;
    std::shared_ptr<View> customView;
    std::string labelText() const { return label_->text; }
    void setLabelText(std::string text) {
        label_->text = std::move(text);
        setNeedsLayout();
    }
    std::string detailsLabelText() const { return detailsLabel_->text; }
    void setDetailsLabelText(std::string text) {
        detailsLabel_->text = std::move(text);
        setNeedsLayout();
    }
    const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterDelaySeconds);
    // Shown, or showing: not yet told hidden.
    bool isShowing() const { return showing_; }
    void layoutSubviews() override;

private:
    void finishHiding();
    void cancelPendingHide();

    std::shared_ptr<View> box_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> detailsLabel_;
    bool showing_ = false;
    std::optional<Clock::TimerId> pendingHide_;
};

}  // namespace tovik::kit::ui
