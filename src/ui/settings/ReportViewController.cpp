/*
 * Builds the report form, takes the user's text to the client through two timed waits, and learns
 * the outcome from an event. Control runs from the send button through sendProblemReport() and
 * submitFinal() to onEvent(), for which the screen registers itself as a listener once its view is
 * set up. Two flags tie the steps together: busy_ pairs the showing and hiding of the wait
 * display, and returningToDelegate_ is shared by the two ways out, back and sent, so that only the
 * first of them acts.
 */
#include "ui/settings/ReportViewController.h"

#include <cmath>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/Customization.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/log/Log.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/UrlOpener.h"

namespace tovik {

// The text only waits in reportText until viewDidLoad() copies it into the text view. An empty
// string leaves the view's text alone, so the placeholder can show.
std::shared_ptr<ReportViewController> ReportViewController::initWithText(std::string text) {
    auto screen = std::make_shared<ReportViewController>();
    screen->reportText = std::move(text);
    return screen;
}

ReportViewController::~ReportViewController() { delegate.reset(); }

// Works only while a shared_ptr owns the screen, so it cannot be used from the constructor or the
// destructor.
std::shared_ptr<ReportViewController> ReportViewController::self() {
    return std::dynamic_pointer_cast<ReportViewController>(shared_from_this());
}

void ReportViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    const kit::Rect bounds = kit::Screen::bounds();
    view_->setFrame(bounds);
    labelInformation_ = std::make_shared<kit::ui::Label>();
    labelInformation_->numberOfLines = 0;
    // The height of 60 and the tops of the two views below are starting values.
    // placeBelowTheCaption() replaces them once the caption text is known, but keeps the left
    // edges, the widths and the heights of 200 and 44.
    labelInformation_->setFrame({16, 10, bounds.width() - 32, 60});
    textReport_ = std::make_shared<kit::ui::TextView>();
    textReport_->setFrame({5, 80, bounds.width() - 10, 200});
    buttonSupport_ = std::make_shared<kit::ui::Button>();
    buttonSupport_->setFrame({16, 295, bounds.width() - 32, 44});
    buttonSupport_->addTarget([this] { supportWebsiteButtonPressed(); }, kit::ui::ControlEvent::TouchUpInside);
    view_->addSubview(labelInformation_);
    view_->addSubview(textReport_);
    view_->addSubview(buttonSupport_);
}

void ReportViewController::viewDidLoad() {
    busy_ = false;
    ThemeSettings::buttonThemeNormal(*buttonSupport_);
    buttonSupport_->setTitle(SystemHelper::localize("options_support_faq"), kit::ui::ControlState::Normal);
    title = SystemHelper::localize("feedback_title");
    navigationItem()->title = title;
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    // The button handlers hold the screen weakly: they do not keep it alive, and a press that
    // arrives after it is gone does nothing.
    const std::weak_ptr<ReportViewController> weak = self();
    navigationItem()->setRightBarButtonItems({UINavigationBarTovik::createNavButton(
        SystemHelper::localize("button_send"), kit::ui::BarButtonItem::Style::Done, [weak] {
            if (auto screen = weak.lock()) screen->sendProblemReport();
        })});
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    textReport_->accessibilityLabel = SystemHelper::localize("label_problem_description");
    textReport_->placeholder = textReport_->accessibilityLabel;
    textReport_->textColor = ThemeSettings::getTextFieldTextColor();
    textReport_->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    textReport_->placeholderColor = ThemeSettings::getTextFieldPlaceholderColor();
    if (!reportText.empty()) textReport_->text = reportText;
    labelInformation_->text = SystemHelper::localize("feedback_caption");
    labelInformation_->textColor = ThemeSettings::getTextColor();
    // Has to follow the setting of the caption text, because that text is what gets measured.
    placeBelowTheCaption();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
}

// Stacks the views from the caption's measured height, rounded up so that a fraction does not cut
// the last line. A caption at y 10 that measures 33.4 becomes 34 high; the description then starts
// at 10 + 34 + 10 = 54 and, being 200 high, puts the button at 54 + 200 + 15 = 269.
void ReportViewController::placeBelowTheCaption() {
    const kit::Rect caption = labelInformation_->frame();
    const double height = std::ceil(kit::TextLayout::measure(labelInformation_->text, labelInformation_->font,
                                                             caption.width(), kit::TextLayout::Lines::Wrapped)
                                        .height);
    labelInformation_->setFrame({caption.x(), caption.y(), caption.width(), height});
    const kit::Rect text = textReport_->frame(), button = buttonSupport_->frame();
    const double textTop = caption.y() + height + kCaptionGap;
    textReport_->setFrame({text.x(), textTop, text.width(), text.height()});
    buttonSupport_->setFrame({button.x(), textTop + text.height() + kButtonGap, button.width(), button.height()});
}

void ReportViewController::viewDidAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/MyInfo/About/Reports");
}

void ReportViewController::viewWillDisappear(bool) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
}

void ReportViewController::sendProblemReport() {
    // Blanks count as a description; only no text at all is refused.
    if (textReport_->text.empty()) {
        alertMessage(SystemHelper::localize("details_problem_description"));
        return;
    }
    textReport_->resignFirstResponder();
    setWorking();
    auto* config = TovikConfig::get();
    // Stored before anything is submitted, in whole seconds, so it marks the attempt: a send that
    // fails later does not take it back.
    config->setLastReportDate(std::floor(kit::Clock::nowSinceReferenceDate()));
    config->saveConfig();
    kit::log::flush();
    const std::weak_ptr<ReportViewController> weak = self();
    // If the screen no longer exists when the wait ends, the chain stops here and nothing is
    // submitted.
    kit::DispatchQueue::main()->after(kFirstWaitSeconds, [weak] {
        if (auto screen = weak.lock()) screen->submitFinal();
    });
}

void ReportViewController::submitFinal() {
    // A wait on the clock rather than a blocked main thread; the log keeps coming in meanwhile.
    const std::weak_ptr<ReportViewController> weak = self();
    kit::DispatchQueue::main()->after(kSecondWaitSeconds, [weak] {
        auto screen = weak.lock();
        if (screen == nullptr) return;
        // This flush takes in what was logged during the waits, so it has to come before the
        // submit. The description is also read only now, so the report carries the text as it
        // stands at this moment, not as it was when send was pressed.
        kit::log::flush();
        Tovik::getClient()->submitReport(screen->textReport_->text);
    });
}

void ReportViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (event->type() == EVENT_REPORT_SENT) {
        setIdle();
        TovikAppDelegate::sharedInstance().showStatusBarMessage(SystemHelper::localize("report_user_sent"),
                                                                kSentMessageSeconds, "users.png");
        // When back was pressed while the report was under way, the user still sees the sent
        // message, but the delegate is not asked to remove a screen that is already leaving.
        if (returningToDelegate_) return;
        // Set before the call, so that a back press or a second sent event arriving during or
        // after it finds the way out already taken.
        returningToDelegate_ = true;
        if (auto told = delegate.lock()) told->reportViewController(*this);
        return;
    }
    // The listener hears other errors too; those with another code are none of this form's
    // business and leave the wait display up. The way out is not marked as taken here, so back
    // still works after a failure.
    if (event->type() == EVENT_ERROR && event->errorCode() == CLIENT_ERROR_REPORT_NOT_SENT) {
        alertMessage(SystemHelper::localize("send_report_failed"));
        setIdle();
    }
}

void ReportViewController::setWorking() {
    if (busy_) return;
    busy_ = true;
    TovikAppDelegate::sharedInstance().showBusyHud(true, SystemHelper::localize("hint_wait"));
}

// Does nothing unless setWorking() ran before, so an event that arrives while this form is not
// sending does not hide a wait display that someone else put up.
void ReportViewController::setIdle() {
    if (!busy_) return;
    TovikAppDelegate::sharedInstance().showBusyHud(false, "");
    busy_ = false;
}

void ReportViewController::alertMessage(const std::string& message) {
    kit::ui::AlertView::make(SystemHelper::localize("alert_information"), message, {},
                             SystemHelper::localize("button_dismiss"), {})
        ->show();
}

void ReportViewController::supportWebsiteButtonPressed() {
    kit::ui::UrlOpener::openURL(TovikClient::getCustomization()->supportUrl());
}

// A second press during the animated pop would otherwise pop the screen underneath as well.
void ReportViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
