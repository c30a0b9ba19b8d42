/*
 * Builds the list of channel rows away from the main thread and draws them in a table. A request
 * enters at updateContactList, buildRows reads the contact list on the queue, build swaps the
 * result in, and updateContactListFinish comes back to the main thread to refresh spinner, header
 * text and table. The table callbacks then read those rows under the monitor and pick a plain,
 * mesh or invitation cell. Incoming voice takes a second path: the speaking channel is looked up
 * by name, and its cell is remembered so that the busy look can be removed later. Until
 * viewDidLoad has made the table, reloads and header texts do nothing.
 */
#include "ui/channels/ChannelViewController.h"

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Crosslink.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/ContainerElement.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "signin/AccountManager.h"
#include "ui/channels/ChannelUserMeshTableViewCell.h"
#include "ui/channels/ChannelUserTableViewCell.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/CrosslinkLogo.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/ScreenCreations.h"
#include "ui/common/StatusHeaderView.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/contacts/ContactRowLook.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

double screenWidth() { return kit::Screen::bounds().width(); }

bool isChannelRow(const Contact& contact) {
    return contact.cType() == ContactTypeChannel || contact.cType() == ContactTypeGroupChannel;
}

// The statuses of a channel the enterprise sort counts as online.
bool onlineForSort(int status) {
    return status == ContactStatusOnline || status == ContactStatusBusy || status == ContactStatusAway ||
           status == ContactStatusHeadphones || status == ContactStatusStandby;
}

// Yields the one-line form used for measuring: a description of "first\nsecond" becomes "first
// second", and one of blanks alone becomes empty, which heightOf takes as no description.
std::string cleaned(const std::string& description) {
    std::string trimmed = text::trim(description);
    for (char& c : trimmed)
        if (c == '\n') c = ' ';
    return trimmed;
}

// Gives the profile back only if its picture may be drawn: there is a profile, it has a thumbnail
// address and it permits showing it. Callers take nullptr as the sign to leave or set the
// placeholder.
std::shared_ptr<Profile> shownPicture(const std::shared_ptr<Profile>& profile) {
    if (!profile || profile->pictureThumbnailUrl().empty() || !profile->showPicture()) return nullptr;
    return profile;
}

}  // namespace

void registerChannelNibs() {
    // The mesh nib stands for all five: they are registered together, so finding it means the rest
    // are there too. Registering that nib alone elsewhere would make this return early and leave
    // the others out.
    if (kit::ui::NibRegistry::hasNib(ChannelMeshTableViewCell::kNibName)) return;
    ChannelMeshTableViewCell::registerNib();
    ChannelUserMeshTableViewCell::registerNib();
    ChannelTableViewCell::registerNib();
    ContactRequestTableViewCell::registerNib();
    ChannelUserTableViewCell::registerNib();
}

ChannelViewController::ChannelViewController() : queueRunner_(std::make_unique<QueueRunner>()) {
    ScreenCreations::add("ChannelViewController init");
    registerChannelNibs();
    // Only read here; the first updateContactListFinish that has a table applies it, since there
    // is nothing to scroll before rows exist.
    initialTableOffset_ = TovikConfig::get()->getChannelTableOffset();
}

ChannelViewController::~ChannelViewController() {
    // The table may be held elsewhere and outlive the screen, so both of its links back are cut
    // first. The table is null if the view was never loaded.
    if (myTableView_) {
        myTableView_->dataSource.reset();
        myTableView_->setDelegate(nullptr);
    }
    if (alertPrompt_) {
        // The delegate goes before the dismissal, so that closing the prompt can't call back into
        // a screen that is being destroyed.
        alertPrompt_->delegate.reset();
        alertPrompt_->dismissWithClickedButtonIndex(0, false);
    }
    if (accountSwitchObserver_) kit::ui::NotificationCenter::defaultCenter().removeObserver(accountSwitchObserver_);
}

// Needs the screen to be owned by a shared_ptr already, so it can't be used in the constructor.
// That is why the delegates and the observer are set up in viewDidLoad.
std::shared_ptr<ChannelViewController> ChannelViewController::self() {
    return std::dynamic_pointer_cast<ChannelViewController>(shared_from_this());
}

void ChannelViewController::viewDidLoad() {
    TovikViewController::viewDidLoad();
    title = SystemHelper::localize("title_channels");
    navigationItem()->title = title;
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    myTableView_ = std::make_shared<kit::ui::TableView>();
    myTableView_->setFrame(view()->bounds());
    myTableView_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    myTableView_->dataSource = self();
    myTableView_->setDelegate(self());
    view()->addSubview(myTableView_);

    const double w = screenWidth();
    tableHeader_ = std::make_shared<kit::ui::View>();
    tableHeader_->setFrame({0, 0, w, 80});
    labelTableHeader_ = std::make_shared<kit::ui::Label>();
    labelTableHeader_->setFrame({4, 0, w, 80});
    labelTableHeader_->textAlignment = kit::ui::TextAlignment::Center;
    // Zero lines means no limit, so a long message wraps within the 80-point header.
    labelTableHeader_->numberOfLines = 0;
    labelTableHeader_->font = kit::Font::systemFont(17);
    labelTableHeader_->backgroundColor = kit::Color::clearColor();
    labelTableHeader_->textColor = ThemeSettings::getTableHeaderTextColor();
    tableHeader_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    tableHeader_->addSubview(labelTableHeader_);
    myTableView_->allowsSelectionDuringEditing = true;
    myTableView_->sectionHeaderHeight = 24;
    myTableView_->backgroundColor = kit::Color::clearColor();
    currentUser_ = AccountManager::getActiveAccount() ? AccountManager::getActiveAccount()->username() : std::string();
    arrayActions_ = {SystemHelper::localize("accept"), SystemHelper::localize("decline")};
    arrayActionImages_ = {"accept.png", "decline.png"};

    statusSlide_.install(*view());
    buttonFindCreate_ = std::make_shared<kit::ui::Button>();
    // Sits in the strip at the bottom: with a view 600 high the top is 600 - 55 + 6 = 551 and the
    // bottom 595, which leaves 5 points free. The flexible top margin keeps that distance when the
    // view changes height.
    buttonFindCreate_->setFrame({0, view()->frame().height() - kAddChannelStripHeight + 6, 200, 44});
    buttonFindCreate_->autoresizingMask = kit::ui::AutoresizingFlexibleTopMargin;
    buttonFindCreate_->accessibilityIdentifier = "button_add_channel";
    SystemHelper::setupImageButton(*buttonFindCreate_, ThemeSettings::imageNamed("plus_lt.png"),
                                   SystemHelper::localize("button_add_channel"));
    buttonFindCreate_->addTarget([this] { onFindCreateButton(); }, kit::ui::ControlEvent::TouchUpInside);
    view()->addSubview(buttonFindCreate_);
    SystemHelper::centerView(buttonFindCreate_.get());
    showStatusHeader();
    showTableHeaderText();
    updateThemeDetails();
    // The notification center keeps the callback, so a strong pointer in it would keep the screen
    // alive and the destructor, which removes the observer, would never run.
    const std::weak_ptr<ChannelViewController> weak = self();
    accountSwitchObserver_ =
        kit::ui::NotificationCenter::defaultCenter().addObserver(Tovik::accountSwitchNotifyName(), [weak](const auto&) {
            if (auto screen = weak.lock()) screen->accountSwitchNotification();
        });
}

int ChannelViewController::contactListQueueEntries() const {
    std::lock_guard<std::mutex> hold(builds_->lock);
    return (builds_->running ? 1 : 0) + (builds_->waiting ? 1 : 0);
}

void ChannelViewController::updateContactList() {
    // A request made during editing is dropped, not remembered, so no new build starts under an
    // open edit.
    if (tableInEditingMode || singleCellEdit) return;
    {
        std::lock_guard<std::mutex> hold(builds_->lock);
        // With a build running, further requests only raise the flag. If three requests come in a
        // row, the first starts a build, the second sets waiting, the third finds it set already,
        // and two builds run in all.
        if (builds_->running) {
            builds_->waiting = true;
            return;
        }
        builds_->running = true;
    }
    // The task owns the rows and the gate but holds the screen weakly: a build can finish after
    // the screen is gone, and its finish step then does nothing.
    std::weak_ptr<ChannelViewController> weak = self();
    queueRunner_->runAsync([rows = rows_, builds = builds_, weak] {
        for (;;) {
            build(rows, builds);
            // Posted after each build, before the gate is looked at, so the rows of the first
            // build are shown even when a second one follows at once.
            kit::DispatchQueue::main()->async([weak] {
                if (auto screen = weak.lock()) screen->updateContactListFinish();
            });
            // The check of waiting and the clearing of running share one hold of the lock. Were
            // they apart, a request could slip in between, set waiting and return, and no build
            // would be left to take it up.
            std::lock_guard<std::mutex> hold(builds->lock);
            if (!builds->waiting) {
                builds->running = false;
                return;
            }
            builds->waiting = false;
        }
    });
}

void ChannelViewController::build(const std::shared_ptr<ChannelRows>& rows, const std::shared_ptr<Builds>& builds) {
    // The slow part, reading the model and measuring text, runs without the monitor; the main
    // thread can be held up only for the move below.
    std::vector<ChannelRows::Row> result = buildRows(*builds);
    std::lock_guard<std::recursive_mutex> hold(rows->monitor);
    rows->rows = std::move(result);
}

std::vector<ChannelRows::Row> ChannelViewController::buildRows(Builds& builds) {
    std::vector<ChannelRows::Row> result;
    const auto contactList = Tovik::getContactList();
    if (!contactList) return result;
    const bool mesh = Version::isMesh();
    // Invitations get a row only outside mesh, with incoming channels allowed and the client
    // signed in. One invitation is shown as itself; with three, a single summary row stands for
    // them, told apart by its tag.
    if (!mesh && TovikConfig::get()->allowIncomingChannels() && Tovik::getClient()->signedIn()) {
        const auto invites = contactList->getIncomingChannelInvites();
        const auto invitations = invites ? invites->getArray() : std::vector<std::shared_ptr<ChannelInvitation>>{};
        if (invitations.size() == 1) {
            result.emplace_back(invitations.front());
        } else if (invitations.size() > 1) {
            auto summary = ChannelInvitation::initWithChannel(SystemHelper::localize("title_channel_invitations"),
                                                              std::nullopt, std::nullopt, std::nullopt, 0);
            summary->setTag(kInvitationsSummaryTag);
            result.emplace_back(summary);
        }
    }
    // The two lists are filled only when sorting by status. Each keeps the contact list's order: A
    // offline, B online, C busy gives B, C, A. Otherwise both stay empty and the inserts at the
    // end add nothing.
    const bool byStatus = mesh && TovikConfig::get()->sortChannelsByStatus();
    std::vector<ChannelRows::Row> online, offline;
    const auto contacts = contactList->getContacts();
    // The conditional yields a temporary vector, so the loop walks its own copy of the pointers
    // and not the list's storage. A missing contact list leaves just the invitation row, if there
    // is one.
    for (const std::shared_ptr<Contact>& contact : contacts ? contacts->getArray() : std::vector<std::shared_ptr<Contact>>{}) {
        if (!contact || !isChannelRow(*contact)) continue;
        const auto channel = std::dynamic_pointer_cast<Channel>(contact);
        if (!channel) continue;
        {
            // Held only for the flag, as the main thread takes the same lock to ask for builds.
            // Nothing here sets the flag back to false, so it outlasts the channel that raised it.
            std::lock_guard<std::mutex> hold(builds.lock);
            builds.channelsExist = true;
        }
        // Measured before the rows are published, so heightForRowAtIndexPath can answer from the
        // stored number. A channel without a description stores 53, which is above zero and so
        // counts as measured.
        channel->setDescriptionHeight(static_cast<float>(heightOf(descriptionOf(*channel, true))));
        if (!byStatus) {
            result.emplace_back(contact);
        } else {
            (onlineForSort(channel->status()) ? online : offline).emplace_back(contact);
        }
    }
    result.insert(result.end(), online.begin(), online.end());
    result.insert(result.end(), offline.begin(), offline.end());
    return result;
}

std::string ChannelViewController::descriptionOf(const Channel& channel, bool withContactProfile) {
    const std::string name = channel.name().value_or("");
    std::shared_ptr<Profile> profile;
    // The rebuild tries the channel profile by name and then the one the channel carries. The
    // other way asks the profile list alone. In both, an empty about text falls through to the
    // channel's own description, and the result is empty if that is missing too.
    if (withContactProfile) {
        profile = Tovik::getProfileList()->getChannelProfile(name);
        if (!profile) profile = channel.profile();
    } else {
        profile = Tovik::getProfileList()->getProfile(name, ContactTypeChannel);
    }
    if (profile && !profile->about().empty()) return profile->about();
    const auto own = channel.channelDescription();
    return own ? *own : std::string();
}

double ChannelViewController::heightOf(const std::string& description) {
    // The test is on the cleaned text, so a description of blanks gets the plain 53. A text
    // measured at 17 points gives 57 + 17 = 74.
    const std::string text = cleaned(description);
    return text.empty() ? kRowHeight : kDescriptionRowHeight + getStringHeight(text);
}

int ChannelViewController::getStringHeight(const std::string& text) {
    const kit::Size size = SystemHelper::sizeWithFont(text, 14, kit::Size{screenWidth() - 90, 38});
    // The cast drops the fraction: 16.7 becomes 16.
    return static_cast<int>(size.height);
}

void ChannelViewController::updateContactListFinish() {
    // Comes before the reload, so that a connect or disconnect that has been settled no longer
    // puts a spinner on the new cells.
    updateConnectionActivity();
    onMessageStateChanged();
    // Must be set before the two calls that depend on it: the header would go on saying that
    // channels are loading, and the table would be told it has no rows.
    tableInit_ = true;
    showTableHeaderText();
    title = SystemHelper::localize("title_channels");
    navigationItem()->title = title;
    reloadData();
    // Restores the saved scroll position once. An offset of 400 is applied to content 900 high but
    // skipped for content 300 high; in both cases it is then zeroed, so later rebuilds leave the
    // user's scrolling alone.
    if (initialTableOffset_ > 0 && myTableView_) {
        if (initialTableOffset_ < myTableView_->contentSize.height) {
            myTableView_->setContentOffset({0, initialTableOffset_}, false);
            lastTableContentOffset_ = initialTableOffset_;
        }
        initialTableOffset_ = 0;
    }
}

void ChannelViewController::reloadData() {
    // Checked again here because a build that started before editing began still ends in
    // updateContactListFinish, and a reload then would disturb the open edit.
    if (tableInEditingMode || singleCellEdit || !myTableView_) return;
    myTableView_->reloadData();
}

void ChannelViewController::showTableHeaderText() {
    if (!myTableView_) return;
    std::string message;
    // Three outcomes: the loading text before the first build is finished, the empty-list text
    // when there are no rows, no channel was ever seen and this isn't mesh, and otherwise no
    // header. A lone invitation counts as a row, so it suppresses the empty-list text.
    if (!tableInit_) {
        message = SystemHelper::localize("label_loading_channels");
    } else {
        bool rowsShown;
        {
            // The monitor and the gate's lock are taken one after the other, never nested, so no
            // lock order has to be kept between them.
            std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
            rowsShown = !rows_->rows.empty();
        }
        bool channelsExist;
        {
            std::lock_guard<std::mutex> hold(builds_->lock);
            channelsExist = builds_->channelsExist;
        }
        if (!rowsShown && !channelsExist && !Version::isMesh()) message = SystemHelper::localize("empty_channel_list");
    }
    if (message.empty()) {
        // The table leaves a header it no longer has among its subviews.
        if (myTableView_->tableHeaderView) myTableView_->tableHeaderView->removeFromSuperview();
        myTableView_->tableHeaderView = nullptr;
        myTableView_->setNeedsLayout();
        return;
    }
    labelTableHeader_->text = message;
    // Starts again from 17, since fitting an earlier, longer message may have left a smaller font
    // on the label.
    labelTableHeader_->font = kit::Font::systemFont(17);
    SystemHelper::resizeFontForLabel(*labelTableHeader_, 17, 10);
    myTableView_->tableHeaderView = tableHeader_;
    myTableView_->setNeedsLayout();
}

// The result is a table row, so an invitation on top counts: the first channel is then row 1.
// Names must match exactly, case included, and a contact without a name matches nothing, not even
// an empty string.
int64_t ChannelViewController::indexOfContact(const std::string& name) {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    for (size_t i = 0; i < rows_->rows.size(); ++i) {
        const auto* contact = std::get_if<std::shared_ptr<Contact>>(&rows_->rows[i]);
        if (contact && *contact && (*contact)->name() == name) return static_cast<int64_t>(i);
    }
    return kNotFound;
}

int64_t ChannelViewController::lastIndex() {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    // Gives -1 for an empty list, which talkNow rejects; the cast comes first because subtracting
    // from an unsigned zero would wrap.
    return static_cast<int64_t>(rows_->rows.size()) - 1;
}

void ChannelViewController::talkNow(int64_t row, bool animate) {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    if (row < 0 || row >= static_cast<int64_t>(rows_->rows.size())) return;
    const auto* contact = std::get_if<std::shared_ptr<Contact>>(&rows_->rows[row]);
    // Invitation rows hold the other type of the variant, so they end here without opening a talk
    // screen.
    if (!contact || !*contact || !navigationController()) return;
    auto talk = TalkViewController::initWithContact(*contact);
    talk->setDelegate(std::static_pointer_cast<TalkViewDelegate>(self()));
    navigationController()->pushViewController(talk, animate);
}

void ChannelViewController::onMessageStateChanged() {
    const auto& manager = Tovik::getClient()->getMessageManager();
    if (manager && manager->isReceiving()) {
        startAnimationReceiving(manager->getIncomingContact(), manager->getIncomingTime());
    } else {
        stopAnimationReceiving();
    }
}

void ChannelViewController::startAnimationReceiving(const std::shared_ptr<Contact>& contact, int32_t seconds) {
    // Held from the lookup to the use of the index, so a rebuild can't swap the rows in between
    // and send the busy look to another channel. indexOfContact takes the monitor again, which
    // works because it is recursive.
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    if (!std::dynamic_pointer_cast<Channel>(contact)) return;
    const std::string name = contact->name().value_or("");
    const int64_t index = indexOfContact(name);
    if (index == kNotFound) {
        TLOG_INFO("[CHVC] startAnimationReceiving - Contact not found: {}", name);
        return;
    }
    if (!myTableView_) return;
    auto cell = std::dynamic_pointer_cast<ContactTableViewCellBase>(myTableView_->cellForRowAtIndexPath({0, index}));
    // A row with no cell at the moment is passed over; willDisplayCell gives it the busy look when
    // it comes into view. A cell being edited is left as it is.
    if (!cell || cell->editing) return;
    showReceiving(*cell, seconds);
    if (auto plain = std::dynamic_pointer_cast<ChannelTableViewCell>(cell)) {
        if (auto profile = Tovik::getProfileList()->getChannelProfile(name)) plain->showImageOver18(profile->isExplicit());
    }
    channelTableViewCell_ = cell;
}

// Uses the message manager without a null check, so call it only while there is one. The author is
// the contact list's display name for the speaker, else the name the speaker carries; with no
// speaker it is empty, which replaces the previous author.
void ChannelViewController::showReceiving(ContactTableViewCellBase& cell, int32_t seconds) {
    const auto& manager = Tovik::getClient()->getMessageManager();
    std::string author;
    if (const auto speaker = manager->getIncomingAuthorChannelUser()) {
        const auto user = Tovik::getContactList()->getUser(speaker->name());
        author = user ? user->displayName() : speaker->getDisplayNameEx();
    }
    cell.setAuthor(author);
    cell.setSecondsOnline(seconds);
    cell.showBusy(true);
}

// Works on the remembered cell and not on a row number, so it still finds the right cell after
// rows have moved. Dropping the pointer makes a second call do nothing.
void ChannelViewController::stopAnimationReceiving() {
    if (!channelTableViewCell_) return;
    channelTableViewCell_->showBusy(false);
    channelTableViewCell_.reset();
}

void ChannelViewController::updateConnectionActivity() {
    if (!channelAction_) return;
    const auto name = channelAction_->channel ? channelAction_->channel->name().value_or("") : std::string();
    // The channel is fetched anew by name, because the decision depends on its present state. It
    // can be null if the list has no such channel, and settledBy is given that null.
    const auto channel = Tovik::getContactList()->getChannel(name);
    if (channelAction_->settledBy(channel.get())) channelAction_.reset();
}

bool ChannelViewController::isBusyChannel(const std::string& name) {
    // Asking has a side effect: a settled action is dropped first, so the answer is about one
    // still pending. Unlike indexOfContact, the comparison ignores case.
    updateConnectionActivity();
    return channelAction_ && channelAction_->channel &&
           StringHelper::safeCompareIgnoreCase(channelAction_->channel->name(), name);
}

int64_t ChannelViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    // The rows may already be filled by the queue, but the table is told of none until
    // updateContactListFinish has run.
    if (!tableInit_) return 0;
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    return static_cast<int64_t>(rows_->rows.size());
}

std::optional<double> ChannelViewController::heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    // A rebuild can swap in a shorter list between the table's count and this call, so the row is
    // checked against the current size. Such a row, like an invitation, gets the plain height.
    if (indexPath.section != 0 || indexPath.row >= static_cast<int64_t>(rows_->rows.size())) return kRowHeight;
    const auto* contact = std::get_if<std::shared_ptr<Contact>>(&rows_->rows[indexPath.row]);
    if (!contact || !*contact) return kRowHeight;
    if ((*contact)->descriptionHeight() > 0) return (*contact)->descriptionHeight();
    const auto channel = std::dynamic_pointer_cast<Channel>(*contact);
    // Reached only for a channel with no stored height; it measures the text without the channel's
    // own profile.
    return channel ? heightOf(descriptionOf(*channel, false)) : kRowHeight;
}

std::shared_ptr<kit::ui::TableViewCell> ChannelViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                     kit::ui::IndexPath indexPath) {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    if (indexPath.row < static_cast<int64_t>(rows_->rows.size())) {
        const ChannelRows::Row& row = rows_->rows[indexPath.row];
        if (const auto* contact = std::get_if<std::shared_ptr<Contact>>(&row)) {
            const auto channel = std::dynamic_pointer_cast<Channel>(*contact);
            if (channel && isChannelRow(*channel) && indexPath.section == 0)
                return Version::isMesh() ? channelMeshCell(table, channel) : channelCell(table, channel);
        } else if (const auto* invitation = std::get_if<std::shared_ptr<ChannelInvitation>>(&row)) {
            if (*invitation) return channelInviteCell(table, *invitation);
        }
    } else {
        TLOG_ERROR("[CHVC] count:{} < indexPath:{}", rows_->rows.size(), indexPath.row);
    }
    // The table must be given a cell in every case, so a row that is out of range or has nothing
    // to show gets a blank one.
    return std::make_shared<kit::ui::TableViewCell>();
}

void ChannelViewController::connectLook(kit::ui::Button& button, const Channel& channel) {
    // The picture shows the present state, while the label names what a press will do: a connected
    // channel has the lit button and the label for disconnecting.
    const bool online = channel.isOnline();
    button.setImage(ThemeSettings::imageNamed(online ? "power_button_on.png" : "power_button.png"),
                    kit::ui::ControlState::Normal);
    button.accessibilityLabel = SystemHelper::localize(online ? "menu_disconnect_channel" : "menu_connect_channel");
}

std::shared_ptr<kit::ui::TableViewCell> ChannelViewController::channelCell(kit::ui::TableView& table,
                                                                           const std::shared_ptr<Channel>& channel) {
    auto cell = std::dynamic_pointer_cast<ChannelTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ChannelTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<ChannelTableViewCell>(ChannelTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    // A dequeued cell still looks like the channel it showed last, so the optional parts are put
    // back before being set for this one.
    cell->accessoryView = nullptr;
    cell->showImageOver18(false);
    cell->showBusy(false);
    cell->showDescription(false);
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->imageProfile->backgroundColor = kit::Color::clearColor();

    const auto profile = channel->requestProfile();
    const std::string name = channel->name().value_or("");
    cell->setContactName(name);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Blue;
    cell->showConnectButton(true);
    connectLook(*cell->buttonConnect, *channel);
    cell->labelTitleText->text = name;
    cell->buttonProfile->accessibilityLabel =
        SystemHelper::localize("lable_view_profile", "%contactname%", cell->labelTitleText->text);
    cell->setDetailText(SystemHelper::statusTextForContact(*channel));
    cell->imageStatus->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(channel.get()));
    const auto placeholder = ThemeSettings::imageNamed("ChannelPlaceholder.png");
    if (const auto picture = shownPicture(profile)) {
        kit::ui::ImageLoading::setImageWithURL(cell->imageProfile, picture->pictureThumbnailUrl(), placeholder);
    } else {
        cell->imageProfile->image = placeholder;
    }
    cell->delegate = std::static_pointer_cast<ChannelTableViewCellDelegate>(self());
    cell->showStatusIcon(true);
    cell->showActivityIndicator(isBusyChannel(name));
    const std::string description = descriptionOf(*channel, true);
    if (!description.empty()) {
        cell->setDescription(description);
        cell->showDescription(true);
    }
    if (channel->isOnline()) cell->imageUsers->image = ThemeSettings::imageNamed("users.png");
    cell->showImageUsers(channel->isOnline());
    const auto channelProfile = std::dynamic_pointer_cast<ChannelProfile>(profile);
    // Without a channel profile the mark is shown: a channel counts as explicit until its profile
    // says otherwise.
    cell->showImageOver18(channelProfile ? channelProfile->isExplicit() : true);
    if (const auto role = channel->imageNameForRole()) {
        cell->imageRole->image = ThemeSettings::imageNamed(*role);
        cell->showImageRole(true);
    }
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> ChannelViewController::channelMeshCell(kit::ui::TableView& table,
                                                                               const std::shared_ptr<Channel>& channel) {
    auto cell = std::dynamic_pointer_cast<ChannelMeshTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ChannelMeshTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<ChannelMeshTableViewCell>(ChannelMeshTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    cell->accessoryView = nullptr;
    cell->showBusy(false);
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;

    const std::string name = channel->name().value_or("");
    const bool noDisconnect = channel->getOptionNoDisconnect();
    cell->setContactName(name);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Blue;
    // The option takes the power button away, but in two steps. Here the button is simply not set
    // up; below, once no connect is pending, it is hidden and the delegate dropped, so the cell
    // has no one to report a press to. The delegate is set for each channel first, which gives it
    // back to a reused cell.
    if (!noDisconnect) {
        cell->showConnectButton(true);
        connectLook(*cell->buttonConnect, *channel);
    }
    cell->labelTitleText->text = name;
    cell->setDetailText(SystemHelper::statusTextForContact(*channel));
    cell->imageStatus->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(channel.get()));
    cell->delegate = std::static_pointer_cast<ChannelMeshTableViewCellDelegate>(self());
    if (isBusyChannel(name)) {
        cell->showActivityIndicator(true);
    } else {
        cell->showActivityIndicator(false);
        if (noDisconnect) {
            cell->showConnectButton(false);
            cell->delegate.reset();
        }
    }
    if (channel->isOnline()) cell->imageUsers->image = ThemeSettings::imageNamed("users.png");
    cell->showImageUsers(channel->isOnline());
    if (const auto crosslink = channel->getIncomingCrosslink()) {
        const auto logo = crosslink->getLogoUrl();
        if (logo && !logo->empty()) {
            loadCrosslinkLogo(cell->imageCrosslink, *logo);
            cell->showCrosslinkButton(true);
        }
    }
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> ChannelViewController::channelInviteCell(
    kit::ui::TableView& table, const std::shared_ptr<ChannelInvitation>& invitation) {
    auto cell = std::dynamic_pointer_cast<ContactRequestTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ContactRequestTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<ContactRequestTableViewCell>(ContactRequestTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    cell->accessoryView = nullptr;
    // Clears the count of a reused summary cell, as the path for a single invitation never sets
    // one.
    cell->setPendingCount(0);
    cell->imageProfile->contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
    cell->accessoryView = CustomAccessoryControl::accessory();
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
    cell->imageProfile->backgroundColor = kit::Color::clearColor();

    cell->labelTitleText->text = invitation->channelName();
    cell->setContactName(invitation->channelName());
    cell->delegate = std::static_pointer_cast<ContactRequestTableViewCellDelegate>(self());
    cell->imageProfile->image = ThemeSettings::imageNamed("ChannelPlaceholder.png");
    if (invitation->tag() == kInvitationsSummaryTag) {
        // The summary stands for several channels and has no single profile to open, so the button
        // is hidden from accessibility. The other path turns it on again for reused cells.
        cell->buttonProfile->isAccessibilityElement = false;
        cell->labelDetailText->text = SystemHelper::localize("label_tap_to_view");
        cell->imageStatus->image = ThemeSettings::imageNamed("statusinformation.png");
        // Counted when the cell is made, not when the rows were built, so the number can be newer
        // than the row itself.
        const auto invites = Tovik::getContactList()->getIncomingChannelInvites();
        cell->setPendingCount(invites ? static_cast<int64_t>(invites->getArray().size()) : 0);
        cell->tag = kInvitationsSummaryTag;
        return cell;
    }
    cell->buttonProfile->isAccessibilityElement = true;
    cell->buttonProfile->accessibilityLabel =
        SystemHelper::localize("lable_view_profile", "%contactname%", cell->labelTitleText->text);
    cell->labelDetailText->text = SystemHelper::localize("label_invited_to_channel", "%user%", invitation->invitedBy());
    cell->imageStatus->image = ThemeSettings::imageNamed("unknown.png");
    cell->tag = kSingleInvitationTag;
    ContactRowLook::showProfilePicture(cell->imageProfile, Channel::requestProfileFor(invitation->channelName()));
    return cell;
}

void ChannelViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                            kit::ui::IndexPath indexPath) {
    std::lock_guard<std::recursive_mutex> hold(rows_->monitor);
    // Same guard as for the height: the rows may have changed since the cell was made, and a cell
    // being edited keeps its look.
    if (indexPath.section != 0 || indexPath.row >= static_cast<int64_t>(rows_->rows.size()) || cell.editing) return;
    const auto* contact = std::get_if<std::shared_ptr<Contact>>(&rows_->rows[indexPath.row]);
    if (!contact || !*contact) return;
    if (auto* plain = dynamic_cast<ChannelTableViewCell*>(&cell)) {
        if (const auto picture = shownPicture((*contact)->requestProfile()))
            kit::ui::ImageLoading::setImageWithURL(plain->imageProfile, picture->pictureThumbnailUrl(),
                                                   ThemeSettings::imageNamed("ChannelPlaceholder.png"));
    }
    const auto& manager = Tovik::getClient()->getMessageManager();
    // Gives the busy look to a row that scrolls in or is reloaded while its channel is being
    // heard, which startAnimationReceiving can't do for a row without a cell.
    if (!manager || !manager->isReceiving()) return;
    const auto incoming = manager->getIncomingContact();
    auto* row = dynamic_cast<ContactTableViewCellBase*>(&cell);
    if (!row || !incoming || !(*contact)->isSame(incoming) || !std::dynamic_pointer_cast<Channel>(incoming)) return;
    showReceiving(*row, manager->getIncomingTime());
    // Remembered in place of the earlier cell, so that stopAnimationReceiving clears the one now
    // on show. Taking the pointer from the reference requires the cell to be owned by a
    // shared_ptr.
    channelTableViewCell_ = std::static_pointer_cast<ContactTableViewCellBase>(row->shared_from_this());
}

}  // namespace tovik
