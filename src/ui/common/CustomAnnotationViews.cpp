/*
 * Builds what a map annotation shows: outlined text alone, or a bubble with picture, title and
 * time above a location dot. Each annotation view comes from a static factory that constructs it
 * and then runs the same update a reused view gets; the update stores its data and rebuilds the
 * subviews from nothing. For the bubble, the content is loaded from the nib registry,
 * configureWithIncoming fills and sizes it, and the annotation view places caret, bubble and seam
 * from that size. The origin is the centre of the dot, and upward is negative y.
 */
#include "ui/common/CustomAnnotationViews.h"

#include <algorithm>

#include "config/ThemeSettings.h"
#include "contacts/Contact.h"
#include "contacts/Profile.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "history/HistoryItemLocation.h"
#include "hub/RecentEntry.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/NamedImages.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/ViewExtensions.h"

namespace tovik {

namespace {
// Created on first use and then shared, which avoids depending on the order in which global
// objects are set up.
const kit::Color& pictureBorderColor() {
    static const kit::Color color = kit::Color::white(0, 0.125);
    return color;
}

const kit::Color& bubbleShadowColor() {
    static const kit::Color color = kit::Color::blackColor();
    return color;
}

// Size of the text on a single line in the label's font, whatever frame the label has at the
// moment.
kit::Size naturalSize(const kit::ui::Label& label) {
    return kit::TextLayout::measure(label.text, label.font, 0, kit::TextLayout::Lines::Single);
}

// Serves as a holder for a margin. The code here only reads constant() back from these
// constraints; layoutSubviews places the labels by hand.
std::shared_ptr<kit::ui::LayoutConstraint> gap(const std::shared_ptr<kit::ui::View>& item, kit::ui::LayoutAttribute a,
                                               double constant) {
    return kit::ui::LayoutConstraint::constraintWithItem(item, a, nullptr, kit::ui::LayoutAttribute::NotAnAttribute,
                                                         1, constant);
}
}  // namespace

void OutlinedLabel::drawRect(kit::ImageContext& context, kit::Rect) {
    // The stroke must come first, so that the fill covers its inner half. A stroke is centred on
    // the glyph's edge, hence the doubling: an outlineWidth of 2 strokes 4 points, of which 2
    // remain visible outside the letter.
    context.drawText(text, bounds(), font, outlineColor, kit::ImageContext::TextMode::Stroke, 2 * outlineWidth,
                     kit::ImageContext::TextAlign::Center);
    context.drawText(text, bounds(), font, textColor, kit::ImageContext::TextMode::Fill, 1,
                     kit::ImageContext::TextAlign::Center);
}

void CustomAnnotationViewContent::registerNib() {
    // Registers a builder, not a finished view, so each run of it yields a bubble with subviews
    // and constraints of its own.
    kit::ui::NibRegistry::registerNib(identifier(), [] {
        auto bubble = std::make_shared<CustomAnnotationViewContent>();
        // A starting size that configureWithIncoming replaces when there is a contact. The
        // picture's width of 50 stays and counts towards the bubble's width, while its height
        // follows the bubble.
        bubble->setFrame({0, 0, 130, 50});
        bubble->profilePictureImageView = std::make_shared<kit::ui::ImageView>();
        bubble->profilePictureImageView->setFrame({0, 0, 50, 50});
        bubble->titleLabel = std::make_shared<kit::ui::Label>();
        bubble->titleLabel->font = kit::Font::boldSystemFont(14);
        bubble->detailLabel = std::make_shared<kit::ui::Label>();
        bubble->detailLabel->font = kit::Font::systemFont(12);
        bubble->addSubview(bubble->profilePictureImageView);
        bubble->addSubview(bubble->titleLabel);
        bubble->addSubview(bubble->detailLabel);
        bubble->titleLabelLeadingConstraint = gap(bubble->titleLabel, kit::ui::LayoutAttribute::Leading, 8);
        bubble->titleLabelTrailingConstraint = gap(bubble->titleLabel, kit::ui::LayoutAttribute::Trailing, 8);
        bubble->titleLabelTopConstraint = gap(bubble->titleLabel, kit::ui::LayoutAttribute::Top, 8);
        bubble->detailLabelTopConstraint = gap(bubble->detailLabel, kit::ui::LayoutAttribute::Top, 2);
        bubble->detailLabelBottomConstraint = gap(bubble->detailLabel, kit::ui::LayoutAttribute::Bottom, 8);
        return bubble;
    });
}

// The picture, labels and margin constraints from the nib's builder must be in place before this
// call. The frame is computed from the two texts, so changing a text later calls for configuring
// again.
void CustomAnnotationViewContent::configureWithIncoming(bool incoming, const std::shared_ptr<Contact>& contact,
                                                        const std::optional<std::string>& title,
                                                        const std::optional<std::string>& subtitle) {
    backgroundColor = ThemeSettings::getDefaultTableGroupBackgroundColor();
    titleLabel->textColor = ThemeSettings::getDefaultTableCellTitleColor();
    detailLabel->textColor = ThemeSettings::getDefaultTableCellDetailColor();
    auto& picture = *profilePictureImageView;
    picture.clipsToBounds = true;
    // Without a contact only the colours and the clipping are set; texts, picture and frame stay
    // as they were, so a fresh bubble remains 130 by 50.
    if (contact == nullptr) return;
    std::shared_ptr<Profile> profile = contact->requestProfile();
    if (Version::isMesh()) {
        picture.contentMode = kit::ui::ContentMode::Center;
        // An incoming item shows the contact's icon, any other the user's own status.
        picture.image = ThemeSettings::imageNamed(incoming ? SystemHelper::iconForContact(contact.get())
                                                           : SystemHelper::statusIconForMe());
    } else {
        picture.contentMode = kit::ui::ContentMode::ScaleAspectFill;
        addInnerBorderWithEdge(picture, RectEdgeRight, pictureBorderColor(), 1);
        auto placeholder =
            ThemeSettings::imageNamed(contact->cType() == ContactTypeUser ? "UserPlaceholder.png" : "ChannelPlaceholder.png");
        std::string url = profile != nullptr ? profile->pictureThumbnailUrl() : std::string();
        // The null test has to come before hidePicture(). A missing profile, an empty address or a
        // hidden picture all end at the placeholder.
        if (profile != nullptr && !url.empty() && !profile->hidePicture()) {
            kit::ui::ImageLoading::setImageWithURL(profilePictureImageView, url, placeholder);
        } else {
            picture.image = placeholder;
        }
    }
    titleLabel->text = title.value_or("");
    detailLabel->text = subtitle.value_or("");
    kit::Size screen = kit::Screen::bounds().size;
    kit::Size titleSize = naturalSize(*titleLabel);
    kit::Size detailSize = naturalSize(*detailLabel);
    // The wider text decides: with texts 100 and 60 wide, 50 + 8 + 100 + 8 gives 166 before the
    // limits apply.
    double width = picture.frame().width() + titleLabelLeadingConstraint->constant() +
                   std::max(titleSize.width, detailSize.width) + titleLabelTrailingConstraint->constant();
    // The minimum takes precedence if the screen's share is smaller still. std::clamp could not
    // replace this pair of tests, as it requires the lower bound not to exceed the upper.
    if (width < kMinimumWidth) {
        width = kMinimumWidth;
    } else if (width > maxScreenWidth() * screen.width) {
        width = maxScreenWidth() * screen.width;
    }
    // Texts 17 and 15 high give 8 + 17 + 2 + 15 + 8 = 50.
    double height = titleLabelTopConstraint->constant() + titleSize.height + detailLabelTopConstraint->constant() +
                    detailSize.height + detailLabelBottomConstraint->constant();
    height = std::clamp(height, 0.0, maxScreenHeight() * screen.height);
    setFrame({0, 0, width, height});
}

void CustomAnnotationViewContent::layoutSubviews() {
    // A bubble without its picture has not been through the builder yet, so there is nothing to
    // place.
    if (profilePictureImageView == nullptr) return;
    kit::Rect b = bounds();
    kit::Rect pictureFrame = profilePictureImageView->frame();
    profilePictureImageView->setFrame({0, 0, pictureFrame.width(), b.height()});
    double x = pictureFrame.width() + titleLabelLeadingConstraint->constant();
    // A bubble 130 wide leaves 130 - 58 - 8 = 64 for the text; the lower bound keeps the width
    // from turning negative when the picture and margins alone exceed the bubble.
    double textWidth = std::max(0.0, b.width() - x - titleLabelTrailingConstraint->constant());
    double titleHeight = naturalSize(*titleLabel).height;
    titleLabel->setFrame({x, titleLabelTopConstraint->constant(), textWidth, titleHeight});
    double detailY = titleLabelTopConstraint->constant() + titleHeight + detailLabelTopConstraint->constant();
    detailLabel->setFrame({x, detailY, textWidth, naturalSize(*detailLabel).height});
    // Comes after the frames, so that the rounding applies to the sizes just set. The picture
    // rounds only its left corners, since its right side adjoins the text inside the bubble.
    roundCorners(*this, RectCornerAllCorners, kCornerRadius);
    roundCorners(*profilePictureImageView, RectCornerTopLeft | RectCornerBottomLeft, kCornerRadius);
}

std::shared_ptr<CustomAnnotationTextView> CustomAnnotationTextView::initWithTitle(
    std::optional<std::string> title, std::shared_ptr<kit::ui::MapAnnotation> annotation, std::string reuseIdentifier) {
    auto view = std::make_shared<CustomAnnotationTextView>(std::move(annotation), std::move(reuseIdentifier));
    view->updateWithTitle(std::move(title));
    return view;
}

void CustomAnnotationTextView::updateWithTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    rebuildSubviews();
}

void CustomAnnotationTextView::rebuildSubviews() {
    // Walks a copy, because removing a view changes its parent's list of subviews.
    std::vector<std::shared_ptr<kit::ui::View>> old = subviews();
    for (const auto& view : old) view->removeFromSuperview();
    auto label = std::make_shared<OutlinedLabel>();
    label->textColor = kit::Color::white(45 / 255.0);
    label->outlineColor = kit::Color::white(1, 0.75);
    label->outlineWidth = 2;
    label->backgroundColor = kit::Color::clearColor();
    label->text = title_.value_or("");
    double width = 0.75 * kit::Screen::bounds().width();
    double h = kit::TextLayout::measure(label->text, label->font, 0, kit::TextLayout::Lines::Single).height;
    // Centred sideways on the origin and half a line below it: on a screen 400 wide with a line
    // height of 20, the label spans -150 to 150 across and 10 to 30 down.
    label->setFrame({-width / 2, h / 2, width, h});
    addSubview(label);
}

std::shared_ptr<CustomAnnotationView> CustomAnnotationView::initWithIncoming(
    bool incoming, std::shared_ptr<Contact> contact, std::optional<std::string> title,
    std::shared_ptr<RecentEntry> recentEntry, std::shared_ptr<HistoryItemLocation> historyItemLocation,
    std::shared_ptr<kit::ui::MapAnnotation> annotation, std::string reuseIdentifier) {
    auto view = std::make_shared<CustomAnnotationView>(std::move(annotation), std::move(reuseIdentifier));
    view->updateWithIncoming(incoming, std::move(contact), std::move(title), std::move(recentEntry),
                             std::move(historyItemLocation));
    return view;
}

// Replaces all five values together, null ones included, so nothing from a previous annotation
// remains when the view is reused.
void CustomAnnotationView::updateWithIncoming(bool incomingValue, std::shared_ptr<Contact> contactValue,
                                              std::optional<std::string> titleValue,
                                              std::shared_ptr<RecentEntry> recentEntryValue,
                                              std::shared_ptr<HistoryItemLocation> historyItemLocationValue) {
    incoming = incomingValue;
    contact = std::move(contactValue);
    title = std::move(titleValue);
    recentEntry = std::move(recentEntryValue);
    historyItemLocation = std::move(historyItemLocationValue);
    rebuildSubviews();
}

void CustomAnnotationView::rebuildSubviews() {
    std::vector<std::shared_ptr<kit::ui::View>> old = subviews();
    for (const auto& view : old) view->removeFromSuperview();
    // Lets the view work even when registerCommonNibs has not run; an existing registration is
    // left as it is.
    if (!kit::ui::NibRegistry::hasNib(CustomAnnotationViewContent::identifier())) {
        CustomAnnotationViewContent::registerNib();
    }
    bubble_ = kit::ui::NibRegistry::load<CustomAnnotationViewContent>(CustomAnnotationViewContent::identifier());
    // The old subviews are already gone, so a failed load leaves the view empty.
    if (bubble_ == nullptr) return;

    // A recents entry without a date does not fall back to the history item.
    double date = 0;
    if (recentEntry != nullptr) {
        // The test reads the raw date and the value comes from dateFix(), so an entry without a
        // date gives 0 whatever dateFix() would answer.
        date = recentEntry->date > 0 ? recentEntry->dateFix() : 0;
    } else if (historyItemLocation != nullptr) {
        date = historyItemLocation->getTimestamp() ? historyItemLocation->dateFix() : 0;
    }
    bubble_->configureWithIncoming(incoming, contact, title, SystemHelper::timeDifference(date));
    // Read only after configuring, which sets the final size; the caret and bubble positions below
    // depend on it.
    double W = bubble_->frame().width();
    double H = bubble_->frame().height();
    kit::Color bubbleColor = bubble_->backgroundColor.value_or(ThemeSettings::getDefaultTableGroupBackgroundColor());

    auto dot = std::make_shared<kit::ui::ImageView>();
    dot->setFrame({-kDotRadius, -kDotRadius, 2 * kDotRadius, 2 * kDotRadius});
    // The platform's own location dot, shipped with the application here.
    dot->image = kit::NamedImages::imageNamed("circle.png");
    addSubview(dot);

    auto caret = std::make_shared<kit::ui::View>();
    // The parts stack upward from the dot's top edge. If the radius were 10 and the caret height
    // 12, the caret would span -22 to -10 and a bubble 50 high -72 to -22.
    caret->setFrame({-W / 2, -kDotRadius - kCaretHeight, W, kCaretHeight});
    caret->backgroundColor = bubbleColor;
    auto caretMask = std::make_shared<kit::ui::ImageView>();
    caretMask->image = ThemeSettings::imageNamed("popover__location__caret-mask.png");
    caretMask->contentMode = kit::ui::ContentMode::ScaleAspectFit;
    // A missing mask image counts as size zero, which leaves both the caret's visible part and the
    // seam without width.
    kit::Size mask = caretMask->image != nullptr ? caretMask->image->size() : kit::Size{};
    caretMask->setFrame({W / 2 - mask.width / 2, 0, mask.width, mask.height});
    // The caret is a strip as wide as the bubble; the mask, centred in it, lets only the pointer
    // shape show.
    caret->maskView = caretMask;
    addSubview(caret);

    bubble_->setFrame({-W / 2, -kDotRadius - H - kCaretHeight, W, H});
    addSubview(bubble_);

    auto seam = std::make_shared<kit::ui::View>();
    // Covers the join of caret and bubble in their own colour, so no hairline shows between them.
    // It reaches from about 0.19 above the join to 0.06 below, and is added last to lie on top of
    // both.
    seam->setFrame({-mask.width / 2, -kDotRadius - kCaretHeight - 0.1923077, mask.width, 0.25});
    seam->backgroundColor = bubbleColor;
    addSubview(seam);

    // The view has no size: the shadow is that of the dot, caret and bubble together.
    layerShadow = {bubbleShadowColor(), kShadowOffset, kShadowOpacity, kShadowRadius};
}

}  // namespace tovik
