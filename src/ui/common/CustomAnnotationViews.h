#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/MapView.h"

namespace tovik {

class Contact;
class HistoryItemLocation;
struct RecentEntry;

// The bubble over a location's map point: who sent it (picture and title) and how
// long ago, sized to its texts within 130 points and 0.75 of the screen. Loaded
// from its interface file, which connects all eight outlets. Main thread only.
class CustomAnnotationViewContent : public kit::ui::View {
public:
    static constexpr double kMinimumWidth = 130;
    static constexpr double kCornerRadius = 8;
    static std::string identifier() { return "CustomAnnotationViewContent"; }
    static double maxScreenWidth() { return 0.75; }
    static double maxScreenHeight() { return 0.75; }

    std::shared_ptr<kit::ui::ImageView> profilePictureImageView;
    std::shared_ptr<kit::ui::Label> titleLabel;
    std::shared_ptr<kit::ui::Label> detailLabel;
    std::shared_ptr<kit::ui::LayoutConstraint> titleLabelLeadingConstraint;
    std::shared_ptr<kit::ui::LayoutConstraint> titleLabelTrailingConstraint;
    std::shared_ptr<kit::ui::LayoutConstraint> titleLabelTopConstraint;
    std::shared_ptr<kit::ui::LayoutConstraint> detailLabelTopConstraint;
    std::shared_ptr<kit::ui::LayoutConstraint> detailLabelBottomConstraint;

    // Fixed default colours; without a contact the texts, picture and size stay.
    void configureWithIncoming(bool incoming, const std::shared_ptr<Contact>& contact,
                               const std::optional<std::string>& title, const std::optional<std::string>& subtitle);
    // Places the labels by the constraints' gaps and rounds the bubble and the
    // picture's left corners.
    void layoutSubviews() override;

    static void registerNib();
};

// The outlined address text under a location's map point, 0.75 of the screen wide.
// Main thread only.
class CustomAnnotationTextView : public kit::ui::MapAnnotationView {
public:
    static std::shared_ptr<CustomAnnotationTextView> initWithTitle(std::optional<std::string> title,
                                                                   std::shared_ptr<kit::ui::MapAnnotation> annotation,
                                                                   std::string reuseIdentifier);
    using MapAnnotationView::MapAnnotationView;

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    void updateWithTitle(std::optional<std::string> title);

private:
    void rebuildSubviews();
    std::optional<std::string> title_;
};

// The whole mark of a location message: the dot on the point, the caret and the
// bubble above it. Main thread only.
class CustomAnnotationView : public kit::ui::MapAnnotationView {
public:
    static constexpr double kDotRadius = 3;
    static constexpr double kCaretHeight = 8;
    static constexpr kit::Size kShadowOffset{0, 2};
    static constexpr double kShadowRadius = 4;
    static constexpr double kShadowOpacity = 0.25;

    static std::shared_ptr<CustomAnnotationView> initWithIncoming(
        bool incoming, std::shared_ptr<Contact> contact, std::optional<std::string> title,
        std::shared_ptr<RecentEntry> recentEntry, std::shared_ptr<HistoryItemLocation> historyItemLocation,
        std::shared_ptr<kit::ui::MapAnnotation> annotation, std::string reuseIdentifier);
    using MapAnnotationView::MapAnnotationView;

    // Fields alone change nothing on screen; the update rebuilds.
    std::shared_ptr<RecentEntry> recentEntry;
    std::shared_ptr<HistoryItemLocation> historyItemLocation;
    std::optional<std::string> title;
    std::shared_ptr<Contact> contact;
    bool incoming = false;

    void updateWithIncoming(bool incoming, std::shared_ptr<Contact> contact, std::optional<std::string> title,
                            std::shared_ptr<RecentEntry> recentEntry,
                            std::shared_ptr<HistoryItemLocation> historyItemLocation);
    // The bubble of the last build; nullptr when its interface file gave none.
    const std::shared_ptr<CustomAnnotationViewContent>& bubble() const { return bubble_; }

private:
    void rebuildSubviews();
    std::shared_ptr<CustomAnnotationViewContent> bubble_;
};

// An outlined text: the glyphs drawn over a wider stroke of the outline colour, so
// that the outline lies outside the glyph edges.
class OutlinedLabel : public kit::ui::View {
public:
    std::string text;
    kit::Font font = kit::Font::systemFont(12);
    kit::Color textColor = kit::Color::blackColor();
    kit::Color outlineColor = kit::Color::whiteColor();
    double outlineWidth = 2;
    void drawRect(kit::ImageContext& context, kit::Rect dirty) override;
};

}  // namespace tovik
