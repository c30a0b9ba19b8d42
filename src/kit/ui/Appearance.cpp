/*
 * Keeps one process-wide set of looks, made on first use and handed out by reference, so callers
 * change it in place.
 */
#include "kit/ui/Appearance.h"

namespace tovik::kit::ui {

namespace {
struct Looks {
    NavigationBarAppearance navigationBar;
    SegmentedControlAppearance segmentedControl;
    TabBarAppearance tabBar;
};
Looks& looks() {
    static Looks l;
    return l;
}
}  // namespace

NavigationBarAppearance& Appearance::navigationBar() { return looks().navigationBar; }
SegmentedControlAppearance& Appearance::segmentedControl() { return looks().segmentedControl; }
TabBarAppearance& Appearance::tabBar() { return looks().tabBar; }
// Assigns into the same object, so references taken earlier stay valid and now read the default
// looks.
void Appearance::reset() { looks() = Looks{}; }

}  // namespace tovik::kit::ui
