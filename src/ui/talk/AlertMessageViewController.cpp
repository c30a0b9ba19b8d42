#include "ui/talk/AlertMessageViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/Conversation.h"
#include "contacts/Profile.h"
#include "contacts/User.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/log/Log.h"
#include "kit/ui/Animation.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "ui/common/ToastView.h"
#include "ui/common/UIScrollViewEx.h"

namespace tovik {

namespace {
constexpr double kStatusBarHeight = 20;
constexpr double kBarHeight = 44;
constexpr double kShortScreen = 480;

double bottom(const kit::ui::View& view) { return view.frame().y() + view.frame().height(); }

}  // namespace

AlertMessageViewController::AlertMessageViewController(std::shared_ptr<Contact> contact)
    : contact_(std::move(contact)) {}

AlertMessageViewController::~AlertMessageViewController() {
    // The tables and the text view keep no way back to a composer that has gone.
    if (layout_.tableRecentMsgs) layout_.tableRecentMsgs->setDelegate(nullptr);
    if (layout_.tableAlertLevel) layout_.tableAlertLevel->setDelegate(nullptr);
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    for (auto id : keyboardObservers_) centre.removeObserver(id);
}

std::shared_ptr<AlertMessageViewController> AlertMessageViewController::initWithContact(
    const std::shared_ptr<Contact>& contact) {
    return std::make_shared<AlertMessageViewController>(contact);
}

std::shared_ptr<AlertMessageViewController> AlertMessageViewController::self() {
    return std::static_pointer_cast<AlertMessageViewController>(shared_from_this());
}

bool AlertMessageViewController::isChannel() const { return dynamic_cast<Channel*>(contact_.get()) != nullptr; }

bool AlertMessageViewController::isConversation() const {
    return dynamic_cast<Conversation*>(contact_.get()) != nullptr;
}

std::vector<std::string> AlertMessageViewController::recentMessages() const {
    std::lock_guard lock(recentMutex_);
    return arrayRecentMsgs_;
}

AlertMessageLayout AlertMessageViewController::makeLayout() {
    const kit::Rect screen = kit::Screen::bounds();
    const double width = screen.width();
    AlertMessageLayout l;
    l.root = std::make_shared<kit::ui::View>();
    l.root->setFrame({0, 0, width, screen.height()});
    l.navBar = std::make_shared<kit::ui::NavigationBar>();
    l.navBar->setFrame({0, 0, width, kBarHeight});
    l.navTitle = std::make_shared<kit::ui::NavigationItem>();
    l.navBar->pushNavigationItem(l.navTitle);
    l.viewControls = std::make_shared<kit::ui::View>();
    l.viewControls->setFrame({0, kBarHeight, width, screen.height() - kBarHeight});
    l.scrollViewEx = std::make_shared<UIScrollViewEx>();
    l.scrollViewEx->setFrame(l.viewControls->bounds());
    l.viewControls->addSubview(l.scrollViewEx);
    auto add = [&](const std::shared_ptr<kit::ui::View>& view, kit::Rect frame) {
        view->setFrame(frame);
        l.scrollViewEx->addSubview(view);
    };
    l.imageTo = std::make_shared<kit::ui::ImageView>();
    add(l.imageTo, {10, 10, 50, 50});
    l.labelTo = std::make_shared<kit::ui::Label>();
    add(l.labelTo, {70, 12, width - 110, 21});
    l.imageStatus = std::make_shared<kit::ui::ImageView>();
    add(l.imageStatus, {70, 38, 16, 16});
    l.labelStatus = std::make_shared<kit::ui::Label>();
    add(l.labelStatus, {92, 36, width - 102, 21});
    l.tableAlertLevel = std::make_shared<kit::ui::TableView>();
    add(l.tableAlertLevel, {0, 70, width, 56});
    l.tableAlertLevel->rowHeight = 54;
    l.textMessage = std::make_shared<kit::ui::TextView>();
    add(l.textMessage, {10, 70, width - 20, 90});
    l.textMessage->font = kit::Font::systemFont(16);
    l.textMessage->borderWidth = 1;
    l.textMessage->cornerRadius = 5;
    l.buttonShowHideMsgs = std::make_shared<kit::ui::Button>();
    add(l.buttonShowHideMsgs, {10, 165, 40, 30});
    l.buttonShowHideMsgs->accessibilityLabel = SystemHelper::localize("label_recent_alerts");
    l.imageShowHideMsgs = std::make_shared<kit::ui::ImageView>();
    add(l.imageShowHideMsgs, {20, 170, 20, 20});
    l.imageShowHideMsgs->image = ThemeSettings::imageNamed("arrow_down.png");
    l.labelCharacterCount = std::make_shared<kit::ui::Label>();
    add(l.labelCharacterCount, {width - 60, 165, 50, 30});
    l.labelCharacterCount->textAlignment = kit::ui::TextAlignment::Right;
    l.tableRecentMsgs = std::make_shared<kit::ui::TableView>();
    add(l.tableRecentMsgs, {0, 200, width, 150});
    l.labelAlertInfo = std::make_shared<kit::ui::Label>();
    add(l.labelAlertInfo, {20, screen.height() - 80, width - 40, 40});
    l.labelAlertInfo->numberOfLines = 0;
    l.labelAlertInfo->textAlignment = kit::ui::TextAlignment::Center;
    l.root->addSubview(l.viewControls);
    l.root->addSubview(l.navBar);
    return l;
}

void AlertMessageViewController::loadView() {
    layout_ = makeLayout();
    view_ = layout_.root;
}

void AlertMessageViewController::viewDidLoad() {
    auto& l = layout_;
    toastView_ = ToastView::initWithFrame();
    channelAlertSelection_ = 0;
    level_ = isConversation() ? kLevelAll : kLevelConnected;

    l.navTitle->title = SystemHelper::localize("send_alert");
    l.tableAlertLevel->hidden = !isChannel() || isConversation();
    arrayAlertLevel_ = {SystemHelper::localize("ch_alert_recipients")};
    arrayAlertLevelSelections_ = {SystemHelper::localize("ch_alert_recipient_channel_connected"),
                                  SystemHelper::localize("ch_alert_recipient_all")};
    arrayAlertLevelDetails_ = {SystemHelper::localize("ch_alert_recipient_channel_connected_detail"),
                               SystemHelper::localize("ch_alert_recipient_all_detail")};

    auto& text = *l.textMessage;
    text.placeholder =
        SystemHelper::localize(isChannel() ? "label_channel_alert_placeholder" : "label_alert_placeholder");
    text.delegate = self();
    text.accessibilityLabel = text.placeholder;

    l.labelTo->text = contact_->displayName();
    l.labelTo->textColor = ThemeSettings::getTextColor();
    l.labelStatus->textColor = ThemeSettings::getTableCellDetailColor();

    std::weak_ptr<AlertMessageViewController> weak = self();
    auto send = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_send"),
                                                      kit::ui::BarButtonItem::Style::Done, [weak] {
                                                          if (auto screen = weak.lock()) screen->onButtonAlert();
                                                      });
    send->accessibilityIdentifier = kSendIdentifier;
    l.navTitle->setRightBarButtonItems({send});
    l.buttonCancel = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_cancel"),
                                                           kit::ui::BarButtonItem::Style::Plain, [weak] {
                                                               if (auto screen = weak.lock()) screen->buttonCancel();
                                                           });
    l.navTitle->setLeftBarButtonItems({l.buttonCancel});
    updateThemeDetails();

    if (Tovik::getClient()->isHistoryAvailable()) {
        const auto stored = TovikConfig::get()->getRecentAlertMsgsList();
        std::lock_guard lock(recentMutex_);
        if (stored.is_array()) {
            // A blank text, kept by earlier versions after an empty alert, would be a blank row.
            for (const auto& entry : stored) {
                if (entry.is_string() && !text::trim(entry.get<std::string>()).empty())
                    arrayRecentMsgs_.push_back(entry.get<std::string>());
            }
        }
    } else {
        l.buttonShowHideMsgs->hidden = true;
        l.imageShowHideMsgs->hidden = true;
    }
    l.buttonShowHideMsgs->addTarget(
        [weak] {
            if (auto screen = weak.lock()) screen->onButtonShowHideMsgs();
        },
        kit::ui::ControlEvent::TouchUpInside);

    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustWidth(l.scrollViewEx.get());
    SystemHelper::adjustWidth(l.tableAlertLevel.get());
    SystemHelper::adjustLabel(l.labelAlertInfo.get());
    SystemHelper::centerView(l.buttonShowHideMsgs.get());
    SystemHelper::centerView(l.imageShowHideMsgs.get());

    for (const auto& table : {l.tableRecentMsgs, l.tableAlertLevel}) {
        table->backgroundColor = kit::Color::clearColor();
        table->separatorStyle = kit::ui::TableViewCellSeparatorStyle::None;
        table->separatorInset = {};
        table->dataSource = self();
        table->setDelegate(self());
    }

    l.imageTo->clipsToBounds = true;
    l.imageTo->cornerRadius = 5;
    l.imageTo->borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
    l.imageTo->borderWidth = 1.3;

    const std::string name = contact_->displayName();
    l.labelAlertInfo->text = isChannel() ? SystemHelper::localize("channel_alert_info", "%channel_name%", name)
                                         : SystemHelper::localize("label_alert_info", "%username%", name);
    l.labelAlertInfo->textColor = ThemeSettings::getTextColor();
    auto info = l.labelAlertInfo->frame();
    info.size.height = std::ceil(
        SystemHelper::sizeWithFont(l.labelAlertInfo->text, l.labelAlertInfo->font, {info.width(), 1000}).height);
    info.origin.y = kit::Screen::bounds().height() - (info.height() + 10 + kStatusBarHeight + kBarHeight);
    l.labelAlertInfo->setFrame(info);
    l.labelCharacterCount->textColor = ThemeSettings::getTextColor();
    showCharactersLeft(0);

    // Room for the status bar above the composer's own bar.
    auto bar = l.navBar->frame();
    bar.origin.y += kStatusBarHeight;
    l.navBar->setFrame(bar);
    auto controls = l.viewControls->frame();
    controls.origin.y += kStatusBarHeight;
    controls.size.height -= kStatusBarHeight;
    l.viewControls->setFrame(controls);
}

void AlertMessageViewController::updateThemeDetails() {
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    auto& text = *layout_.textMessage;
    text.backgroundColor = ThemeSettings::getTextFieldBackgroundColor();
    text.textColor = ThemeSettings::getTextFieldTextColor();
    text.placeholderColor = ThemeSettings::getTextFieldPlaceholderColor();
    text.borderColor = ThemeSettings::getTableGroupSeparatorColor();
}

void AlertMessageViewController::viewWillAppear(bool) {
    if (auto stack = navigationController()) stack->setNavigationBarHidden(true, false);
    Tovik::getClient()->addListener(self());
    updateThemeDetails();

    auto& l = layout_;
    const auto profile = contact_->requestProfile();
    if (auto conversation = std::dynamic_pointer_cast<Conversation>(contact_)) {
        l.imageTo->image = conversation->profileImage();
    } else {
        const char* name = contact_->cType() == ContactTypeUser ? "UserPlaceholder.png" : "ChannelPlaceholder.png";
        const auto placeholder = ThemeSettings::imageNamed(name);
        const std::string url = profile ? profile->pictureThumbnailUrl() : std::string();
        if (!Version::isMesh() && profile && !url.empty() && profile->showPicture()) {
            kit::ui::ImageLoading::setImageWithURL(l.imageTo, url, placeholder);
        } else {
            l.imageTo->image = placeholder;
        }
    }
    l.imageTo->backgroundColor = kit::Color::clearColor();
    l.imageTo->contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
    refreshStatus();

    if (TovikConfig::get()->getRecentAlertMsgsVisable()) {
        l.imageShowHideMsgs->transform = kit::AffineTransform::rotation(std::numbers::pi);
    } else {
        l.imageShowHideMsgs->transform = kit::AffineTransform::rotation(2 * std::numbers::pi);
        onButtonShowHideMsgs();
    }
    l.labelCharacterCount->hidden = kit::Screen::bounds().height() <= kShortScreen;

    statusBarOverlay_ = std::make_shared<kit::ui::View>();
    statusBarOverlay_->setFrame({0, 0, kit::Screen::bounds().width(), kStatusBarHeight});
    statusBarOverlay_->backgroundColor = kit::Color::blackColor();
    view_->addSubview(statusBarOverlay_);
    adjustControls();
}

void AlertMessageViewController::viewDidAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/Talk/AlertMessage");
    adjustControls();
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    std::weak_ptr<AlertMessageViewController> weak = self();
    keyboardObservers_.push_back(centre.addObserver(kit::ui::Keyboard::kWillShowNotification, [weak](auto&) {
        if (auto screen = weak.lock()) screen->keyboardWillShow();
    }));
    keyboardObservers_.push_back(centre.addObserver(kit::ui::Keyboard::kDidHideNotification, [weak](auto&) {
        if (auto screen = weak.lock()) screen->keyboardDidHide();
    }));
    tapRecognizer_ = std::make_shared<kit::ui::TapGestureRecognizer>();
    tapRecognizer_->addTarget([weak](kit::ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->hideKeyboard();
    });
    layout_.scrollViewEx->setSize(static_cast<int>(layout_.viewControls->frame().height()));
    view_->bringSubviewToFront(layout_.navBar);
}

void AlertMessageViewController::viewWillDisappear(bool) {
    Tovik::getClient()->removeListener(self());
    if (statusBarOverlay_) statusBarOverlay_->removeFromSuperview();
    statusBarOverlay_.reset();
}

void AlertMessageViewController::viewDidDisappear(bool) {
    auto& centre = kit::ui::NotificationCenter::defaultCenter();
    for (auto id : keyboardObservers_) centre.removeObserver(id);
    keyboardObservers_.clear();
}

bool AlertMessageViewController::shouldAutorotateToInterfaceOrientation(
    kit::ui::InterfaceOrientation orientation) const {
    return orientation == kit::ui::InterfaceOrientation::Portrait;
}

void AlertMessageViewController::adjustControls() {
    auto& l = layout_;
    auto place = [](kit::ui::View& view, double top) {
        auto frame = view.frame();
        frame.origin.y = top;
        view.setFrame(frame);
    };
    if (!l.tableAlertLevel->hidden) {
        place(*l.textMessage, bottom(*l.tableAlertLevel) + 8);
        place(*l.buttonShowHideMsgs, bottom(*l.textMessage) + 5);
        place(*l.imageShowHideMsgs, bottom(*l.textMessage) + 5);
        place(*l.labelCharacterCount, l.buttonShowHideMsgs->frame().y());
        place(*l.tableRecentMsgs, bottom(*l.buttonShowHideMsgs) + 5);
    }
    auto recent = l.tableRecentMsgs->frame();
    recent.size.height = std::max(0.0, l.labelAlertInfo->frame().y() - recent.y());
    floatTableHeight_ = recent.height();
    if (!l.tableRecentMsgs->hidden && recent.height() > 0) l.tableRecentMsgs->setFrame(recent);
}

void AlertMessageViewController::refreshStatus() {
    layout_.imageStatus->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(contact_.get()));
    layout_.labelStatus->text = SystemHelper::statusTextForContact(*contact_);
}

void AlertMessageViewController::showCharactersLeft(int64_t length) {
    const int64_t left = length > Constants::maxAlertLength() ? 0 : Constants::maxAlertLength() - length;
    layout_.labelCharacterCount->text = fmt::format("{}", left);
}

bool AlertMessageViewController::shouldChangeTextInRange(kit::ui::TextView& view, kit::ui::TextRange range,
                                                         const std::string& replacement) {
    const int64_t length = text::utf16Length(view.text) - range.length + text::utf16Length(replacement);
    showCharactersLeft(length);
    return length <= Constants::maxAlertLength();
}

void AlertMessageViewController::textViewDidChange(kit::ui::TextView& view) {
    showCharactersLeft(text::utf16Length(view.text));
}

void AlertMessageViewController::textViewDidBeginEditing(kit::ui::TextView& view) {
    if (kit::Screen::bounds().height() > kShortScreen) return;
    const auto frame = view.superview() ? view.superview()->convertRectToView(view.frame(), layout_.scrollViewEx.get())
                                        : view.frame();
    layout_.scrollViewEx->setContentOffset({0, frame.y() - 100}, true);
}

void AlertMessageViewController::keyboardWillShow() {
    if (tapRecognizer_) view_->addGestureRecognizer(tapRecognizer_);
}

void AlertMessageViewController::keyboardDidHide() {
    if (tapRecognizer_) view_->removeGestureRecognizer(tapRecognizer_);
}

void AlertMessageViewController::hideKeyboard() {
    layout_.textMessage->becomeFirstResponder();
    layout_.textMessage->resignFirstResponder();
}

void AlertMessageViewController::missingMessage() {
    toastView_->showToast(SystemHelper::localize("missing_channel_alert_text"), self(), toastRoom());
}

// Toasts elsewhere lie 50 points above the screen's middle, where this screen has its
// text field, the recent-texts arrow and the character counter, and a full list of
// recent texts reaches down to the explanation. The empty field's part below its
// placeholder is free on any screen, and the toast there points at what is missing.
kit::Rect AlertMessageViewController::toastRoom() const {
    const auto& field = *layout_.textMessage;
    const double inset = kit::ui::TextView::kTextInset;
    const double placeholder =
        kit::TextLayout::measure(field.placeholder, field.font, field.bounds().width() - 2 * inset,
                                 kit::TextLayout::Lines::Wrapped)
            .height;
    const double top = inset + placeholder;
    const double border = field.borderWidth;
    const kit::Rect room{border, top, field.bounds().width() - 2 * border,
                         std::max(0.0, field.bounds().height() - top - border)};
    return field.convertRectToView(room, view_.get());
}

void AlertMessageViewController::buttonSendAlertPressed() {
    auto& field = *layout_.textMessage;
    field.resignFirstResponder();
    std::string message = field.text;
    if (message.empty() && isChannel()) {
        missingMessage();
        return;
    }
    // Cut at 140 units, never inside a surrogate pair: such a cut ends one unit earlier.
    if (text::utf16Length(message) > Constants::maxAlertLength()) {
        message.resize(text::utf8PrefixOfUtf16Units(message, Constants::maxAlertLength()));
        field.text = message;
        showCharactersLeft(text::utf16Length(message));
    }
    const auto hub = Tovik::getClient();
    if (contact_->cType() == ContactTypeUser && !isChannel()) {
        hub->sendUserAlert(contact_, message, nullptr, false);
    } else {
        TLOG_DEBUG("[AMVC]->sendAlertPressed channel: {} level: {}", contact_->name().value_or(""), level_);
        hub->sendChannelAlert(contact_, message, level_, nullptr);
    }
    if (hub->isHistoryAvailable()) rememberSent(message);
    closeWindow();
}

void AlertMessageViewController::rememberSent(const std::string& message) {
    const std::string trimmed = text::trim(message);
    // An empty alert to a user is sent, but offers nothing to send again.
    if (trimmed.empty()) return;
    nlohmann::json stored = nlohmann::json::array();
    {
        std::lock_guard lock(recentMutex_);
        if (std::find(arrayRecentMsgs_.begin(), arrayRecentMsgs_.end(), trimmed) == arrayRecentMsgs_.end()) {
            arrayRecentMsgs_.insert(arrayRecentMsgs_.begin(), trimmed);
        }
        if (arrayRecentMsgs_.size() > kRecentMessages) arrayRecentMsgs_.resize(kRecentMessages);
        for (const auto& entry : arrayRecentMsgs_) stored.push_back(entry);
    }
    TovikConfig::get()->setRecentAlertMsgsList(stored);
}

void AlertMessageViewController::buttonCancel() {
    layout_.textMessage->resignFirstResponder();
    closeWindow();
}

void AlertMessageViewController::closeWindow() {
    auto* config = TovikConfig::get();
    config->setRecentAlertMsgsVisable(!layout_.tableRecentMsgs->hidden);
    config->saveConfig();
    if (auto opener = delegate()) opener->alertMessageViewController(*this);
}

void AlertMessageViewController::onButtonShowHideMsgs() {
    auto& table = layout_.tableRecentMsgs;
    const bool closing = table->frame().height() > 0 && !table->hidden;
    if (!closing) {
        table->hidden = false;
        table->clipsToBounds = true;
    }
    const double target = closing ? 0 : floatTableHeight_;
    std::weak_ptr<AlertMessageViewController> weak = self();
    kit::ui::Animation::animateWithDuration(
        kShowHideSeconds, 0, kit::ui::Animation::CurveLinear,
        [weak, target, closing] {
            auto screen = weak.lock();
            if (!screen) return;
            auto frame = screen->layout_.tableRecentMsgs->frame();
            frame.size.height = target;
            screen->layout_.tableRecentMsgs->setFrame(frame);
            screen->layout_.imageShowHideMsgs->transform =
                kit::AffineTransform::rotation(closing ? 2 * std::numbers::pi : std::numbers::pi);
        },
        [weak, closing](bool) {
            auto screen = weak.lock();
            if (!screen) return;
            auto& recent = screen->layout_.tableRecentMsgs;
            if (closing) {
                recent->hidden = true;
            } else {
                auto frame = recent->frame();
                frame.size.height = screen->floatTableHeight_;
                recent->setFrame(frame);
            }
        });
}

int64_t AlertMessageViewController::numberOfRowsInSection(kit::ui::TableView& table, int64_t) {
    if (&table == layout_.tableAlertLevel.get()) return static_cast<int64_t>(arrayAlertLevel_.size());
    std::lock_guard lock(recentMutex_);
    return static_cast<int64_t>(arrayRecentMsgs_.size());
}

std::shared_ptr<kit::ui::TableViewCell> AlertMessageViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    const bool level = &table == layout_.tableAlertLevel.get();
    const char* identifier = level ? kLevelCellIdentifier : kRecentCellIdentifier;
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<kit::ui::TableViewCell>(
            level ? kit::ui::TableViewCellStyle::Subtitle : kit::ui::TableViewCellStyle::Default, identifier);
    }
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->backgroundColor = ThemeSettings::getTableBackgroundColor();
    const auto row = static_cast<size_t>(indexPath.row);
    if (level) {
        cell->textLabel->text = row < arrayAlertLevel_.size() ? arrayAlertLevel_[row] : std::string();
        cell->detailTextLabel->text = arrayAlertLevelSelections_.at(static_cast<size_t>(channelAlertSelection_));
        cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
        cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
        cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
    } else {
        std::lock_guard lock(recentMutex_);
        cell->textLabel->text = row < arrayRecentMsgs_.size() ? arrayRecentMsgs_[row] : std::string();
        cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    }
    return cell;
}

bool AlertMessageViewController::canEditRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath) {
    return &table == layout_.tableRecentMsgs.get();
}

void AlertMessageViewController::commitEditingStyle(kit::ui::TableView& table, kit::ui::CellEditingStyle style,
                                                    kit::ui::IndexPath indexPath) {
    if (&table != layout_.tableRecentMsgs.get() || style != kit::ui::CellEditingStyle::Delete ||
        indexPath.section != 0) {
        return;
    }
    nlohmann::json stored = nlohmann::json::array();
    {
        std::lock_guard lock(recentMutex_);
        const auto row = indexPath.row;
        if (row < 0 || row >= static_cast<int64_t>(arrayRecentMsgs_.size())) return;
        TLOG_INFO("[AMVC]Removing row: {} array count: {}", row, arrayRecentMsgs_.size());
        arrayRecentMsgs_.erase(arrayRecentMsgs_.begin() + row);
        for (const auto& entry : arrayRecentMsgs_) stored.push_back(entry);
    }
    TovikConfig::get()->setRecentAlertMsgsList(stored);
    table.reloadData();
}

std::shared_ptr<kit::ui::View> AlertMessageViewController::viewForHeaderInSection(kit::ui::TableView& table, int64_t) {
    auto line = std::make_shared<kit::ui::View>();
    line->setFrame({0, 0, table.frame().width(), 0.75});
    line->backgroundColor = ThemeSettings::getTableSeparatorColor();
    return line;
}

std::shared_ptr<kit::ui::View> AlertMessageViewController::viewForFooterInSection(kit::ui::TableView& table, int64_t) {
    auto line = std::make_shared<kit::ui::View>();
    line->setFrame({0, 0, table.frame().width(), 0.5});
    line->backgroundColor = ThemeSettings::getTableSeparatorColor();
    return line;
}

void AlertMessageViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    if (&table == layout_.tableRecentMsgs.get()) {
        {
            std::lock_guard lock(recentMutex_);
            const auto row = indexPath.row;
            if (row < 0 || row >= static_cast<int64_t>(arrayRecentMsgs_.size())) return;
            layout_.textMessage->text = arrayRecentMsgs_[static_cast<size_t>(row)];
        }
        textViewDidChange(*layout_.textMessage);
        return;
    }
    hideKeyboard();
    auto selection = SelectionViewController::init();
    selection->delegate = self();
    selection->selection = channelAlertSelection_;
    selection->arraySelections = arrayAlertLevelSelections_;
    selection->arrayDetailText = arrayAlertLevelDetails_;
    selection->forceDone = true;
    selection->title = SystemHelper::localize("ch_alert_recipients");
    if (auto stack = navigationController()) stack->pushViewController(selection, true);
}

void AlertMessageViewController::selectionViewController(SelectionViewController& controller, int statusSelection) {
    if (controller.title != SystemHelper::localize("ch_alert_recipients")) return;
    if (statusSelection != 0 && statusSelection != 1) {
        TLOG_ERROR("[CPVC]->selectionViewController: invalid alert level");
    } else {
        channelAlertSelection_ = statusSelection;
        level_ = arrayAlertLevelMap_[static_cast<size_t>(statusSelection)];
    }
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
    layout_.tableAlertLevel->reloadData();
}

void AlertMessageViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (!event) return;
    if (event->type() == EVENT_CONTACTS_CHANGED) {
        const auto* change = dynamic_cast<const ContactChangeEvent*>(event.get());
        if (change == nullptr || !change->containsContact(contact_)) return;
        TLOG_DEBUG("[AVC]: EVENT_CONTACT_CHANGED: channel changed");
        refreshStatus();
    } else if (event->type() == EVENT_CONTACT_LIST_CHANGED) {
        refreshStatus();
    }
}

}  // namespace tovik
