#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Appearance.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// A bar of navigation items, the top one shown: its title and buttons, and a back
// button to the one below. A navigation controller keeps one in step with its
// stack; a screen may also have a bar of its own. A new bar takes the looks set for
// all bars (Appearance). Main thread only.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr const char* kDefaultBackTitle = "Back";

    NavigationBar();

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    std::shared_ptr<NavigationItem> topItem() const;
    std::shared_ptr<NavigationItem> backItem() const;
    void pushNavigationItem(const std::shared_ptr<NavigationItem>& item);
    std::shared_ptr<NavigationItem> popNavigationItem();
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);

    // The button that goes back: titled after the item below (its own back item, else
    // its title, else kDefaultBackTitle); pressing it runs onBack. nullptr when
    // there is nothing below, or the top item hides it or has buttons on the left.
    std::shared_ptr<BarButtonItem> backButton() const;
    std::function<void()> onBack;

    std::optional<StretchableImage> backgroundImage;
    std::optional<StretchableImage> shadowImage;
    std::optional<TextAttributes> titleTextAttributes;

    // The top item's buttons stand in the bar from kEdgeMargin at each side inwards
    // (a fixed space moves the next one); the back button comes first on the left.
    // Those with views of their own are placed as subviews, vertically centred, again
    // whenever the items or their buttons change; the title view is centred.
    static constexpr double kEdgeMargin = 16;
    void layoutSubviews() override;

    // A button without a view of its own (a title or an image, and the back button):
    // the bar draws it and takes its taps. kTextPadding is its room at each side.
    static constexpr double kTextPadding = 6;
    struct DrawnButton {
        std::shared_ptr<BarButtonItem> item;
        Rect frame;
    };
    std::vector<DrawnButton> drawnButtons() const;
    static std::string drawnTitleOf(const BarButtonItem& item, bool isBack);

    // The title the bar draws: the top item's shown title, unless a view stands in its place.
    std::string shownTitle() const;
    // Where the bar draws that title: across the bar, centred on it, while that keeps
    // it clear of the buttons; else the room between them, where a title too long for
    // it is cut with an ellipsis.
    Rect titleFrame() const;

    // The background, the shadow line, the title and the drawn buttons.
    void drawRect(ImageContext& context, Rect rect) override;
    // A tap that ends on a drawn button presses it.
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    // The title's font: the bar's look, else the platform's bold 17 points.
    Font titleFont() const;
    struct Slot {
        std::shared_ptr<BarButtonItem> item;
        Rect frame;
        bool back = false;
    };
    // Every button of the top item that takes room, with its frame in the bar.
    std::vector<Slot> slots() const;
    static void drawBackgroundOf(ImageContext& context, const BarButtonItem& item, Rect frame);

    // Places the buttons again at the next layout pass when an item's buttons change.
    void follow(const std::shared_ptr<NavigationItem>& item);

    std::vector<std::shared_ptr<NavigationItem>> items_;
    // The button views this bar placed, to take away again.
    std::vector<std::weak_ptr<View>> placed_;
};

}  // namespace tovik::kit::ui
