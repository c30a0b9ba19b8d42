/*
 * Shows a channel's trusted users under a search header and refreshes them from hub events. fetch
 * and both search bar buttons end in getPage, which only sends a request; the answer arrives in
 * onOwnEvent, which stores the names and has getTrustedUsersEx rebuild the rows, the header and
 * the count line. The info label is shared by the progress text and the count line, so the order
 * in which they are written matters. Removal goes through the function in kTrustedUsers, handed to
 * the base class.
 */
#include "ui/moderation/TrustedUsersViewController.h"

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ChannelEvents.h"
#include "kit/runloop/RunLoopTimer.h"
#include "ui/moderation/SearchHeaderLayout.h"

namespace tovik {

namespace {

const StaffListFamily kTrustedUsers{
    "menu_trusted_users",
    "trusted_channel_users_empty",
    "label_set_trusted_users",
    EVENT_TRUSTED_USER_REMOVED,
    43,
    "/Talk/{}/ChannelUsers/TrustedUsers",
    "ModeratorView - Removed moderator not in our list?",
    [](const std::string& channel, const std::string& user) { Tovik::getClient()->removeTrustedUser(channel, user); },
};

}  // namespace

std::shared_ptr<TrustedUsersViewController> TrustedUsersViewController::initWithChannel(
    std::shared_ptr<Channel> channel) {
    return std::make_shared<TrustedUsersViewController>(std::move(channel));
}

TrustedUsersViewController::TrustedUsersViewController(std::shared_ptr<Channel> channel)
    : ChannelStaffListViewController(std::move(channel), kTrustedUsers) {}

// The base version has to run first, since table_ is used here but not created here.
void TrustedUsersViewController::viewDidLoad() {
    ChannelStaffListViewController::viewDidLoad();
    const double width = view()->bounds().width();
    searchHeaderView_ = std::make_shared<kit::ui::View>();
    searchHeaderView_->setFrame({0, 0, width, kSearchHeaderHeight});
    searchHeaderView_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    userSearchBar_ = std::make_shared<kit::ui::SearchBar>();
    userSearchBar_->setFrame({0, 0, width, 44});
    userSearchBar_->delegate = std::dynamic_pointer_cast<kit::ui::SearchBarDelegate>(shared_from_this());
    labelInfo_ = std::make_shared<kit::ui::Label>();
    // The label stops just short of the spinner: at a width of 320 it spans 10 to 286, and the
    // spinner 290 to 310.
    labelInfo_->setFrame({10, 44, width - 44, 20});
    labelInfo_->font = kit::Font::systemFont(13);
    labelInfo_->textColor = ThemeSettings::getTextColor();
    spinner_ = std::make_shared<kit::ui::ActivityIndicatorView>();
    spinner_->setFrame({width - 30, 44, 20, 20});
    spinner_->hidden = true;
    searchHeaderView_->addSubview(userSearchBar_);
    searchHeaderView_->addSubview(labelInfo_);
    searchHeaderView_->addSubview(spinner_);
    view()->addSubview(searchHeaderView_);
    table_->setFrame(rowsUnderSearchHeader(*view()));
    // Stays hidden until a page arrives, when getTrustedUsersEx decides whether there is anything
    // to search.
    searchHeaderView_->hidden = true;
}

void TrustedUsersViewController::fetch() { getPage(""); }

// Asks for at most kMaxUserCount names from offset 0, so a new search replaces the page rather
// than adding to it.
void TrustedUsersViewController::getPage(const std::string& filter) {
    Tovik::getClient()->getTrustedChannelUsers(channel_ ? channel_->name().value_or("") : "", 0, kMaxUserCount,
                                               false, filter);
}

// Clears the label when work ends, so any count line must be written after this call.
void TrustedUsersViewController::setWorking(bool working) {
    labelInfo_->text = working ? SystemHelper::localize("getting_trusted_users") : std::string();
    spinner_->hidden = !working;
    if (working) {
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
    }
}

void TrustedUsersViewController::getTrustedUsersEx() {
    buildRows(trustedUsers_);
    const int total = channel_ ? channel_->trustedUsersExTotalCount() : 0;
    const int count = static_cast<int>(trustedUsers_.size());
    // Both conditions are needed: a search without matches also leaves the page empty, but a total
    // of 1 or more then keeps the search header up, so the user can change the filter.
    if (trustedUsers_.empty() && total < 1) {
        // Without the search header the table takes the whole view.
        table_->setFrame(view()->bounds());
        showEmptyHeader(true);
        searchHeaderView_->hidden = true;
        showDoneButton(false);
        table_->reloadData();
        return;
    }
    searchHeaderView_->hidden = false;
    table_->setFrame(rowsUnderSearchHeader(*view()));
    showEmptyHeader(false);
    // With 400 names loaded of a total of 650, the inner call fills in %count% with 400 and the
    // outer one %totalcount% with 650. Once the page holds at least the total, the shorter text
    // shows the total alone.
    labelInfo_->text =
        count < total
            ? SystemHelper::localize(
                  SystemHelper::localize("users_trusted_info_limit", "%count%", std::to_string(count)),
                  "%totalcount%", std::to_string(total))
            : SystemHelper::localize("users_trusted_info", "%count%", std::to_string(total));
    showDoneButton(true);
    table_->reloadData();
}

void TrustedUsersViewController::onOwnEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_ERROR: setWorking(false); break;
        case EVENT_TRUSTED_CHANNEL_USERS: {
            const auto page = std::dynamic_pointer_cast<const TrustedChannelUsersEvent>(event);
            if (!page) break;
            trustedUsers_ = page->trustedUsers();
            // Comes before getTrustedUsersEx, as the other order would wipe the count line just
            // written.
            setWorking(false);
            getTrustedUsersEx();
            break;
        }
        case EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED: {
            const auto list = Tovik::getContactList();
            const auto listed = list && channel_ ? list->getChannel(channel_->name().value_or("")) : nullptr;
            // Switches to the contact list's current object, so that later requests and counts use
            // it.
            if (listed) channel_ = listed;
            // A channel that is no longer listed closes the screen too, just like a lost role.
            if (!listed || !(listed->isMine() || listed->isAdmin() || listed->isModerator())) closeWindow();
            break;
        }
        default: break;
    }
}

void TrustedUsersViewController::searchBarSearchButtonClicked(kit::ui::SearchBar& bar) {
    bar.setShowsCancelButton(true, true);
    setWorking(true);
    getPage(bar.text());
    bar.resignFirstResponder();
}

void TrustedUsersViewController::searchBarCancelButtonClicked(kit::ui::SearchBar& bar) {
    bar.resignFirstResponder();
    // The text is cleared along with the filter, so the bar matches the unfiltered page requested
    // below.
    bar.setText("");
    bar.setShowsCancelButton(false, true);
    setWorking(true);
    getPage("");
}

void TrustedUsersViewController::tellDelegate() {
    if (const auto opener = delegate.lock()) opener->trustedUsersViewController(*this);
}

}  // namespace tovik
