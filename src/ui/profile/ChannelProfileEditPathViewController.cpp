/*
 * Builds the page where a channel's web path is typed behind the public host, and drives its
 * check. Each edit decides whether the check button stands in the navigation bar; the button sends
 * the trimmed path to the client, and the answer comes back through onEvent, which stores the
 * verdict and ends the busy state. The page listens to the client from viewWillAppear until
 * viewWillDisappear. Going back hands the page itself to the delegate, which can then read the
 * path and its verdict.
 */
#include "ui/profile/ChannelProfileEditPathViewController.h"

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationItem.h"

namespace tovik {

namespace {
constexpr double kRowTop = 20;
constexpr double kRowHeight = 32;
}  // namespace

std::shared_ptr<ChannelProfileEditPathViewController> ChannelProfileEditPathViewController::initWithPath(
    const std::optional<std::string>& path) {
    // A missing path and an empty one both become "", so later comparisons have one case for "no
    // path yet".
    return std::make_shared<ChannelProfileEditPathViewController>(path.value_or(""));
}

ChannelProfileEditPathViewController::ChannelProfileEditPathViewController(std::string path)
    : selectedPath_(std::move(path)) {
    hidesBottomBarWhenPushed = true;
}

ChannelProfileEditPathViewController::~ChannelProfileEditPathViewController() = default;

std::string ChannelProfileEditPathViewController::publicWebPrefix() {
    std::string base = Constants::channelsBaseUrl();
    const auto scheme = base.find("://");
    if (scheme != std::string::npos) base = base.substr(scheme + 3);
    // With no slash left, find gives npos and substr keeps the whole host.
    return base.substr(0, base.find('/')) + "/";
}

std::string ChannelProfileEditPathViewController::currentPath() const {
    const std::string& text = pathText_->text;
    const auto first = text.find_first_not_of(" \t");
    // Text of blanks alone must return here: substr throws when its start is npos.
    if (first == std::string::npos) return "";
    // The last index counts too, hence the + 1: for two spaces, "ab" and a space, first is 2, last
    // is 3 and the length is 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool ChannelProfileEditPathViewController::hasNewPath() const {
    const std::string path = currentPath();
    // An emptied field and the unchanged path both count as nothing new, so neither gets a check
    // button.
    return !path.empty() && path != selectedPath_;
}

void ChannelProfileEditPathViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const auto& root = view();
    // The widths below are derived from the view's width; with 0 the text field's width would come
    // out negative.
    if (root->bounds().width() <= 0) root->setFrame(kit::Screen::bounds());
    const double width = root->bounds().width();
    root->backgroundColor = ThemeSettings::getBackgroundColor();
    spinner_->hidden = true;
    pathLabel_->text = publicWebPrefix();
    pathLabel_->textColor = ThemeSettings::getTextColor();
    const double labelWidth =
        SystemHelper::sizeWithFontNoWrap(pathLabel_->text, pathLabel_->font, {width, kRowHeight}).width;
    pathLabel_->setFrame({10, kRowTop, labelWidth, kRowHeight});
    // The field ends at width - 40 whatever the label's width, 4 short of the spinner at width -
    // 36. With a width of 320 and a label of 100 it runs from 110 to 280.
    pathText_->setFrame({10 + labelWidth, kRowTop, width - labelWidth - 50, kRowHeight});
    pathText_->backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    pathText_->textColor = ThemeSettings::getTextFieldTextColor();
    if (!selectedPath_.empty()) pathText_->text = selectedPath_;
    // The text field belongs to this page and keeps the handler; a strong pointer in it would form
    // a cycle and the page would never be freed.
    const std::weak_ptr<ChannelProfileEditPathViewController> weak =
        std::static_pointer_cast<ChannelProfileEditPathViewController>(shared_from_this());
    pathText_->addTarget(
        [weak] {
            if (const auto screen = weak.lock()) screen->onPathTextChanged();
        },
        kit::ui::ControlEvent::EditingChanged);
    // Centres the spinner in the row: (32 - 20) / 2 = 6.
    spinner_->setFrame({width - 36, kRowTop + 6, 20, 20});
    helpLabel_->text = SystemHelper::localize("label_tovik_url_help");
    helpLabel_->numberOfLines = 0;
    helpLabel_->textAlignment = kit::ui::TextAlignment::Center;
    helpLabel_->textColor = ThemeSettings::getTextColor();
    // Measured at the same width as the frame below, so that the wrapped lines fit the height.
    const double helpHeight = SystemHelper::sizeWithFont(helpLabel_->text, helpLabel_->font, {width - 20, 400}).height;
    helpLabel_->setFrame({10, kRowTop + kRowHeight + 16, width - 20, helpHeight});
    for (const std::shared_ptr<kit::ui::View>& part :
         std::initializer_list<std::shared_ptr<kit::ui::View>>{pathLabel_, pathText_, spinner_, helpLabel_})
        root->addSubview(part);
}

void ChannelProfileEditPathViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Tovik::getClient()->addListener(std::dynamic_pointer_cast<EventListener>(shared_from_this()));
    const std::weak_ptr<ChannelProfileEditPathViewController> weak =
        std::static_pointer_cast<ChannelProfileEditPathViewController>(shared_from_this());
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (const auto screen = weak.lock()) screen->onBackPressed();
    })});
    title = SystemHelper::localize("label_tovik_url");
    navigationItem()->title = title;
}

void ChannelProfileEditPathViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void ChannelProfileEditPathViewController::viewWillDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::dynamic_pointer_cast<EventListener>(shared_from_this()));
    ViewController::viewWillDisappear(animated);
}

void ChannelProfileEditPathViewController::onPathTextChanged() {
    // A typed path is valid only once checked; an emptied field hands back the empty path.
    isValidCheck_ = !hasNewPath();
    // The button itself is the record of what is shown, so it is made or removed when the state
    // changes and left alone on the keystrokes between.
    const bool shown = navigationItem()->rightBarButtonItem() != nullptr;
    if (hasNewPath() && !shown) {
        const std::weak_ptr<ChannelProfileEditPathViewController> weak =
            std::static_pointer_cast<ChannelProfileEditPathViewController>(shared_from_this());
        navigationItem()->setRightBarButtonItem(UINavigationBarTovik::createNavButton(
            SystemHelper::localize("button_check"), kit::ui::BarButtonItem::Style::Done, [weak] {
                if (const auto screen = weak.lock()) screen->onNavButtonCheck();
            }));
    } else if (!hasNewPath() && shown) {
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

void ChannelProfileEditPathViewController::onNavButtonCheck() {
    // isChecking_ stays set until updateWithStatus clears it, so a second press meanwhile sends
    // nothing.
    if (isChecking_ || !hasNewPath()) return;
    isChecking_ = true;
    spinner_->hidden = false;
    spinner_->startAnimating();
    Tovik::getClient()->checkChannelProfilePath(currentPath());
}

void ChannelProfileEditPathViewController::onEvent(const std::shared_ptr<const Event>& event) {
    const char* status = nullptr;
    switch (event->type()) {
        case EVENT_CHANNEL_PROFILE_SUCCESS:
            isValidCheck_ = true;
            status = "url_available";
            break;
        case EVENT_CHANNEL_PROFILE_INVALID:
            isValidCheck_ = false;
            status = "url_invalid";
            break;
        case EVENT_CHANNEL_PROFILE_UNAVAILABLE:
            isValidCheck_ = false;
            status = "url_not_available";
            break;
        // Other events must not end a running check, so they leave the spinner and both flags as
        // they are.
        default: return;
    }
    updateWithStatus(SystemHelper::localize(status));
}

void ChannelProfileEditPathViewController::updateWithStatus(const std::string& status) {
    spinner_->stopAnimating();
    spinner_->hidden = true;
    // Cleared before the test for an empty text, so a status without words still allows the next
    // check and merely shows no alert.
    isChecking_ = false;
    if (status.empty()) return;
    kit::ui::AlertView::make(SystemHelper::localize("title_check_status"), status, {},
                             SystemHelper::localize("button_ok"), {})
        ->show();
}

void ChannelProfileEditPathViewController::onBackPressed() {
    // Nothing in this class clears the flag, so repeated presses tell the delegate once.
    if (isReturningToDelegate_) return;
    isReturningToDelegate_ = true;
    if (const auto opener = delegate.lock()) opener->channelProfileEditPathViewController(*this);
}

}  // namespace tovik
