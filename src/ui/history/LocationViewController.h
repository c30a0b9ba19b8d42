#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hub/RecentEntry.h"
#include "kit/ui/MapView.h"
#include "kit/ui/MapsApplication.h"
#include "ui/common/RelativeTimesTimer.h"
#include "ui/common/TovikViewController.h"

namespace tovik {

class Contact;
class HistoryItemLocation;

// The pin of the location on the map: who sent it and from where.
class LocationContentAnnotation : public kit::ui::PointAnnotation {
public:
    using PointAnnotation::PointAnnotation;
    // The place a map application opens: the coordinate, named by the title.
    kit::ui::MapItem getMapItem() const;
};

// The text bubble over the pin: the address text.
class LocationTextAnnotation : public kit::ui::PointAnnotation {
public:
    using PointAnnotation::PointAnnotation;
};

// The map of one location message a contact sent or was sent, from its history
// entry or its recents row (the history entry wins; a recents row whose message is
// in the history shows that entry): a pin with the sender, the address text and the
// accuracy circle, on the application's one shared map. The bar opens the location
// in a map application and replies with the user's own location (the first reply
// from this screen waits 5 s). While it shows, the bubble's "how long ago" is
// written again every second. The screen leaves when its entry or row goes. Main
// thread only.
class LocationViewController : public TovikViewController, public kit::ui::MapViewDelegate {
public:
    static constexpr int kVisibleScreenCode = 80;
    static constexpr double kSpanDegrees = 0.015;
    static constexpr unsigned kFirstReplyDelaySeconds = 5;

    static std::shared_ptr<LocationViewController> initWithContact(
        const std::shared_ptr<Contact>& contact, const std::optional<RecentEntry>& recentEntry,
        const std::shared_ptr<HistoryItemLocation>& historyItemLocation);
    ~LocationViewController() override;

    const std::shared_ptr<Contact>& contact() const { return contact_; }
    const std::optional<RecentEntry>& recentEntry() const { return recentEntry_; }
    const std::shared_ptr<HistoryItemLocation>& historyItemLocation() const { return historyItemLocation_; }
    // Opened from a tapped status-bar alert: presented, so leaving dismisses it.
    bool fromVisualAlert() const { return fromVisualAlert_; }
    void setFromVisualAlert(bool fromAlert) { fromVisualAlert_ = fromAlert; }

    bool isIncoming() const;
    std::string getReverseGeocodedLocation() const;
    std::string getTitleText() const;
    std::shared_ptr<Contact> getLocationContact() const;
    const std::shared_ptr<kit::ui::MapView>& mapView() const { return mapView_; }
    const std::shared_ptr<kit::ui::BarButtonItem>& replyButton() const { return replyButton_; }

    void onBackPressed();
    void openLocationInMaps();
    void onSendLocationPressed();

    void onEvent(const std::shared_ptr<const Event>& event) override;
    std::shared_ptr<kit::ui::MapAnnotationView> viewForAnnotation(
        kit::ui::MapView& map, const std::shared_ptr<kit::ui::MapAnnotation>& annotation) override;
    std::optional<kit::ui::MapOverlayRenderer> rendererForOverlay(
        kit::ui::MapView& map, const std::shared_ptr<kit::ui::MapOverlay>& overlay) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<LocationViewController> self();
    kit::LocationCoordinate coordinate() const;
    double accuracy() const;
    void displayAnnotationOnMapView();
    void updateCurrentAnnotation();
    void updateNavigationBar();
    void refreshContact();

    std::shared_ptr<Contact> contact_;
    std::optional<RecentEntry> recentEntry_;
    std::shared_ptr<HistoryItemLocation> historyItemLocation_;
    std::shared_ptr<kit::ui::MapView> mapView_;
    std::shared_ptr<LocationContentAnnotation> locationContentAnnotation_;
    std::shared_ptr<LocationTextAnnotation> locationTextAnnotation_;
    std::shared_ptr<kit::ui::BarButtonItem> replyButton_;
    bool firstTime_ = true;
    bool fromVisualAlert_ = false;
    bool listening_ = false;
    RelativeTimesTimer relativeTimes_;
};

}  // namespace tovik
