/*
 * Builds a read-only text view, fills it once from a text resource of the bundle when the view
 * loads, and gives the screen a themed back button that pops it.
 */
#include "ui/settings/ThirdPartyViewController.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/bundle/Bundle.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"

namespace tovik {

void ThirdPartyViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    textReport_ = std::make_shared<kit::ui::TextView>();
    const kit::Rect bounds = view_->bounds();
    // Leaves a margin of 5 on each side: a view 320 wide gives a text 310 wide. The resizing mask
    // set below keeps that margin when the view changes size.
    textReport_->setFrame({5, 5, bounds.width() - 10, bounds.height() - 10});
    textReport_->editable = false;
    textReport_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(textReport_);
}

void ThirdPartyViewController::viewDidLoad() {
    // Shows the bar without animation, in case the screen before had hidden it; the back button
    // sits in that bar.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    textReport_->textColor = ThemeSettings::getTextFieldTextColor();
    textReport_->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    // Without the resource the text view simply stays empty, and the rest of the screen is still
    // set up.
    if (const auto path = kit::Bundle::resourcePath("ThirdParty", "txt")) {
        // Read in binary mode so that the bytes reach the UTF-8 decoder unchanged on every
        // platform.
        std::ifstream file(*path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // Text that is not UTF-8 leaves the view empty.
        textReport_->text = StringHelper::fromUtf8(bytes).value_or("");
    }
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    navigationItem()->hidesBackButton = true;
    // Weak, because the screen owns the button item through its navigation item, and a strong
    // pointer in the handler would keep both alive.
    const std::weak_ptr<ThirdPartyViewController> weak =
        std::dynamic_pointer_cast<ThirdPartyViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    title = SystemHelper::localize("third_party_info");
    navigationItem()->title = title;
}

void ThirdPartyViewController::viewDidAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/MyInfo/About/ThirdPartyInformation");
}

// Without a navigation controller there is nothing to pop and the call has no effect.
void ThirdPartyViewController::onBackPressed() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
