/*
 * Runs a form that gets one link for a list of history items and hands it to the channel the user
 * picked. A button calls pick, which copies the typed texts into members and then either reuses
 * the stored link or sends the items to the hub and hides the form behind a spinner. The hub's
 * answer reaches onEvent, which stores the link and calls share to open the composer for the
 * remembered channel. A completed share or the Cancel button ends in closeWindow, which tells the
 * opener, while a cancelled or failed composer leaves the form up.
 */
#include "ui/history/ShareMessagesViewController.h"

#include <nlohmann/json.hpp>

#include "app/AnalyticsTrackerImpl.h"
#include "app/SocialSharing.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/SocialComposeViewController.h"
#include "ui/common/InformationAlert.h"
#include "ui/common/SettingCells.h"
#include "ui/common/UIScrollViewEx.h"
#include "ui/profile/TextInputKinds.h"

namespace tovik {

namespace {

// These four values are matched against messageType() of the hub's shared-messages event in
// onEvent. The two failures are handled alike, and a value outside the four only ends the busy
// state.
constexpr int kShareLinkReady = 0;
constexpr int kShareFailedBeforeUpload = 1;
constexpr int kShareUploadFailed = 2;
constexpr int kSocialPostFinished = 3;
constexpr double kButtonWidth = 240;
constexpr double kButtonHeight = 44;
constexpr const char* kTitleCellIdentifier = "EditingTableViewCell";

// One for the process: a post may end after the form that started it has gone.
SocialSharing& socialSharing() {
    static SocialSharing sharing;
    return sharing;
}

// The break is dropped, not turned into a space, so "one\ntwo" becomes "onetwo".
std::string withoutLineBreaks(const std::string& text) { return text::replace(text, "\n", ""); }

}  // namespace

std::shared_ptr<ShareMessagesViewController> ShareMessagesViewController::initWithSharedItems(
    std::vector<std::shared_ptr<HistoryItem>> items) {
    // The form has to be owned by a shared_ptr from the start, because self() relies on
    // shared_from_this.
    auto screen = std::make_shared<ShareMessagesViewController>();
    screen->arraySharedItems_ = std::move(items);
    return screen;
}

// Views and composers can outlive the form, so their links back to it are cut here. The checks are
// needed because the views exist only once viewDidLoad has run. self() cannot be used in a
// destructor, so the hub listener has to be removed earlier, by viewDidDisappear or closeWindow.
ShareMessagesViewController::~ShareMessagesViewController() {
    if (textViewEx) textViewEx->delegate.reset();
    if (tableTitle) {
        tableTitle->dataSource.reset();
        tableTitle->setDelegate(nullptr);
    }
    if (titleCell_) titleCell_->textField->delegate.reset();
    if (mailComposer_) mailComposer_->mailComposeDelegate.reset();
    if (smsViewController_) smsViewController_->messageComposeDelegate.reset();
    if (currentAlertView_) currentAlertView_->delegate.reset();
    if (keyboardObserver_) kit::ui::NotificationCenter::defaultCenter().removeObserver(*keyboardObserver_);
}

std::shared_ptr<ShareMessagesViewController> ShareMessagesViewController::self() {
    return std::dynamic_pointer_cast<ShareMessagesViewController>(shared_from_this());
}

std::string ShareMessagesViewController::tweetText(const std::string& title, const std::string& description) {
    // Trimming takes away the joining space when the title or the description is empty.
    std::string text = text::trim(title + " " + description);
    const int64_t tagLength = text::utf16Length(kTweetTag);
    const int64_t limit = kMaxTweetLength - tagLength;
    // The tag takes 7 units, so the limit is 110 - 7 = 103. A title of 40 and a description of 80
    // join to 121 units: the text is cut to 100, "..." makes it 103 and the tag 110. A text of
    // exactly 103 stays whole. The cut is measured in UTF-16 units but made at a byte offset,
    // since the string is UTF-8.
    if (text::utf16Length(text) > limit) text = text.substr(0, text::utf8PrefixOfUtf16Units(text, limit - 3)) + "...";
    return text + kTweetTag;
}

// ---- Life cycle ---------------------------------------------------------------------------------

void ShareMessagesViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // layOut computes every frame once from these bounds, so a view that has no width yet takes
    // the screen's size first.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    // This must come first: setTexts and updateThemeDetails use the views it creates without
    // checking them for null.
    layOut();
    setTexts();
    updateThemeDetails();
}

void ShareMessagesViewController::layOut() {
    const auto weak = std::weak_ptr<ShareMessagesViewController>(self());
    // Wraps a member function as a button action. The form owns its buttons, so a strong capture
    // would be a cycle that keeps both alive; with the weak one, an action that fires after the
    // form is gone does nothing.
    const auto act = [weak](void (ShareMessagesViewController::*action)()) {
        return [weak, action] {
            if (const auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    const double width = view()->bounds().width();
    const double height = view()->bounds().height();
    // Below the status bar, which the black strip covers while the form shows.
    uiBar = std::make_shared<kit::ui::NavigationBar>();
    uiBar->setFrame({0, kStatusBarHeight, width, kit::ui::NavigationBar::kHeight});
    buttonCancel = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_cancel"),
                                                         kit::ui::BarButtonItem::Style::Bordered,
                                                         act(&ShareMessagesViewController::onButtonCancel));
    auto formItem = std::make_shared<kit::ui::NavigationItem>();
    formItem->setLeftBarButtonItems({buttonCancel});
    uiBar->setItems({formItem});
    itemDone = std::make_shared<kit::ui::NavigationItem>();
    // Leaving this item has to go through doneEditing, which pops it and clears doneButton_
    // together. A back button would pop it and leave the flag set.
    itemDone->hidesBackButton = true;
    itemDone->setRightBarButtonItem(UINavigationBarTovik::createNavButton(
        SystemHelper::localize("button_done"), kit::ui::BarButtonItem::Style::Done,
        act(&ShareMessagesViewController::doneEditing)));
    view()->addSubview(uiBar);

    const double top = kStatusBarHeight + kit::ui::NavigationBar::kHeight;
    scrollView = std::make_shared<UIScrollViewEx>(kit::Rect{0, top, width, height - top});
    view()->addSubview(scrollView);

    tableTitle = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableTitle->setFrame({0, 0, width, 64});
    tableTitle->scrollEnabled = false;
    // The same constant names the nib and the reuse identifier. Registration has to precede the
    // direct cellForRowAtIndexPath call below, which dequeues by that identifier.
    tableTitle->registerNib(kTitleCellIdentifier, kTitleCellIdentifier);
    tableTitle->backgroundColor = kit::Color::clearColor();
    tableTitle->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableTitle->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    scrollView->addSubview(tableTitle);
    // The one row is made at once: the form reads its field at any pick.
    cellForRowAtIndexPath(*tableTitle, {0, 0});

    textViewEx = std::make_shared<kit::ui::TextView>();
    // Starts 10 below the 64 high title table and ends at 174, which leaves 16 before the first
    // button at 190.
    textViewEx->setFrame({10, 74, width - 20, 100});
    textViewEx->font = kit::Font::systemFont(15);
    textViewEx->returnKeyType = kReturnKeyDone;
    textViewEx->borderWidth = 1;
    textViewEx->cornerRadius = 6;
    textViewEx->delegate = std::static_pointer_cast<kit::ui::TextViewDelegate>(self());
    scrollView->addSubview(textViewEx);

    double y = 190;
    for (auto [button, action] :
         {std::pair{&buttonFacebook, &ShareMessagesViewController::onButtonFacebook},
          std::pair{&buttonTwitter, &ShareMessagesViewController::onButtonTwitter},
          std::pair{&buttonEmail, &ShareMessagesViewController::onButtonEmail},
          std::pair{&buttonSms, &ShareMessagesViewController::onButtonSms}}) {
        *button = std::make_shared<kit::ui::Button>();
        (*button)->setFrame({(width - kButtonWidth) / 2, y, kButtonWidth, kButtonHeight});
        (*button)->addTarget(act(action), kit::ui::ControlEvent::TouchUpInside);
        scrollView->addSubview(*button);
        y += kButtonHeight + 10;
    }
    // Four buttons, each taking 44 plus a gap of 10, move y from 190 to 406, so the content ends
    // 10 below the last one.
    scrollView->contentSize = {width, y};

    spinner = std::make_shared<kit::ui::ActivityIndicatorView>();
    spinner->setFrame({(width - 37) / 2, height / 2 - 40, 37, 37});
    // The spinner and the label belong to the main view, not to the scroll view, because setBusy
    // hides the scroll view while they show. With a height of 480 the spinner covers 200 to 237
    // and the label starts at 240.
    view()->addSubview(spinner);
    labelInfo = std::make_shared<kit::ui::Label>();
    labelInfo->setFrame({10, height / 2, width - 20, 44});
    labelInfo->textAlignment = kit::ui::TextAlignment::Center;
    labelInfo->numberOfLines = 2;
    labelInfo->hidden = true;
    view()->addSubview(labelInfo);

    // Only prepared here: viewDidAppear puts the strip on the view and viewWillDisappear takes it
    // off again.
    statusBarOverlay = std::make_shared<kit::ui::View>();
    statusBarOverlay->setFrame({0, 0, width, kStatusBarHeight});
    statusBarOverlay->backgroundColor = kit::Color::blackColor();
}

void ShareMessagesViewController::setTexts() {
    // At load the bar holds just the form's own item, so that is the top item here. itemDone is
    // not on the bar yet and needs its title set separately.
    uiBar->topItem()->title = SystemHelper::localize("label_share_messages");
    itemDone->title = SystemHelper::localize("label_share_messages");
    textViewEx->placeholder = SystemHelper::localize("share_message_placeholder");
    textViewEx->accessibilityLabel = SystemHelper::localize("edit_channel_description");
    buttonFacebook->setTitle(SystemHelper::localize("button_facebook"), kit::ui::ControlState::Normal);
    buttonTwitter->setTitle(SystemHelper::localize("button_twitter"), kit::ui::ControlState::Normal);
    buttonEmail->setTitle(SystemHelper::localize("button_email"), kit::ui::ControlState::Normal);
    buttonSms->setTitle(SystemHelper::localize("button_sms"), kit::ui::ControlState::Normal);
    // setBusy also passes this text to the screen reader, so it has to make sense when spoken
    // alone.
    labelInfo->text = SystemHelper::localize("label_processing_voice_messages");
}

// Runs at load and again before each appearance, so that a theme changed in between is picked up.
// Whatever is added here must therefore bear being applied repeatedly.
void ShareMessagesViewController::updateThemeDetails() {
    for (auto [button, image] : {std::pair{buttonFacebook, "facebook.png"}, std::pair{buttonTwitter, "twitter.png"},
                                 std::pair{buttonEmail, "e-mail.png"}, std::pair{buttonSms, "sms_btn.png"}}) {
        ThemeSettings::buttonThemeNormal(*button);
        ThemeSettings::addImageToButton(*button, image);
    }
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    textViewEx->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    textViewEx->textColor = ThemeSettings::getTextFieldTextColor();
    textViewEx->placeholderColor = ThemeSettings::getTextFieldPlaceholderColor();
    textViewEx->borderColor = ThemeSettings::getTableGroupSeparatorColor();
    tableTitle->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    tableTitle->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableTitle->separatorInset = {0, 0, 0, 0};
    SystemHelper::adjustGroupTableWidth(tableTitle.get());
    labelInfo->textColor = ThemeSettings::getTextColor();
}

void ShareMessagesViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    updateThemeDetails();
    // An observer that is still registered is kept, so one keyboard notice does not call
    // keyboardShow twice. The theme update stands above this return so that it runs either way.
    if (keyboardObserver_) return;
    const auto weak = std::weak_ptr<ShareMessagesViewController>(self());
    keyboardObserver_ = kit::ui::NotificationCenter::defaultCenter().addObserver(
        kit::ui::Keyboard::kWillShowNotification, [weak](const kit::ui::Notification&) {
            if (const auto screen = weak.lock()) screen->keyboardShow();
        });
}

void ShareMessagesViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/Talk/History/ShareMessages");
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    // Tells viewDidDisappear and closeWindow that there is a listener to take off; whichever runs
    // first clears the flag, and the other then skips the removal.
    listening_ = true;
    view()->addSubview(statusBarOverlay);
}

void ShareMessagesViewController::viewWillDisappear(bool animated) {
    if (keyboardObserver_) kit::ui::NotificationCenter::defaultCenter().removeObserver(*keyboardObserver_);
    // The id is cleared along with the registration; otherwise viewWillAppear would take the
    // observer as still present and the Done item would no longer appear.
    keyboardObserver_.reset();
    statusBarOverlay->removeFromSuperview();
    ViewController::viewWillDisappear(animated);
}

void ShareMessagesViewController::viewDidDisappear(bool animated) {
    // A composer shown over the form hides it too; the hub's answer is still wanted then.
    if (!presentedViewController() && listening_) {
        Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
        listening_ = false;
    }
    ViewController::viewDidDisappear(animated);
}

// ---- The form ----------------------------------------------------------------------------------

std::shared_ptr<kit::ui::TableViewCell> ShareMessagesViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                           kit::ui::IndexPath) {
    // One row only: it keeps its cell, so that a reload keeps what was typed.
    if (titleCell_) return titleCell_;
    titleCell_ =
        std::dynamic_pointer_cast<EditingTableViewCell>(table.dequeueReusableCellWithIdentifier(kTitleCellIdentifier));
    // Reached when the identifier yields no cell or one of another type. titleField then returns
    // null and pick goes on with an empty title.
    if (!titleCell_) return nullptr;
    titleCell_->initTapRecognizer();
    titleCell_->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    titleCell_->label->text = SystemHelper::localize("label_message_title");
    titleCell_->alignCustom();
    const auto& field = titleCell_->textField;
    field->accessibilityLabel = titleCell_->label->text;
    field->delegate = std::static_pointer_cast<kit::ui::TextFieldDelegate>(self());
    field->returnKeyType = kReturnKeyDone;
    field->textColor = ThemeSettings::getTextColor();
    const auto weak = std::weak_ptr<ShareMessagesViewController>(self());
    // Return in the title field ends editing the same way as the Done button. The field is held by
    // the cell and the cell by the form, hence the weak capture.
    field->addTarget(
        [weak] {
            if (const auto screen = weak.lock()) screen->doneEditing();
        },
        kit::ui::ControlEvent::EditingDidEndOnExit);
    return titleCell_;
}

std::shared_ptr<kit::ui::TextField> ShareMessagesViewController::titleField() const {
    return titleCell_ ? titleCell_->textField : nullptr;
}

bool ShareMessagesViewController::shouldChangeCharacters(kit::ui::TextField& field, kit::ui::TextRange range,
                                                         const std::string& replacement) {
    // Checks the length the text would have after the edit. With 138 units in the field, replacing
    // 2 selected ones by 4 gives 140 and is allowed, while replacing them by 5 gives 141 and is
    // refused as a whole, not shortened. A character outside the basic plane, such as most emoji,
    // counts as two.
    return text::utf16Length(field.text) - range.length + text::utf16Length(replacement) <= kMaxTitleLength;
}

bool ShareMessagesViewController::shouldChangeTextInRange(kit::ui::TextView& view, kit::ui::TextRange range,
                                                          const std::string& replacement) {
    // Same sum as for the title, with a limit of 280. A line break counts and is let through here;
    // textViewDidChange takes it out afterwards.
    return text::utf16Length(view.text) - range.length + text::utf16Length(replacement) <= kMaxDescriptionLength;
}

void ShareMessagesViewController::textViewDidChange(kit::ui::TextView& view) {
    // Return ends the description: it never holds a line break.
    if (view.text.find('\n') == std::string::npos) return;
    // Pasted text with breaks takes this path too, so it is joined up and the keyboard closes.
    // Should the assignment call this method again, the test above ends it, as no break is left.
    view.text = withoutLineBreaks(view.text);
    view.resignFirstResponder();
}

void ShareMessagesViewController::keyboardShow() {
    // The notice can come again while the keyboard is up, for instance when focus moves from the
    // title to the description. A second push would leave itemDone on the bar after the single pop
    // in doneEditing.
    if (doneButton_) return;
    uiBar->pushNavigationItem(itemDone);
    doneButton_ = true;
}

void ShareMessagesViewController::doneEditing() {
    if (const auto field = titleField()) {
        // Focus is settled before the bar is put back. Taking focus can raise the keyboard notice,
        // on which keyboardShow pushes itemDone, so the pop has to follow these calls to undo that
        // push as well.
        field->becomeFirstResponder();
        field->resignFirstResponder();
    }
    textViewEx->resignFirstResponder();
    if (doneButton_) {
        uiBar->popNavigationItem();
        doneButton_ = false;
    }
    uiBar->topItem()->title = SystemHelper::localize("label_share_messages");
}

// ---- Picking a channel ----------------------------------------------------------------------------

void ShareMessagesViewController::pick(ShareType type) {
    // Closes the keyboard and restores the bar before the form is hidden or covered by a composer.
    doneEditing();
    const auto field = titleField();
    // The texts are read anew at each pick, so edits made after the upload reach the next
    // composer, although the hub is not asked again and the link stays the same.
    messageTitle_ = field ? field->text : std::string();
    messageDescription_ = withoutLineBreaks(textViewEx->text);
    // Has to be set before share, which chooses the channel by it, and it stays in place during
    // the upload so that onEvent can go on with the same channel.
    shareType_ = type;
    if (shareUrl_) {
        share(*shareUrl_);
        return;
    }
    // Hiding the form takes the channel buttons away, so no second upload can be started by a tap
    // until onEvent calls setIdle.
    setBusy();
    Tovik::getClient()->shareMessages(arraySharedItems_, messageTitle_, messageDescription_);
}

void ShareMessagesViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (event->type() != EVENT_SHARED_MESSAGES) return;
    const auto shared = std::dynamic_pointer_cast<const SharedMessagesEvent>(event);
    if (!shared) return;
    // Comes before the switch so that the form is back whatever the outcome: usable after a
    // failure, and in place beneath a composer that is then cancelled.
    setIdle();
    switch (shared->messageType()) {
        case kShareLinkReady:
            // Stored before sharing, because the composers' end handlers read it for the analytics
            // event. Even an empty link counts as present and stops later picks from uploading
            // again.
            shareUrl_ = shared->messageUrl();
            share(*shareUrl_);
            break;
        case kShareFailedBeforeUpload:
        case kShareUploadFailed: {
            // The hub's own text is preferred, with a general one as the fallback. shareUrl_ is
            // left alone, so as long as there is no link the next pick asks the hub again.
            const std::string message = shared->message();
            alertMessage(message.empty() ? SystemHelper::localize("error_share_messages_failed") : message);
            break;
        }
        case kSocialPostFinished:
            closeWindow(false);
            break;
        default:
            break;
    }
}

void ShareMessagesViewController::share(const std::string& link) {
    switch (shareType_) {
        case kShareFacebook: shareFacebook(link); break;
        case kShareTwitter: shareTwitter(link); break;
        case kShareEmail: shareEmail(link); break;
        case kShareSms: shareSms(link); break;
        default: break;
    }
}

void ShareMessagesViewController::shareFacebook(const std::string& link) {
    // This channel has no end handler here: the form stays open until onEvent receives
    // kSocialPostFinished. An empty link is left out of the parameters and the post carries the
    // texts alone.
    socialSharing().initFacebook();
    nlohmann::json parameters = {{"name", SystemHelper::localize("label_tovik_link_name")},
                                 {"caption", messageDescription_},
                                 {"description", messageTitle_}};
    if (link.empty()) {
        TLOG_INFO("Empty URL");
    } else {
        parameters["link"] = link;
    }
    // The end of the post comes back as the hub's event.
    socialSharing().feedDialogButtonClicked(std::move(parameters));
}

void ShareMessagesViewController::shareTwitter(const std::string& link) {
    TLOG_INFO("shareTwitter: url: {}", link);
    using Compose = kit::ui::SocialComposeViewController;
    const auto composer = Compose::composeViewControllerForServiceType(Compose::Service::Twitter);
    if (!composer) return;
    // The link is attached apart from the text, so it takes none of the 110 units that tweetText
    // allows.
    composer->addURL(link);
    composer->setInitialText(tweetText(messageTitle_, messageDescription_));
    const auto weak = std::weak_ptr<ShareMessagesViewController>(self());
    composer->completionHandler = [weak](Compose::Result result) {
        // The form is for the main thread only, so the result is passed on to that queue. The form
        // is locked there, not before, as it may go away in between. A result other than Done
        // keeps the form and its link.
        kit::DispatchQueue::main()->async([weak, result] {
            const auto screen = weak.lock();
            if (!screen || result != Compose::Result::Done) return;
            AnalyticsTrackerImpl::get().trackEvent("share", "twitter", screen->shareUrl_.value_or(""), 1);
            screen->closeWindow(false);
        });
    };
    presentViewController(composer, true);
}

void ShareMessagesViewController::shareEmail(const std::string& link) {
    // A composer held in the member is still in use; mailComposeControllerDidFinish clears the
    // member and so permits the next one.
    if (mailComposer_) return;
    // The default appearance is set before the composer is created, and each way out has to bring
    // the other one back: the early return below does so, and composerFinished does after the
    // composer has ended.
    ThemeSettings::appearanceDefault();
    if (!kit::ui::MailComposeViewController::canSendMail()) {
        ThemeSettings::appearanceTovik();
        return;
    }
    mailComposer_ = std::make_shared<kit::ui::MailComposeViewController>();
    mailComposer_->mailComposeDelegate = std::static_pointer_cast<kit::ui::MailComposeViewControllerDelegate>(self());
    mailComposer_->setSubject(messageTitle_);
    mailComposer_->setMessageBody(
        SystemHelper::localize("label_tovik_voice_message") + "  \n" + link + " \n\n" + messageDescription_, false);
    presentViewController(mailComposer_, true);
}

void ShareMessagesViewController::shareSms(const std::string& link) {
    // Follows the same pattern as shareEmail, with its own member as the guard and the same switch
    // of appearance. The text message carries only the label and the link, without the typed title
    // or description.
    if (smsViewController_) return;
    ThemeSettings::appearanceDefault();
    if (!kit::ui::MessageComposeViewController::canSendText()) {
        ThemeSettings::appearanceTovik();
        return;
    }
    smsViewController_ = std::make_shared<kit::ui::MessageComposeViewController>();
    smsViewController_->messageComposeDelegate =
        std::static_pointer_cast<kit::ui::MessageComposeViewControllerDelegate>(self());
    smsViewController_->setBody(SystemHelper::localize("label_tovik_voice_message") + "  \n" + link);
    presentViewController(smsViewController_, true);
}

void ShareMessagesViewController::mailComposeControllerDidFinish(kit::ui::MailComposeViewController& controller,
                                                                 kit::ui::MailComposeResult result,
                                                                 const std::string& error) {
    using Result = kit::ui::MailComposeResult;
    // The composer is let go before anything else, so that the form can open a new one if it
    // stays. The controller is not used after the member is reset, since that may have been what
    // kept it alive.
    controller.mailComposeDelegate.reset();
    mailComposer_.reset();
    // A mail saved as a draft counts as shared and closes the form. Failed is not among the shared
    // results, so the alert below is raised only on a form that stays open.
    composerFinished(result == Result::Sent || result == Result::Saved, "email");
    if (result == Result::Failed) alertMessage(error.empty() ? SystemHelper::localize("error_share_mail_failed") : error);
}

void ShareMessagesViewController::messageComposeViewControllerDidFinish(
    kit::ui::MessageComposeViewController& controller, kit::ui::MessageComposeResult result) {
    using Result = kit::ui::MessageComposeResult;
    controller.messageComposeDelegate.reset();
    smsViewController_.reset();
    // Only a sent message counts here. The alert again follows the dismissal, so it does not
    // compete with the composer.
    composerFinished(result == Result::Sent, "sms");
    if (result == Result::Failed) alertMessage(SystemHelper::localize("error_share_sms_failed"));
}

void ShareMessagesViewController::composerFinished(bool shared, const char* channel) {
    ThemeSettings::appearanceTovik();
    // The composer goes first and without animation, because closeWindow then has the opener
    // dismiss the form that was presenting it.
    dismissViewControllerAnimated(false);
    if (!shared) return;
    AnalyticsTrackerImpl::get().trackEvent("share", channel, shareUrl_.value_or(""), 1);
    closeWindow(false);
}

// ---- Busy, alerts, finishing -------------------------------------------------------------------

void ShareMessagesViewController::setBusy() {
    busy_ = true;
    scrollView->hidden = true;
    labelInfo->hidden = false;
    spinner->startAnimating();
    if (kit::ScreenReader::isRunning())
        kit::ScreenReader::post(kit::ScreenReader::Notice::Announcement, labelInfo->text);
}

// Also runs for events that arrive when nothing is pending, such as the end of a post, so it sets
// fixed values and does not depend on the earlier state.
void ShareMessagesViewController::setIdle() {
    busy_ = false;
    scrollView->hidden = false;
    labelInfo->hidden = true;
    spinner->stopAnimating();
}

void ShareMessagesViewController::alertMessage(const std::string& text) {
    // An alert that is being replaced must not report back to the form any more. The new one is
    // kept in the member so that the destructor can cut its link too.
    if (currentAlertView_) currentAlertView_->delegate.reset();
    currentAlertView_ = makeInformationAlert(text, {}, false);
    currentAlertView_->show();
}

void ShareMessagesViewController::onButtonCancel() { closeWindow(true); }

void ShareMessagesViewController::closeWindow(bool canceled) {
    // The listener is removed before the opener is told, so a late answer from the hub, for
    // instance after Cancel during an upload, does not open a composer on a closed form.
    if (listening_) {
        Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
        listening_ = false;
    }
    // Must stay the last step: the opener may dismiss and release the form during this call, so
    // neither this method nor its callers should touch members afterwards. If the opener is
    // already gone, nobody is told.
    if (const auto opener = delegate.lock()) opener->shareMessagesViewController(*this, canceled);
}

}  // namespace tovik
