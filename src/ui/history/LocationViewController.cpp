/*
 * Shows one location message on a map: a pin for the sender, a label with the address and a circle
 * as wide as the position's accuracy. The message comes either from a history entry or from a
 * recents row, and the small getters hide which one, preferring the history entry. Loading swaps a
 * recents row for its history entry when it can. Every later change, from events or reappearing,
 * goes through displayAnnotationOnMapView, which reads the getters again. The map view itself is
 * shared between screens, so this screen borrows it while loaded and empties it when destroyed.
 */
#include "ui/history/LocationViewController.h"

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "history/History.h"
#include "history/HistoryItemLocation.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/MessageEvents.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "media/MapKitHelper.h"
#include "ui/common/CustomAnnotationViews.h"
#include "ui/common/Slydeck.h"
#include "ui/common/ViewExtensions.h"

namespace tovik {

namespace {

// The item and the button inside it each have their own enabled flag, so both are set. An item
// whose custom view is missing or is not a button gets only the first.
void setEnabled(kit::ui::BarButtonItem& item, bool enabled) {
    item.enabled = enabled;
    if (const auto button = std::dynamic_pointer_cast<kit::ui::Button>(item.customView)) button->enabled = enabled;
}

}  // namespace

kit::ui::MapItem LocationContentAnnotation::getMapItem() const { return {title(), coordinate()}; }

// Needs a shared_ptr owner, hence make_shared: self() relies on it. Either source may be empty
// here; the getters then use the other one.
std::shared_ptr<LocationViewController> LocationViewController::initWithContact(
    const std::shared_ptr<Contact>& contact, const std::optional<RecentEntry>& recentEntry,
    const std::shared_ptr<HistoryItemLocation>& historyItemLocation) {
    auto screen = std::make_shared<LocationViewController>();
    screen->contact_ = contact;
    screen->recentEntry_ = recentEntry;
    screen->historyItemLocation_ = historyItemLocation;
    screen->hidesBottomBarWhenPushed = true;
    return screen;
}

// Returns early when the view never loaded, since no map was borrowed then. Clearing the delegate
// keeps the shared map from calling into a destroyed screen.
LocationViewController::~LocationViewController() {
    // The next map screen starts from an empty map.
    if (!mapView_) return;
    cleanUpView(*mapView_);
    mapView_->delegate.reset();
    mapView_->removeFromSuperview();
}

// Works only while a shared_ptr owns the screen, so not from a constructor or destructor, where
// shared_from_this() would throw.
std::shared_ptr<LocationViewController> LocationViewController::self() {
    return std::static_pointer_cast<LocationViewController>(shared_from_this());
}

// ---- What is shown --------------------------------------------------------------------------

bool LocationViewController::isIncoming() const {
    // The history entry wins over the recents row, as in the getters below. With neither, the
    // message counts as outgoing.
    if (historyItemLocation_) return historyItemLocation_->isIncoming();
    return recentEntry_ && recentEntry_->inComing;
}

std::string LocationViewController::getReverseGeocodedLocation() const {
    if (historyItemLocation_) return historyItemLocation_->reverseGeocodedLocation().value_or("");
    return recentEntry_ ? recentEntry_->alertMessage : std::string();
}

// With no source this is a value-initialized coordinate, not an error, so callers cannot tell it
// from a real position.
kit::LocationCoordinate LocationViewController::coordinate() const {
    if (historyItemLocation_) return {historyItemLocation_->latitude(), historyItemLocation_->longitude()};
    if (recentEntry_) return {recentEntry_->latitude, recentEntry_->longitude};
    return {};
}

double LocationViewController::accuracy() const {
    if (historyItemLocation_) return historyItemLocation_->accuracy();
    return recentEntry_ ? recentEntry_->accuracy : 0;
}

std::string LocationViewController::getTitleText() const {
    // && binds tighter than ?:, so the contact's name needs both an incoming message and a
    // contact; the localized label covers the rest.
    return isIncoming() && contact_ ? contact_->displayName() : SystemHelper::localize("label_you");
}

// An outgoing location belongs to the local user, for whom a User is built from the client's
// username on each call.
std::shared_ptr<Contact> LocationViewController::getLocationContact() const {
    return isIncoming() ? contact_ : User::initWithName(Tovik::getClient()->username());
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void LocationViewController::viewDidLoad() {
    TovikViewController::viewDidLoad();
    mapView_ = MapKitHelper::sharedMapView();
    // The screen cannot work without a contact: it leaves before the map is added. viewWillAppear
    // and onEvent make the same check, because they can still run while the pop is animating.
    if (!contact_) {
        if (const auto stack = navigationController()) stack->popViewControllerAnimated(true);
        return;
    }
    const auto history = Tovik::getClient()->getHistory();
    // From here on the history entry is the single source and the recents row is dropped. This
    // also decides which event keeps the screen current: history changes after a swap, recents
    // changes when no location entry was found for the row's id.
    if (recentEntry_ && history) {
        if (auto entry = std::dynamic_pointer_cast<HistoryItemLocation>(
                history->getHistoryItemUsingId(recentEntry_->historyId))) {
            historyItemLocation_ = std::move(entry);
            recentEntry_.reset();
        }
    }
    // The count goes down only if setMessageRead returns true. A recents row without a history
    // entry skips both steps.
    if (historyItemLocation_ && SystemHelper::setMessageRead(historyItemLocation_))
        contact_->decrementPendingMessageCount();
    mapView_->showsUserLocation = false;
    mapView_->showsTraffic = Tovik::iOsMajorVersion() >= 9;
    // Set before displayAnnotationOnMapView below adds anything, because the map asks its delegate
    // for the annotation views and the circle's renderer.
    mapView_->delegate = std::static_pointer_cast<kit::ui::MapViewDelegate>(self());
    mapView_->setFrame(view_->bounds());
    // The screen gets its size after it loads: the map fills it then too.
    mapView_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(mapView_);
    displayAnnotationOnMapView();
}

void LocationViewController::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    AnalyticsTrackerImpl::get().trackPageView(recentEntry_ ? "/Recents/Location" : "/Details/User/Location");
    Tovik::setVisibleScreen(kVisibleScreenCode);
    if (!contact_) return;
    updateNavigationBar();
    displayAnnotationOnMapView();
    // Refreshes the pin and label views periodically while the screen is visible;
    // viewWillDisappear stops it. Only the views are updated, so region and circle stay as they
    // are.
    relativeTimes_.start<LocationViewController>(self(), [](LocationViewController& screen) {
        if (screen.mapView_ && screen.locationContentAnnotation_) screen.updateCurrentAnnotation();
    });
}

void LocationViewController::viewWillDisappear(bool animated) {
    relativeTimes_.stop();
    TovikViewController::viewWillDisappear(animated);
}

// ---- The map ----------------------------------------------------------------------------------------

void LocationViewController::displayAnnotationOnMapView() {
    if (!mapView_) return;
    const std::string address = getReverseGeocodedLocation();
    const auto where = coordinate();
    // The region is set once per screen. Later calls come from events and would otherwise throw
    // away the user's panning and zooming.
    if (firstTime_) {
        mapView_->setRegion({where, {kSpanDegrees, kSpanDegrees}}, true);
        firstTime_ = false;
    }
    // The two annotations are created together on the first call and reused afterwards, so
    // repeated calls never stack up pins.
    if (locationContentAnnotation_ && locationTextAnnotation_) {
        updateCurrentAnnotation();
    } else {
        locationContentAnnotation_ = std::make_shared<LocationContentAnnotation>(where, getTitleText(), "");
        locationTextAnnotation_ = std::make_shared<LocationTextAnnotation>(where, address);
        mapView_->addAnnotation(locationContentAnnotation_);
        mapView_->addAnnotation(locationTextAnnotation_);
    }
    // The new circle is on the map before the old one goes.
    const auto old = mapView_->overlays();
    mapView_->addOverlay(std::make_shared<kit::ui::MapCircle>(where, accuracy()));
    // The list was copied before the new circle was added, so it holds only the earlier overlays.
    // Asking the map for its overlays here would remove the new circle as well.
    mapView_->removeOverlays(old);
}

void LocationViewController::updateCurrentAnnotation() {
    // The annotation views take the row by pointer while the screen holds it by value, so they get
    // a copy, or null when a history entry is shown.
    const std::shared_ptr<RecentEntry> row = recentEntry_ ? std::make_shared<RecentEntry>(*recentEntry_) : nullptr;
    for (const auto& annotation : mapView_->annotations()) {
        // An annotation that has no view at the moment gives null; both casts then fail and it is
        // skipped.
        const auto shown = mapView_->viewForAnnotation(annotation);
        if (const auto content = std::dynamic_pointer_cast<CustomAnnotationView>(shown)) {
            content->updateWithIncoming(isIncoming(), getLocationContact(), getTitleText(), row,
                                        historyItemLocation_);
        } else if (const auto text = std::dynamic_pointer_cast<CustomAnnotationTextView>(shown)) {
            text->updateWithTitle(getReverseGeocodedLocation());
        }
    }
}

// Picks the view by the annotation's type: the pin with sender details, the address label, or a
// plain view for anything else on the map. Text is read from the getters, so a view made later
// shows current data.
std::shared_ptr<kit::ui::MapAnnotationView> LocationViewController::viewForAnnotation(
    kit::ui::MapView&, const std::shared_ptr<kit::ui::MapAnnotation>& annotation) {
    if (std::dynamic_pointer_cast<LocationContentAnnotation>(annotation)) {
        const std::shared_ptr<RecentEntry> row =
            recentEntry_ ? std::make_shared<RecentEntry>(*recentEntry_) : nullptr;
        return CustomAnnotationView::initWithIncoming(isIncoming(), getLocationContact(), getTitleText(), row,
                                                      historyItemLocation_, annotation, "");
    }
    if (std::dynamic_pointer_cast<LocationTextAnnotation>(annotation))
        return CustomAnnotationTextView::initWithTitle(getReverseGeocodedLocation(), annotation, "");
    return std::make_shared<kit::ui::MapAnnotationView>(annotation, "");
}

std::optional<kit::ui::MapOverlayRenderer> LocationViewController::rendererForOverlay(
    kit::ui::MapView&, const std::shared_ptr<kit::ui::MapOverlay>& overlay) {
    // Only circles are drawn by this screen; for other overlays it supplies no renderer.
    if (!std::dynamic_pointer_cast<kit::ui::MapCircle>(overlay)) return std::nullopt;
    kit::ui::MapOverlayRenderer renderer;
    renderer.fillColor = mapViewCircleFillColor();
    return renderer;
}

// ---- The bar --------------------------------------------------------------------------------------------

void LocationViewController::updateNavigationBar() {
    title = getTitleText();
    navigationItem()->hidesBackButton = true;
    // The bar items belong to the screen and hold these callbacks. A strong pointer would make the
    // screen keep itself alive, and its destructor would never give the map back. Locking for the
    // call keeps the screen valid even while an action closes it.
    std::weak_ptr<LocationViewController> weak = self();
    auto call = [weak](void (LocationViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    navigationItem()->setLeftBarButtonItems(
        {UINavigationBarTovik::createButtonItem("back_arrow.png", call(&LocationViewController::onBackPressed))});
    auto maps = UINavigationBarTovik::createButtonItem("navigationbar__location__glyph-open_in_maps.png",
                                                       call(&LocationViewController::openLocationInMaps));
    maps->accessibilityIdentifier = "navigationbar_location_glyph-open_in_maps";
    replyButton_ = UINavigationBarTovik::createButtonItem("navigationbar__location__glyph-location_reply.png",
                                                          call(&LocationViewController::onSendLocationPressed));
    replyButton_->accessibilityIdentifier = "navigationbar_location_glyph";
    if (replyButton_->customView)
        replyButton_->customView->accessibilityIdentifier = replyButton_->accessibilityIdentifier;
    if (maps->customView) maps->customView->accessibilityIdentifier = maps->accessibilityIdentifier;
    // Replying makes sense only for a received location and needs the setting to allow it. The
    // settings event rebuilds the bar, so a changed setting takes effect while the screen is open.
    setEnabled(*replyButton_, isIncoming() && TovikConfig::get()->allowSendLocationMessages());
    navigationItem()->setRightBarButtonItems({maps, replyButton_});
}

// Undoes the way the screen was opened: dismissed if it was presented from a visual alert, popped
// if it was pushed.
void LocationViewController::onBackPressed() {
    if (fromVisualAlert_) {
        // Presented over the side menu, or over whatever showed when it was not there.
        const auto& menu = TovikAppDelegate::sharedInstance().menuController();
        if (menu && menu->presentedViewController()) {
            menu->dismissViewControllerAnimated(true);
        } else {
            dismissViewControllerAnimated(true);
        }
        return;
    }
    if (const auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

void LocationViewController::onSendLocationPressed() {
    const auto config = TovikConfig::get();
    // Read before the flag is set below. The first send uses kFirstReplyDelaySeconds and later
    // ones 0; the flag lives in the configuration, so this holds across map screens.
    const bool sentBefore = config->getSentLocationFromMapScreen();
    sendLocation(contact_, sentBefore ? 0 : kFirstReplyDelaySeconds);
    config->setSentLocationFromMapScreen(true);
}

// Does nothing until the pin exists, as its title and coordinate make up the map item. On OS 9 the
// second argument is false, on 10 it is true.
void LocationViewController::openLocationInMaps() {
    // With directions from OS 10 on, as the map application offers them there.
    if (locationContentAnnotation_)
        kit::ui::MapsApplication::openMapItem(locationContentAnnotation_->getMapItem(), Tovik::iOsMajorVersion() >= 10);
}

// ---- Events ------------------------------------------------------------------------------------------------

void LocationViewController::refreshContact() {
    const auto contacts = Tovik::getContactList();
    // Swaps in the list's current object for the contact. If the list or the contact is not found
    // the old object stays, so contact_ never turns null here.
    if (const auto found = contacts && contact_ ? contacts->find(contact_) : nullptr) contact_ = found;
}

void LocationViewController::onEvent(const std::shared_ptr<const Event>& event) {
    TovikViewController::onEvent(event);
    if (!contact_) return;
    switch (static_cast<int>(event->type())) {
        case EVENT_CONTACT_LIST_CHANGED:
            // Comes first because title, pin and bar all read contact_.
            refreshContact();
            displayAnnotationOnMapView();
            updateNavigationBar();
            break;
        case EVENT_ONLINE_STATUS_CHANGED:
            // Matters only for an outgoing location, whose pin shows the local user.
            if (!isIncoming()) displayAnnotationOnMapView();
            break;
        case EVENT_SAVE_SETTINGS:
            updateNavigationBar();
            break;
        case EVENT_PROFILELIST_UPATED:
            if (!isIncoming()) break;
            refreshContact();
            displayAnnotationOnMapView();
            updateNavigationBar();
            break;
        case EVENT_RECENTS_CHANGED: {
            if (!recentEntry_) break;
            // Three outcomes: no row left for the contact closes the screen, a row with the shown
            // id replaces the copy, and a row with another id is ignored. With 41 shown, a newer
            // row 42 leaves 41 on the map.
            const auto row = Recents::getEntry(contact_);
            if (!row) {
                onBackPressed();
            } else if (row->historyId == recentEntry_->historyId) {
                recentEntry_ = row;
                displayAnnotationOnMapView();
            }
            break;
        }
        case EVENT_HISTORY_CHANGED: {
            const auto change = std::dynamic_pointer_cast<const HistoryChangedEvent>(event);
            if (!historyItemLocation_ || !change) break;
            // The store may report the entry through another object of the same id.
            const auto shownId = historyItemLocation_->itemId();
            bool listed = change->find(historyItemLocation_, false, true, true);
            // If the shown entry has id 7, another object with id 7 in either list counts as a
            // match. An id that tests false never matches this way.
            for (const auto& items : {change->deleted(), change->changed()})
                for (const auto& item : items) listed |= item && shownId && item->itemId() == shownId;
            if (!listed) break;
            const auto history = Tovik::getClient()->getHistory();
            auto reloaded = history ? std::dynamic_pointer_cast<HistoryItemLocation>(
                                          history->getHistoryItemUsingId(historyItemLocation_->itemId()))
                                    : nullptr;
            // Null when there is no history, the entry is gone, or the id no longer gives a
            // location entry; nothing is left to show then.
            if (!reloaded) {
                onBackPressed();
                return;
            }
            historyItemLocation_ = std::move(reloaded);
            displayAnnotationOnMapView();
            break;
        }
        case EVENT_CONTACTS_CHANGED: {
            // Done before the check below, so the change is compared with the current contact
            // object, and contact_ stays fresh even if the change is about someone else.
            refreshContact();
            const auto change = std::dynamic_pointer_cast<const ContactChangeEvent>(event);
            if (change && change->containsContact(contact_)) {
                displayAnnotationOnMapView();
                updateNavigationBar();
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace tovik
