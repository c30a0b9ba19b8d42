/*
 * Builds the sign-in banner and keeps its two lines of text in step with the client.
 * awakeFromNib() loads the content, keeps pointers to its parts and then registers for events.
 * From there onEvent() changes the texts as events arrive, while update() works them out afresh
 * from the client's last error and sign-in state. The texts shown are state themselves: update()
 * and onButtonUrl() compare them with localized strings to decide whether there is a link and
 * where it leads.
 */
#include "ui/common/StatusHeaderView.h"

#include <random>

#include <fmt/format.h>

#include "app/TovikAppDelegate.h"
#include "config/LanguageManager.h"
#include "config/ThemeSettings.h"
#include "foundation/Constants.h"
#include "foundation/Deployment.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/SessionEvents.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"
#include "transport/NetworkInfoImpl.h"

namespace tovik {

namespace {
bool sameIgnoringCase(const std::string& a, const std::string& b) { return StringHelper::safeCompareIgnoreCase(a, b); }

// Labels keep their x, y and height and reach to 10 points before the screen's edge.
void fitToScreen(kit::ui::Label& label) {
    // On a screen 320 wide a label at x 52 becomes 320 - 62 = 258 wide and ends at 310. Content
    // registered elsewhere under the same name is fitted in this way too.
    kit::Rect f = label.frame();
    label.setFrame({f.x(), f.y(), kit::Screen::bounds().width() - (f.x() + 10), f.height()});
}
}  // namespace

void StatusHeaderView::registerNib() {
    kit::ui::NibRegistry::registerNib("StatusHeaderView", [] {
        // The width is read when the content is built, not when the builder is registered.
        double w = kit::Screen::bounds().width();
        auto content = std::make_shared<StatusHeaderContent>();
        content->setFrame({0, 0, w, 50});
        content->imageStatus = std::make_shared<kit::ui::ImageView>();
        content->imageStatus->setFrame({10, 9, 32, 32});
        content->imageStatus->contentMode = kit::ui::ContentMode::Center;
        content->spinner = std::make_shared<kit::ui::ActivityIndicatorView>();
        // Shares its centre (26, 25) with the icon, so the two can take each other's place without
        // a shift.
        content->spinner->setFrame({16, 15, 20, 20});
        content->labelTitle = std::make_shared<kit::ui::Label>();
        content->labelTitle->setFrame({52, 6, w - 62, 20});
        content->labelTitle->font = kit::Font::boldSystemFont(15);
        content->labelDetail = std::make_shared<kit::ui::Label>();
        content->labelDetail->setFrame({52, 26, w - 62, 18});
        content->labelDetail->font = kit::Font::systemFont(13);
        content->buttonUrl = std::make_shared<kit::ui::Button>();
        // Covers both labels from their left edge to the screen's edge over the full height. It is
        // added last, so it lies above them and takes the touch.
        content->buttonUrl->setFrame({52, 0, w - 52, 50});
        content->buttonUrl->accessibilityIdentifier = "status_header_link";
        content->buttonUrl->hidden = true;
        for (const std::shared_ptr<kit::ui::View>& part :
             std::initializer_list<std::shared_ptr<kit::ui::View>>{content->imageStatus, content->spinner,
                                                                    content->labelTitle, content->labelDetail,
                                                                    content->buttonUrl}) {
            content->addSubview(part);
        }
        return content;
    });
}

void StatusHeaderView::awakeFromNib() {
    // Content that was registered under the name earlier is kept.
    if (!kit::ui::NibRegistry::hasNib("StatusHeaderView")) registerNib();
    contentView = kit::ui::NibRegistry::load<StatusHeaderContent>("StatusHeaderView");
    // Without content the part pointers stay null and no listener is added; update() and onEvent()
    // check contentView for this case.
    if (contentView == nullptr) return;
    imageStatus = contentView->imageStatus;
    labelTitle = contentView->labelTitle;
    labelDetail = contentView->labelDetail;
    spinner = contentView->spinner;
    buttonUrl = contentView->buttonUrl;
    addSubview(contentView);
    // The handler holds a plain this, since a shared pointer would make the banner and its own
    // button keep each other alive.
    buttonUrl->addTarget([this] { onButtonUrl(); }, kit::ui::ControlEvent::TouchUpInside);

    // The minimum scale factors of the platform read as minimum font sizes here.
    labelTitle->text.clear();
    labelDetail->text.clear();
    labelTitle->minimumFontSize = kTitleMinimumFontSize;
    labelDetail->minimumFontSize = kDetailMinimumFontSize;
    imageStatus->image = nullptr;
    // Visibility is set by hand, because showSpinner() and hideSpinner() read the hidden flag to
    // know which state they are in.
    spinner->hidesWhenStopped = false;
    spinner->stopAnimating();
    spinner->hidden = true;
    contentView->backgroundColor = ThemeSettings::getInfoHeaderBackgroundColor();
    labelTitle->textColor = ThemeSettings::getInfoHeaderTitleTextColor();
    // The spinner turns in the title's colour, which the banner's background carries.
    spinner->tintColor = ThemeSettings::getInfoHeaderTitleTextColor();
    labelDetail->textColor = ThemeSettings::getInfoHeaderDetailTextColor();
    fitToScreen(*labelTitle);
    fitToScreen(*labelDetail);
    // Comes last, as an event handled earlier would find parts not yet set. shared_from_this()
    // also needs the banner to be owned by a shared pointer already, so this method cannot run
    // from a constructor.
    Tovik::getClient()->addListener(std::dynamic_pointer_cast<EventListener>(shared_from_this()));
}

// The title comes as a key and is localized here; the detail comes as finished text.
void StatusHeaderView::show(const std::string& titleKey, const std::string& detailText) {
    labelTitle->text = SystemHelper::localize(titleKey);
    labelDetail->text = detailText;
}

void StatusHeaderView::update() {
    if (contentView == nullptr) return;
    const auto& client = Tovik::getClient();
    int code = client->lastErrorCode();
    // The link follows the texts shown before this update.
    bool link = sameIgnoringCase(labelTitle->text, SystemHelper::localize("error_banned")) ||
                labelDetail->text == SystemHelper::localize("hotspot_login_required");
    buttonUrl->hidden = !link;
    labelDetail->textColor = link ? std::optional(linkColor()) : ThemeSettings::getInfoHeaderDetailTextColor();
    // Without an error the sign-in state picks the texts, and a sign-in under way is asked about
    // before a completed one.
    if (code == CLIENT_ERROR_NONE) {
        if (client->signingIn()) {
            show("status_channel_connecting", SystemHelper::localize("hint_wait"));
            showSpinner();
        } else if (client->signedIn()) {
            show("label_connected", SystemHelper::localize("text_online"));
        } else {
            show("status_offline", SystemHelper::localize("info_disconnected"));
        }
        // Set even while the spinner covers for the icon, so that hideSpinner() brings back the
        // right picture.
        imageStatus->image = ThemeSettings::imageNamed("statusinformation.png");
        return;
    }
    auto error = client->lastErrorEvent();
    std::string title = error != nullptr ? error->errorText() : std::string();
    // The event's own text wins, and the text for the code fills in when there is no event or its
    // text is empty.
    if (title.empty()) title = LanguageManager::getErrorString(code);
    std::string detail = LanguageManager::getErrorDetailString(code);
    // A title "No connection" with the detail "no connection" would say the same thing twice, so
    // only the title stays.
    if (sameIgnoringCase(title, detail)) detail.clear();
    labelTitle->text = title;
    labelDetail->text = detail;
    imageStatus->image = ThemeSettings::imageNamed("statuserror.png");
}

void StatusHeaderView::onEvent(const std::shared_ptr<const Event>& event) {
    if (event == nullptr || contentView == nullptr) return;
    const auto& client = Tovik::getClient();
    switch (event->type()) {
        case EVENT_SIGN_IN_STARTED:
            show("status_channel_connecting", SystemHelper::localize("hint_wait"));
            showSpinner();
            break;
        case EVENT_SIGN_IN_COMPLETED:
            show("label_connected", SystemHelper::localize("text_online"));
            hideSpinner();
            break;
        // The texts stay as they are; only the spinner gives way to the icon.
        case EVENT_SIGN_IN_FAILED: hideSpinner(); break;
        case EVENT_ERROR:
            // Only the hotspot error sets texts here; for other errors the texts wait for
            // update(). The link button is not touched either, so the next update() is what offers
            // the link for this detail.
            if (event->errorCode() == CLIENT_ERROR_HOTSPOT_LOGIN_NEEDED) {
                show("status_offline", SystemHelper::localize("hotspot_login_required"));
            }
            hideSpinner();
            break;
        case EVENT_SIGN_OUT_COMPLETED:
        case EVENT_RECONNECT_CANCELED:
            // A sign-out that a new sign-in has overtaken changes nothing.
            if (client->signingIn() || client->signedIn()) break;
            show("status_offline", SystemHelper::localize("info_disconnected"));
            hideSpinner();
            break;
        case EVENT_RECONNECT_COUNT_DOWN:
            // An event of this type but of another class is ignored.
            if (const auto* countdown = dynamic_cast<const CountDownEvent*>(event.get())) {
                reconnectCountdown(countdown->secondsRemaining());
            }
            break;
        case EVENT_SIGN_IN_CANCELLED:
            // Asks the client again, since the cancelling may be over by the time the event is
            // handled.
            if (client->isSignInCancelled()) show("status_cancel_signin", SystemHelper::localize("info_disconnecting"));
            break;
        default: break;
    }
}

void StatusHeaderView::reconnectCountdown(int seconds) {
    // At zero the countdown is over: with a network the banner says it is connecting, without one
    // both lines carry the no-connection text. A value of 5 goes on to the line below, with the 5
    // between the two localized parts.
    if (seconds <= 0) {
        bool connected = NetworkInfoImpl::instance().isConnected();
        show(connected ? "status_channel_connecting" : "error_no_connection",
             SystemHelper::localize(connected ? "hint_wait" : "error_no_connection"));
        return;
    }
    labelTitle->text = SystemHelper::localize("info_cant_join");
    labelDetail->text = fmt::format("{} {} {}", SystemHelper::localize("reconnecting_in"), seconds,
                                    SystemHelper::localize("seconds"));
}

std::string StatusHeaderView::connectivityCheckUrl() {
    // Seeded once at the first call; later calls draw the next number from the same generator.
    static std::mt19937 generator{std::random_device{}()};
    uint32_t number = static_cast<uint32_t>(generator());
    return fmt::format("http://{}/check?{}", Deployment::get().mainWebDomain, number);
}

void StatusHeaderView::onButtonUrl() {
    // Goes by the texts at the moment of the tap, with the same two comparisons as update(). If an
    // event has changed them since the link was offered, the new texts decide, and a tap may then
    // open nothing.
    if (sameIgnoringCase(labelTitle->text, SystemHelper::localize("error_banned"))) {
        TovikAppDelegate::sharedInstance().gotoUrl(fmt::format("{}/tos/", Constants::webUrl()));
    } else if (labelDetail->text == SystemHelper::localize("hotspot_login_required")) {
        TovikAppDelegate::sharedInstance().gotoUrl(connectivityCheckUrl());
    }
}

void StatusHeaderView::showSpinner() {
    // A repeated call returns here, so an event that comes twice does not start the animation
    // again. Past this point spinner and icon swap, one shown as the other hides.
    if (!spinner->hidden) return;
    spinner->hidden = false;
    imageStatus->hidden = true;
    spinner->startAnimating();
}

void StatusHeaderView::hideSpinner() {
    if (spinner->hidden) return;
    spinner->hidden = true;
    imageStatus->hidden = false;
    spinner->stopAnimating();
}

}  // namespace tovik
