#pragma once

#include <memory>
#include <string>

#include "hub/events/Event.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace tovik {

// The parts of the interface file "StatusHeaderView" (its root is the content view).
class StatusHeaderContent : public kit::ui::View {
public:
    std::shared_ptr<kit::ui::ImageView> imageStatus;
    std::shared_ptr<kit::ui::Label> labelTitle;
    std::shared_ptr<kit::ui::Label> labelDetail;
    std::shared_ptr<kit::ui::ActivityIndicatorView> spinner;
    std::shared_ptr<kit::ui::Button> buttonUrl;
};

// The banner the contact, recents and channel lists slide in at their top while the
// client is not signed in: a status icon or a spinner, a title and a detail line
// (connecting, connected, offline, the reconnect countdown, a hotspot login, a ban
// or another sign-in error), with a link for the terms page when banned and for the
// connectivity check page when a hotspot wants a login. The list screens place and
// slide it; it follows the hub's events from awakeFromNib on for its whole life.
// Main thread only.
class StatusHeaderView : public kit::ui::View, public EventListener {
public:
    static constexpr double kTitleMinimumFontSize = 12;
    static constexpr double kDetailMinimumFontSize = 10;

    // The detail line's colour while the link is offered: a light blue that reads on the
    // banner's dark grey (4.95:1), where a deeper blue (30, 144, 255) showed at 2.85:1.
    static kit::Color linkColor() { return kit::Color::rgb255(135, 195, 255); }

    // Loads its content, themes it and starts listening to the hub.
    void awakeFromNib() override;
    // The texts again from the hub's state, when a list screen shows the banner.
    void update();
    void onEvent(const std::shared_ptr<const Event>& event) override;
    void reconnectCountdown(int seconds);
    // The link: the terms page when banned, the connectivity check page for a
    // hotspot login, else nothing.
    void onButtonUrl();
    void showSpinner();
    void hideSpinner();
    bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 1; }

    std::shared_ptr<StatusHeaderContent> contentView;
    std::shared_ptr<kit::ui::ImageView> imageStatus;
    std::shared_ptr<kit::ui::Label> labelTitle;
    std::shared_ptr<kit::ui::Label> labelDetail;
    std::shared_ptr<kit::ui::ActivityIndicatorView> spinner;
    std::shared_ptr<kit::ui::Button> buttonUrl;

    // The interface file of the banner's content.
    static void registerNib();
    // The connectivity check page: plain HTTP on purpose (a hotspot intercepts only
    // that), a new random query each time so that no cache answers.
    static std::string connectivityCheckUrl();

private:
    void show(const std::string& titleKey, const std::string& detailText);
};

}  // namespace tovik
