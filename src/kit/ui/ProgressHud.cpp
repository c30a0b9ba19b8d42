/*
 * Lays out, shows and hides a busy box over a view. Setting a text or calling show() asks for a
 * layout, and layoutSubviews() then sizes the box from the figure and the texts that are not
 * empty. hide() only starts a timer on the main queue; when that fires, finishHiding() hides the
 * view and tells the delegate. At most one such timer is pending, since show(), hide() and the
 * destructor cancel the earlier one.
 */
#include "kit/ui/ProgressHud.h"

#include <algorithm>
#include <cmath>

#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/TextLayout.h"

namespace tovik::kit::ui {

namespace {

constexpr double kMargin = 20;
constexpr double kGap = 8;
constexpr double kSpinnerSide = 37;
constexpr double kSmallestSide = 100;
// Of the view it covers, the box's widest share.
constexpr double kWidestShare = 0.8;

// A view's size as it was given, else its image's.
Size ownSize(const View& view) {
    const Size given = view.frame().size;
    if (given.width > 0 && given.height > 0) return given;
    const auto image = dynamic_cast<const ImageView*>(&view);
    return image && image->image ? image->image->size() : Size{};
}

}  // namespace

std::shared_ptr<ProgressHud> ProgressHud::showHUDAddedTo(const std::shared_ptr<View>& view) {
    auto hud = std::make_shared<ProgressHud>();
    if (view) {
        hud->setFrame(view->bounds());
        view->addSubview(hud);
    }
    // Runs while mode is still Indeterminate. A custom view set afterwards enters the box only at
    // another show().
    hud->show(true);
    return hud;
}

ProgressHud::ProgressHud()
    : box_(std::make_shared<View>()),
      spinner_(std::make_shared<ActivityIndicatorView>()),
      label_(std::make_shared<Label>()),
      detailsLabel_(std::make_shared<Label>()) {
    hidden = true;
    // Opaque, so that nothing behind shows through the texts.
    box_->backgroundColor = Color::white(0.12);
    box_->cornerRadius = 10;
    box_->clipsToBounds = true;
    spinner_->tintColor = Color::whiteColor();
    label_->font = Font::boldSystemFont(16);
    detailsLabel_->font = Font::boldSystemFont(12);
    for (const auto& text : {label_, detailsLabel_}) {
        text->textColor = Color::whiteColor();
        text->textAlignment = TextAlignment::Center;
        text->numberOfLines = 0;
        box_->addSubview(text);
    }
    box_->addSubview(spinner_);
}

// The spinner or custom view on top, each text under it that is not empty, the box
// as small as they let it be, in the middle.
void ProgressHud::layoutSubviews() {
    const Rect area = bounds();
    // The widest a text line may be before it wraps: in a view 320 wide, 256 less both margins
    // leaves 216. A very narrow view still gets 60.
    const double widest = std::max(kSmallestSide, area.width() * kWidestShare) - 2 * kMargin;
    // A custom mode without its view shows the texts alone.
    const std::shared_ptr<View> figure = mode == Mode::CustomView ? customView : spinner_;
    const Size figureSize = !figure ? Size{} : figure == spinner_ ? Size{kSpinnerSide, kSpinnerSide} : ownSize(*figure);
    double inner = figureSize.width;
    std::vector<std::pair<std::shared_ptr<Label>, Size>> texts;
    for (const auto& text : {label_, detailsLabel_}) {
        text->hidden = text->text.empty();
        if (text->hidden) continue;
        const Size size = TextLayout::measure(text->text, text->font, widest, TextLayout::Lines::Wrapped);
        // Rounded up so that a fraction of a point lost in the frame cannot wrap or cut the text.
        const Size whole{std::ceil(size.width), std::ceil(size.height)};
        inner = std::max(inner, whole.width);
        texts.emplace_back(text, whole);
    }
    // A lone spinner needs 37 + 40 = 77, so the smallest side, 100, wins.
    const double width = std::max(kSmallestSide, inner + 2 * kMargin);
    double y = kMargin;
    if (figure) {
        figure->setFrame({(width - figureSize.width) / 2, y, figureSize.width, figureSize.height});
        y += figureSize.height;
    }
    bool above = figure != nullptr;
    for (const auto& [text, size] : texts) {
        // The gap goes only between parts, so a text that comes first starts right at the margin.
        if (above) y += kGap;
        above = true;
        text->setFrame({kMargin, y, width - 2 * kMargin, size.height});
        y += size.height;
    }
    const double height = std::max(kSmallestSide, y + kMargin);
    // In a box made higher than they need, in its middle.
    const double shift = (height - (y + kMargin)) / 2;
    if (shift > 0)
        for (const auto& part : {figure, std::shared_ptr<View>(label_), std::shared_ptr<View>(detailsLabel_)})
            if (part) {
                Rect moved = part->frame();
                moved.origin.y += shift;
                part->setFrame(moved);
            }
    box_->setFrame({(area.width() - width) / 2, (area.height() - height) / 2, width, height});
}

ProgressHud::~ProgressHud() { cancelPendingHide(); }

void ProgressHud::cancelPendingHide() {
    if (pendingHide_) Clock::cancel(*pendingHide_);
    pendingHide_.reset();
}

void ProgressHud::show(bool) {
    cancelPendingHide();
    // Here rather than at construction: a view takes subviews once it is shared.
    if (box_->superview().get() != this) addSubview(box_);
    const bool custom = mode == Mode::CustomView;
    // Checked against the box so that a repeated show() does not add the same view twice.
    if (custom && customView && customView->superview() != box_) box_->addSubview(customView);
    if (custom) {
        spinner_->stopAnimating();
    } else {
        spinner_->startAnimating();
    }
    // mode and customView are plain fields that ask for no layout when set, so it is asked for
    // here.
    setNeedsLayout();
    hidden = false;
    showing_ = true;
}

void ProgressHud::hide(bool animated) { hide(animated, 0); }

void ProgressHud::hide(bool animated, double afterDelaySeconds) {
    cancelPendingHide();
    // hide(true, 2) waits 2.3 seconds in all. The HUD stays visible, and isShowing() true, until
    // then.
    const double wait = afterDelaySeconds + (animated ? kAnimationSeconds : 0);
    // Weak, so a waiting timer does not keep the HUD alive. While the callback runs, self holds
    // it, even if the delegate drops the last other reference.
    std::weak_ptr<View> weak = weak_from_this();
    pendingHide_ = DispatchQueue::main()->after(wait, [weak] {
        if (auto self = std::static_pointer_cast<ProgressHud>(weak.lock())) {
            // Cleared before the delegate is told; clearing it afterwards would lose the timer of
            // a hide() started from hudWasHidden().
            self->pendingHide_.reset();
            self->finishHiding();
        }
    });
}

void ProgressHud::finishHiding() {
    hidden = true;
    showing_ = false;
    if (auto listener = delegate.lock()) listener->hudWasHidden(*this);
}

}  // namespace tovik::kit::ui
