/*
 * Runs the sign-in screen: it turns an account into editable rows, checks what is typed, and hands
 * the result to the hub client. The row entries hold the typed values while account_ holds what is
 * signed in with; continuePressed moves the one into the other and stores a new account when none
 * matches. The outcome comes back through onEvent, which closes the screen, shows an error, offers
 * user names or follows a reconnect countdown. An account stored here for a try is temporary until
 * a sign-in succeeds, and leaving before that removes it and brings the earlier active account
 * back.
 */
#include "ui/account/SignInViewController.h"

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "config/LanguageManager.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/Constants.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/SessionEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "signin/AccountManager.h"
#include "ui/account/ForgotPasswordViewController.h"
#include "ui/common/ScreenCreations.h"
#include "ui/settings/AboutViewController.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {
// Serves as both the interface file's name and the reuse identifier, so registering and dequeuing
// have to use the same constant.
constexpr const char* kSwitchCell = "SwitchTableViewCell";

// Gives errorEvent_ a real object from the start; setStartupError reads its code as nothing to
// report.
std::shared_ptr<const ErrorEvent> noError() { return ErrorEvent::initWithError(CLIENT_ERROR_NONE); }

bool equalIgnoringCase(const std::string& a, const std::string& b) { return text::equalsIgnoreCase(a, b); }
}  // namespace

// ---- Creation ---------------------------------------------------------------------------

SignInViewController::SignInViewController() : errorEvent_(noError()) {}

std::shared_ptr<SignInViewController> SignInViewController::initWithMesh(bool mesh) {
    return initWithMeshError(mesh, nullptr);
}

// For a new account: the entry is blank and the network switch stays available. A null error keeps
// the no-error event set by the constructor.
std::shared_ptr<SignInViewController> SignInViewController::initWithMeshError(
    bool mesh, const std::shared_ptr<const ErrorEvent>& error) {
    auto screen = std::make_shared<SignInViewController>();
    screen->account_ = std::make_shared<AccountEntry>();
    screen->account_->setMesh(mesh);
    if (error) screen->errorEvent_ = error;
    return screen;
}

// For an account that already exists: the switch is hidden, so the user can't turn it into the
// other kind. The screen works on the caller's own entry, not a copy, so edits made here show up
// there too. A null account gives a blank entry, still without the switch.
std::shared_ptr<SignInViewController> SignInViewController::initWithAccount(
    const std::shared_ptr<AccountEntry>& account, const std::shared_ptr<const ErrorEvent>& error) {
    auto screen = std::make_shared<SignInViewController>();
    screen->hideNetworkSwitch_ = true;
    screen->account_ = account ? account : std::make_shared<AccountEntry>();
    // A stored account's password is its hash.
    if (account) screen->account_->setPasswordIsHashed(true);
    if (error) screen->errorEvent_ = error;
    ScreenCreations::add("SignInViewController initWithAccount:error: " + (account ? account->username() : "nil"));
    return screen;
}

bool SignInViewController::isMesh() const { return account_ && account_->mesh(); }

// ---- Life ---------------------------------------------------------------------------

void SignInViewController::viewDidLoad() {
    AccountsViewController::viewDidLoad();
    firstTime_ = true;
    auto& table = *layout_->tableAccount;
    if (kit::ui::NibRegistry::hasNib(kSwitchCell)) {
        table.registerNib(kSwitchCell, kSwitchCell);
    } else {
        table.registerCell(kSwitchCell, [] { return std::make_shared<SwitchTableViewCell>(); });
    }
    // Builds the rows and fills them from the account, so it has to come before the table is
    // loaded.
    localize();
    // Remembered before this screen stores an account of its own, so that removeTempAccount can
    // make it active again.
    currentActiveAccount_ = AccountManager::getActiveAccount();
    if (hideNetworkSwitch_) {
        auto cancel = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_cancel"),
                                                            kit::ui::BarButtonItem::Style::Plain,
                                                            call(&SignInViewController::closeWindow));
        cancel->accessibilityIdentifier = "button_cancel";
        navigationItem()->setLeftBarButtonItems({cancel});
    }
    layout_->buttonSupport->addTarget(call(&SignInViewController::onButtonSupport),
                                      kit::ui::ControlEvent::TouchUpInside);
    layout_->buttonForgotPassword->addTarget(call(&SignInViewController::onButtonForgortPassword),
                                             kit::ui::ControlEvent::TouchUpInside);
    reloadTable();
    configureMesh();
}

void SignInViewController::viewWillAppear(bool animated) {
    AccountsViewController::viewWillAppear(animated);
    listen(true);
    // The error passed in at creation is shown on the first appearance. Coming back from a pushed
    // screen, such as support or the name chooser, must not bring it up again.
    if (firstTime_) {
        setStartupError();
        firstTime_ = false;
    }
    configureMesh();
    reloadTable();
}

void SignInViewController::viewDidAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/Login");
    // On the way back from the name chooser a sign-in may already be running, started by
    // logonUserViewController. Enabling the button then would undo what continuePressed did, so
    // that one appearance is skipped and the flag is dropped.
    if (!multipleAccountsActive_) {
        setRightButtonEnabled(true);
        reloadTable();
    }
    multipleAccountsActive_ = false;
}

void SignInViewController::viewWillDisappear(bool animated) {
    AccountsViewController::viewWillDisappear(animated);
    setIdle();
}

void SignInViewController::viewDidDisappear(bool) { listen(false); }

// ---- Texts and rows -------------------------------------------------------------------------

void SignInViewController::updateTitle() {
    // Called again whenever the mesh state changes, since the title depends on it. A consumer
    // screen also tells an account with a name from one without.
    if (isMesh()) {
        title = SystemHelper::localize("label_at_work");
    } else {
        title = SystemHelper::localize(account_->username().empty() ? "existing_account_title" : "login_sign_in");
    }
    navigationItem()->title = title;
}

void SignInViewController::localize() {
    updateTitle();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    layout_->labelInformation->textColor = ThemeSettings::getTextColor();
    auto& support = *layout_->buttonSupport;
    support.setTitle(SystemHelper::localize("label_support"), kit::ui::ControlState::Normal);
    support.backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    if (auto colour = ThemeSettings::getTextButtonStyleColor()) support.titleColors[kit::ui::ControlState::Normal] = *colour;
    auto& forgot = *layout_->buttonForgotPassword;
    forgot.setTitle(SystemHelper::localize("menu_forgot_password"), kit::ui::ControlState::Normal);
    forgot.backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    if (auto colour = ThemeSettings::getTextErrorColor()) forgot.titleColors[kit::ui::ControlState::Normal] = *colour;
    for (auto* button : {&support, &forgot}) {
        button->borderWidth = 0.5;
        button->borderColor = ThemeSettings::getTableSeparatorColor();
    }
    // Replaces the row entries and with them their values, so the account's values are put in
    // afterwards and not before.
    setRows();
    if (!account_->username().empty()) {
        setValueForRow(account_->username(), AccountRowUsername);
        // A stored hash is never put in the row; a fixed mask stands there until the user types
        // something else.
        setValueForRow(account_->passwordIsHashed() ? kHashMask : account_->password(), AccountRowPassword);
        setValueForRow(account_->network(), AccountRowNetwork);
    }
}

// The order matters to other methods: continuePressed takes the first cached cell for the user
// name, and numberOfRowsInSection drops the network row by counting one less, so it has to stay
// last. A new account gets four entries, an existing consumer account two and an existing mesh
// account three.
void SignInViewController::setRows() {
    arrayRows.clear();
    arrayRows.push_back(AccountRowEntry::initWithTitle(SystemHelper::localize("login_username_label"),
                                                       AccountRowUsername));
    arrayRows.push_back(AccountRowEntry::initWithTitle(SystemHelper::localize("login_password_label"),
                                                       AccountRowPassword));
    if (!hideNetworkSwitch_) {
        arrayRows.push_back(AccountRowEntry::initWithTitle(SystemHelper::localize("label_atwork_account"),
                                                           AccountRowAtWork));
    }
    if (!hideNetworkSwitch_ || isMesh()) {
        arrayRows.push_back(AccountRowEntry::initWithTitle(SystemHelper::localize("label_network"),
                                                           AccountRowNetwork));
    }
}

void SignInViewController::configureMesh() {
    const bool mesh = isMesh();
    layout_->buttonForgotPassword->hidden = mesh;
    // Outside mesh mode the network is emptied in both the account and its row, so a name typed
    // before the switch was turned off can't slip into the lookup in continuePressed.
    if (mesh) {
        layout_->labelInformation->text = SystemHelper::localize("tovik_work_instructions");
    } else {
        layout_->labelInformation->text.clear();
        account_->setNetwork("");
        setValueForRow("", AccountRowNetwork);
    }
    updateTitle();
    layout_->setNeedsLayout();
}

int64_t SignInViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    const auto rows = static_cast<int64_t>(arrayRows.size());
    // A new consumer account hides its network row.
    return isMesh() || hideNetworkSwitch_ ? rows : rows - 1;
}

std::shared_ptr<kit::ui::TableViewCell> SignInViewController::getSwitch(kit::ui::TableView& table,
                                                                        const AccountRowEntry& row) {
    auto cell = std::dynamic_pointer_cast<SwitchTableViewCell>(table.dequeueReusableCellWithIdentifier(kSwitchCell));
    // A cell made by hand doesn't come from an interface file, so its set-up has to be called
    // here.
    if (!cell) {
        cell = std::make_shared<SwitchTableViewCell>();
        cell->awakeFromNib();
    }
    cell->accessoryView.reset();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->tag = AccountRowAtWork;
    cell->delegate = std::dynamic_pointer_cast<SwitchCellDelegate>(shared_from_this());
    cell->labelTitle->text = row.title;
    cell->uiSwitch->setOn(isMesh());
    cell->uiSwitch->accessibilityIdentifier = "switch_at_work";
    // The state is written into the text when the cell is built. After the switch moves it is out
    // of date until the table is reloaded, which switchTableViewCellValueChanged does.
    cell->accessibilityLabel =
        fmt::format("{}, {},, {}", row.title, SystemHelper::localize(isMesh() ? "access_on" : "access_off"),
                    SystemHelper::localize("access_double_tap"));
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> SignInViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                    kit::ui::IndexPath indexPath) {
    const auto index = static_cast<size_t>(indexPath.row);
    // A negative row turns into a huge number in the cast and ends here as well. The table gets a
    // plain cell instead of null, here and when configuredCell gives nothing.
    if (index >= arrayRows.size()) return std::make_shared<kit::ui::TableViewCell>();
    const auto& row = arrayRows[index];
    if (row.type == AccountRowAtWork) return getSwitch(table, row);
    auto cell = configuredCell(index, row);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    cell->showValidateImage(looksValid(row));
    return cell;
}

// A row the server refused may still pass the local checks, yet it must not carry the mark. While
// nothing is refused the optional is empty and differs from every row type, so the local check
// alone decides.
bool SignInViewController::looksValid(const AccountRowEntry& row) {
    return row.type != refusedRow_ && isValidEntry(row, true);
}

// Other codes name no row and leave an earlier refusal standing; that row is then reloaded again.
// The refusal ends when its text changes or another user name is taken.
void SignInViewController::refuseRowOf(int errorCode) {
    if (errorCode == CLIENT_ERROR_INVALID_USERNAME) refusedRow_ = AccountRowUsername;
    if (errorCode == CLIENT_ERROR_INVALID_PASSWORD) refusedRow_ = AccountRowPassword;
    if (refusedRow_) reloadTableCell(*refusedRow_);
}

// ---- Checks ---------------------------------------------------------------------------

bool SignInViewController::isValidUsername(const std::string& value, bool validateOnly) {
    // The shortest name is 1 unit in mesh mode and 3 otherwise: "ab" passes for a work account and
    // fails for a consumer one. With validateOnly the answer is given without touching the row,
    // which suits checks made while typing.
    const bool valid = text::utf16Length(value) >= (isMesh() ? 1 : 3);
    if (!valid && !validateOnly) setCellError(AccountRowUsername, SystemHelper::localize("error_short_username"));
    return valid;
}

bool SignInViewController::validInputComplete() {
    bool tested = false;
    for (const auto& row : arrayRows) {
        // The switch holds no text, and the network doesn't count outside mesh mode; testing
        // either would keep a consumer form from ever being complete.
        if (row.type == AccountRowAtWork || (row.type == AccountRowNetwork && !isMesh())) continue;
        tested = true;
        if (!row.error.empty() || row.value.value_or("").empty() || !isValidEntry(row, true)) return false;
    }
    // Stays false when there was no row to test, so an empty form doesn't count as complete.
    return tested;
}

// ---- Cells ---------------------------------------------------------------------------

void SignInViewController::signInTableViewCellDidBeginEditing(SignInTableViewCell& cell) {
    // The button may still be off from the last try; touching a field opens the way to another
    // one.
    setRightButtonEnabled(true);
    activeTextField = cell.textFieldInput;
}

void SignInViewController::signInTableViewCellTextChanged(SignInTableViewCell& cell, const std::string& text) {
    auto* row = accountEntryForType(cell.tag);
    if (!row) return;
    // The field reports its text also when editing ends: only a change is a new try.
    if (row->value.value_or("") != text) refusedRow_.reset();
    row->value = text;
    row->error.clear();
    // Typing replaces the stored hash.
    if (cell.tag == AccountRowPassword) account_->setPasswordIsHashed(false);
    // The mark goes off first, so a row outside the three kinds below ends up without one.
    cell.showValidateImage(false);
    setRightButtonEnabled(true);
    if (cell.tag == AccountRowUsername || cell.tag == AccountRowPassword || cell.tag == AccountRowNetwork) {
        const bool valid = isValidEntry(*row, true);
        cell.showValidateImage(looksValid(*row));
        // An error on show stays while the text is still invalid and goes once it passes. The
        // height is then worked out afresh, because the row no longer needs room for the error.
        if (valid) {
            cell.setError({});
            refreshTableHeight();
        }
    }
    cell.setNeedsLayout();
}

// Relies on the entries and the table rows having the same order, so an entry's position is its
// row number. A type without an entry, or a row that isn't a text cell, leaves the focus where it
// is.
void SignInViewController::focusRow(int type) {
    const auto found = std::find_if(arrayRows.begin(), arrayRows.end(), [type](const auto& r) { return r.type == type; });
    if (found == arrayRows.end()) return;
    const auto cell = std::dynamic_pointer_cast<SignInTableViewCell>(
        layout_->tableAccount->cellForRowAtIndexPath({0, static_cast<int64_t>(found - arrayRows.begin())}));
    if (cell) cell->textFieldInput->becomeFirstResponder();
}

bool SignInViewController::signInTableViewCellTextFieldShouldReturn(SignInTableViewCell& cell) {
    if (!entryPassesOnReturn(cell)) return false;
    if (validInputComplete()) {
        cell.textFieldInput->resignFirstResponder();
        // The delayed call holds the screen weakly, so a screen closed in the meantime is neither
        // kept alive nor made to sign in.
        std::weak_ptr<SignInViewController> weak = std::dynamic_pointer_cast<SignInViewController>(shared_from_this());
        kit::DispatchQueue::main()->after(kContinueDelaySeconds, [weak] {
            if (auto screen = weak.lock()) screen->continuePressed();
        });
        return false;
    }
    // Return walks round the form until it is complete: user name, password, then the network in
    // mesh mode, and back to the user name. A consumer form goes from the password straight back
    // to the user name.
    switch (cell.tag) {
        case AccountRowUsername: focusRow(AccountRowPassword); break;
        case AccountRowPassword: focusRow(isMesh() ? AccountRowNetwork : AccountRowUsername); break;
        default: focusRow(AccountRowUsername); break;
    }
    return false;
}

void SignInViewController::switchTableViewCellValueChanged(bool on) {
    // Setting the same state again would rebuild the table for nothing.
    if (on == account_->mesh()) return;
    account_->setMesh(on);
    // Comes before the reload, because the texts and the network value have to fit the new mode
    // when the cells are rebuilt.
    configureMesh();
    reloadTable();
}

// ---- Continue ---------------------------------------------------------------------------

void SignInViewController::continuePressed() {
    // A name picked in the chooser starts the sign-in while this screen may still be off view,
    // after viewDidDisappear stopped listening. Without this the answer could be missed.
    listen(true);
    setRightButtonEnabled(false);
    const std::string password = text::trim(valueForRow(AccountRowPassword));
    const std::string network = isMesh() ? text::trim(valueForRow(AccountRowNetwork)) : std::string();
    TLOG_DEBUG("[SVC] continuePressed: {} {}", valueForRow(AccountRowUsername), network);
    layout_->labelErrorDetail->text.clear();
    layout_->labelInformation->hidden = false;
    layout_->labelReconnect->text.clear();
    layout_->labelReconnect->hidden = true;
    dismissKeyboard();
    const std::string username = text::trim(valueForRow(AccountRowUsername));
    // The trimmed name goes back into both the row and the visible field, so " ann " is shown as
    // the "ann" that is signed in with. The first cached cell is taken to be the user name's.
    if (username != valueForRow(AccountRowUsername)) {
        setValueForRow(username, AccountRowUsername);
        if (!arrayCachedCells.empty()) arrayCachedCells.front()->textFieldInput->text = username;
    }
    // The checks run with validateOnly off, so a failing one may leave its error on the row for
    // the reload to show. They stop at the first failure, so one row at a time is reported.
    if (!isValidEntry(AccountRowUsername, username, false) || !isValidEntry(AccountRowPassword, password, false) ||
        (!hideNetworkSwitch_ && !isValidEntry(AccountRowNetwork, network, false))) {
        setIdle();
        reloadTable();
        return;
    }
    // A name changed since this screen stored its account: that account goes.
    if (!account_->username().empty() && !equalIgnoringCase(account_->username(), username) &&
        !account_->everSuccessfullyLoggedIn() && createdTempAccount_) {
        AccountManager::removeAccount(account_);
    }
    // The account is already known under this name and network, so nothing is added to the list;
    // the values go into the screen's own entry.
    if (auto stored = AccountManager::getAccount(username, network)) {
        stored->setOnlineStatus(0);
        account_->setUsername(username);
        account_->setNetwork(network);
        account_->setMesh(!network.empty());
        // A password already hashed stays as it is. The row then holds the mask, and hashing that
        // would replace a good hash with a useless one.
        if (!account_->passwordIsHashed()) {
            account_->setPassword(StringHelper::md5hex(password));
            account_->setPasswordIsHashed(true);
        }
    } else {
        TLOG_INFO("[SVC] No Existing account: [{}] [{}]", account_->username(), account_->network());
        auto entry = std::make_shared<AccountEntry>();
        entry->setNetwork(AccountManager::normalizeNetworkName(network));
        entry->setUsername(username);
        entry->setPassword(StringHelper::md5hex(password));
        entry->setPasswordIsHashed(true);
        // A work account starts without server settings, and the shared configuration and
        // alternate addresses are emptied too, so that nothing from the network used before is
        // carried into this sign-in.
        if (!entry->network().empty()) {
            entry->setServersConfig("");
            entry->setServerSettings(nullptr);
            entry->setMesh(true);
            if (auto* config = TovikConfig::get()) config->setServerSettings(nullptr);
            Constants::clearAlternateAddresses();
        }
        account_ = entry;
        Version::setMesh(account_->mesh());
        // The hub refuses an account that was never stored.
        AccountManager::addAccount(account_);
        // Marks the entry for removeTempAccount, which takes it out again if the user leaves
        // without having signed in.
        createdTempAccount_ = true;
    }
    // The busy state goes on before signIn is called, so an outcome reported during the call can
    // still turn it off.
    setBusy(SystemHelper::localize("signing_in"));
    account_->setOnlineStatus(0);
    Tovik::getClient()->signIn(account_, account_->passwordIsHashed(), false);
    reloadTable();
}

// ---- Leaving ---------------------------------------------------------------------------

void SignInViewController::onBackPressed() {
    // Guards against a second run, for instance if leaving the screen calls back into this method.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    removeTempAccount();
    AccountsViewController::onBackPressed();
}

void SignInViewController::closeWindow() {
    setIdle();
    // Listening stops before the temporary account goes, because removeTempAccount takes the hub
    // offline and this screen is no longer to react to what follows.
    listen(false);
    removeTempAccount();
    if (auto opener = delegate.lock()) opener->signInViewController(*this, false, account_);
}

void SignInViewController::closeWindowSuccess() {
    setIdle();
    // Whoever opened the screen gets the account with its password hashed, even if it was still
    // plain text here.
    if (!account_->passwordIsHashed()) {
        account_->setPassword(StringHelper::md5hex(account_->password()));
        account_->setPasswordIsHashed(true);
    }
    listen(false);
    if (auto opener = delegate.lock()) opener->signInViewController(*this, true, account_);
}

void SignInViewController::removeTempAccount() {
    // An account that has signed in once is kept for good. Clearing the flag below makes a second
    // call harmless, as when leaving passes through here twice.
    if (!createdTempAccount_ || !account_ || account_->everSuccessfullyLoggedIn()) return;
    AccountManager::removeAccount(account_);
    createdTempAccount_ = false;
    if (!currentActiveAccount_) return;
    // The hub followed the removed account, so it is reset after the switch: taken offline and
    // given the last error of the account that is active again.
    AccountManager::setActiveAccount(currentActiveAccount_);
    const auto& hub = Tovik::getClient();
    hub->wentOffline();
    hub->updateLastError(currentActiveAccount_->lastError());
}

void SignInViewController::cancelReconnect() {
    setIdle();
    // The hub ends its countdown with a last 0, which must not look like the sign-in starting again.
    reconnectCancelled_ = true;
    Tovik::getClient()->cancelReconnect();
}

void SignInViewController::onButtonSupport() {
    if (auto stack = navigationController()) stack->pushViewController(std::make_shared<AboutViewController>(), true);
}

void SignInViewController::onButtonForgortPassword() {
    if (auto stack = navigationController()) stack->pushViewController(ForgotPasswordViewController::newViewController(), true);
}

// ---- User names offered ---------------------------------------------------------------------

void SignInViewController::chooseFromUserList(const std::vector<std::string>& users) {
    // A single name needs no question: it replaces the typed one and the sign-in is sent again at
    // once. Otherwise the chooser opens and answers through logonUserViewController.
    if (users.size() == 1) {
        refusedRow_.reset();
        account_->setUsername(users.front());
        setValueForRow(users.front(), AccountRowUsername);
        continuePressed();
        return;
    }
    // Tells viewDidAppear to leave the button and the table alone when the chooser closes.
    multipleAccountsActive_ = true;
    auto choice = LogonUserSelectionViewController::initWithUserNames(users);
    choice->delegate = std::dynamic_pointer_cast<LogonUsersViewDelegate>(shared_from_this());
    if (auto stack = navigationController()) stack->pushViewController(choice, true);
}

void SignInViewController::logonUserViewController(LogonUserSelectionViewController&, const std::string& user) {
    if (auto stack = navigationController()) stack->popViewControllerAnimated(false);
    // An empty name means nothing was chosen: the form stays as it was and no sign-in starts.
    if (user.empty()) return;
    refusedRow_.reset();
    account_->setUsername(user);
    setValueForRow(user, AccountRowUsername);
    reloadTableCell(AccountRowUsername);
    continuePressed();
}

// ---- Events ---------------------------------------------------------------------------

namespace {
// The "users" array of a code-1 error's details; nothing when there is none.
std::optional<std::vector<std::string>> offeredUsers(const ErrorEvent& event) {
    // The local copy has to outlive the pointer taken from it. The pointer form of any_cast gives
    // null for another type instead of throwing, so an event without such details simply has no
    // names to offer.
    const std::any data = event.addtionalData();
    const auto* details = std::any_cast<nlohmann::json>(&data);
    if (!details || !details->is_object()) return std::nullopt;
    const auto users = details->find(TovikProtocol::users());
    if (users == details->end() || !users->is_array()) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& name : *users) {
        // Entries that aren't text are passed over, so ["ann", 5, "bob"] offers two names.
        if (name.is_string()) names.push_back(name.get<std::string>());
    }
    return names;
}

// Lets onErrorEvent tell a plain refusal of the name from one that brings details along; the
// second kind raises no alert.
bool hasDetails(const ErrorEvent& event) {
    const std::any data = event.addtionalData();
    const auto* details = std::any_cast<nlohmann::json>(&data);
    return details && details->is_object();
}
}  // namespace

void SignInViewController::onEvent(const std::shared_ptr<const Event>& event) {
    TLOG_DEBUG("[SVC]: onEvent: {} {}", event->type(), eventTypeName(event->type()));
    // Errors are told by their class and not by their number, and none of them reaches the switch
    // below.
    if (const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event)) {
        onErrorEvent(*error);
        return;
    }
    switch (event->type()) {
        case EVENT_SIGN_IN_COMPLETED: {
            const auto active = AccountManager::getActiveAccount();
            // A sign-in may complete for another account than the one on this screen. In that case
            // the screen just stops waiting and stays open.
            if (active && active->sameAccount(account_->username(), account_->network())) {
                // Set before the screen closes, because this is what keeps removeTempAccount from
                // deleting the new account.
                account_->setEverSuccessfullyLoggedIn(true);
                AccountManager::setActiveAccount(account_);
                setIdle();
                // The delegate's sign-in reaction replays a pending invitation.
                closeWindowSuccess();
            } else {
                setIdle();
            }
            break;
        }
        case EVENT_SIGN_IN_FAILED:
        case EVENT_RECONNECT_CANCELED: setIdle(); break;
        case EVENT_NETWORK_DISCONNECTED:
            setIdle();
            alertMessage(SystemHelper::localize("error_network_connectivity"));
            break;
        case EVENT_USERNAME_NOT_AVAILABLE:
            setIdle();
            alertMessage(SystemHelper::localize("signup_username_not_available"),
                         SystemHelper::localize("alert_information"), SystemHelper::localize("button_ok"));
            break;
        case EVENT_RECONNECT_COUNT_DOWN:
            if (const auto countdown = std::dynamic_pointer_cast<const CountDownEvent>(event)) {
                reconnectCountdown(countdown->secondsRemaining());
            }
            break;
        default: break;
    }
}

void SignInViewController::alertMessageOnScreenError(const std::string& text) {
    // Filling the label here also stops onErrorEvent from writing its general text over it later.
    layout_->labelErrorDetail->text = text;
    layout_->labelInformation->hidden = true;
    alertMessage(text);
}

void SignInViewController::onErrorEvent(const ErrorEvent& event) {
    layout_->labelErrorDetail->text.clear();
    const int code = event.errorCode();
    const std::string serverText = event.errorText();
    TLOG_ERROR("SignInViewControllerEx: onErrorEvent: {} {}", code, serverText.empty() ? event.errorMessage() : serverText);
    // Most alerts are held back while the app is in the background. The text still reaches the
    // label further down, so it is there when the user returns.
    const bool foreground = !Tovik::getClient()->background();
    // The server's own words win; the localized text stands in when it sent none.
    const auto shown = [&serverText](const char* key) {
        return serverText.empty() ? SystemHelper::localize(key) : serverText;
    };
    switch (code) {
        case CLIENT_ERROR_INVALID_USERNAME:
            if (const auto users = offeredUsers(event)) {
                chooseFromUserList(*users);
                // Leaves before setIdle below, since a single offered name has already started a
                // new sign-in whose busy state must stay.
                return;
            }
            if (!hasDetails(event) && foreground) alertMessageOnScreenError(shown("error_invalid_credentials"));
            break;
        case CLIENT_ERROR_INVALID_PASSWORD:
            if (foreground) {
                // The stored hash was refused: the next Continue hashes what the row holds.
                account_->setPasswordIsHashed(false);
                alertMessageOnScreenError(shown("error_invalid_credentials"));
            }
            break;
        case CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE:
            alertMessageOnScreenError(shown("error_unknown_contact_support"));
            break;
        case CLIENT_ERROR_NO_INTERNET:
            if (foreground) alertMessageOnScreenError(shown("error_network_connectivity"));
            break;
        case CLIENT_ERROR_TOO_MANY_SIGN_INS:
            if (foreground) alertMessageOnScreenError(shown("error_invalid_credentials_max"));
            break;
        case CLIENT_ERROR_BANNED: alertMessageOnScreenError(shown("error_banned")); break;
        case CLIENT_ERROR_NO_LOGIN_SERVER_ADDRESS: layout_->labelReconnect->hidden = false; break;
        default: break;
    }
    setIdle();
    refuseRowOf(code);
    auto& errorLabel = *layout_->labelErrorDetail;
    // Reached with an empty label when no alert was raised, either because of the background or
    // because the code has none.
    if (errorLabel.text.empty()) {
        errorLabel.text = serverText.empty() ? LanguageManager::getErrorString(code) : serverText;
        layout_->labelInformation->hidden = true;
    }
    auto& hint = *layout_->labelReconnect;
    hint.text = LanguageManager::getErrorDetailString(code);
    // The hint is dropped when it would repeat the error above it. The row for a missing login
    // server address stays visible even with an empty hint.
    if (equalIgnoringCase(hint.text, errorLabel.text)) hint.text.clear();
    hint.hidden = hint.text.empty() && code != CLIENT_ERROR_NO_LOGIN_SERVER_ADDRESS;
    layout_->setNeedsLayout();
}

void SignInViewController::setStartupError() {
    const int code = errorEvent_ ? errorEvent_->errorCode() : CLIENT_ERROR_NONE;
    const std::string serverText = errorEvent_ ? errorEvent_->errorText() : std::string();
    auto& errorLabel = *layout_->labelErrorDetail;
    auto& hint = *layout_->labelReconnect;
    // The server's text wins even over a code that reports no error; without either the label
    // stays empty.
    errorLabel.text = !serverText.empty()          ? serverText
                      : code == CLIENT_ERROR_NONE ? std::string()
                                                  : LanguageManager::getErrorString(code);
    hint.text = code == CLIENT_ERROR_NONE ? std::string() : LanguageManager::getErrorDetailString(code);
    // Also covers the normal start: with no error both texts are empty and so equal, which hides
    // the hint and shows the general information.
    if (equalIgnoringCase(errorLabel.text, hint.text)) {
        hint.hidden = true;
        hint.text.clear();
        layout_->labelInformation->hidden = false;
    } else {
        hint.hidden = false;
        layout_->labelInformation->hidden = true;
    }
    layout_->setNeedsLayout();
    // Offered names can arrive with the error the screen was opened with, and are then handled
    // just as in onErrorEvent. Otherwise the row the code points to loses its mark.
    const auto users =
        code == CLIENT_ERROR_INVALID_USERNAME && errorEvent_ ? offeredUsers(*errorEvent_) : std::nullopt;
    if (users) {
        chooseFromUserList(*users);
    } else {
        refuseRowOf(code);
    }
}

void SignInViewController::reconnectCountdown(int secondsRemaining) {
    auto& hint = *layout_->labelReconnect;
    // Counting 2, 1, 0, the first two ticks show the seconds and a cancel button. The 0 hides
    // them, brings the continue button back and shows the screen as busy, because the hub is now
    // trying again.
    if (secondsRemaining > 0) {
        // A running countdown makes an earlier cancel void; otherwise its 0 would be taken for the
        // end of the cancelled one.
        reconnectCancelled_ = false;
        setIdle();
        hint.hidden = false;
        hint.text = fmt::format("{} {} {}", SystemHelper::localize("reconnecting_in"), secondsRemaining,
                                SystemHelper::localize("seconds"));
        auto cancel = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_cancel"),
                                                            kit::ui::BarButtonItem::Style::Done,
                                                            call(&SignInViewController::cancelReconnect));
        cancel->accessibilityIdentifier = "button_cancel_reconnect";
        navigationItem()->setRightBarButtonItems({cancel});
    } else {
        hint.hidden = true;
        layout_->labelErrorDetail->text.clear();
        showRightContinueButton();
        // After a cancel the 0 means the countdown was called off, so the screen stays idle. The
        // flag is used up here and doesn't affect the next countdown.
        if (!reconnectCancelled_) setBusy(SystemHelper::localize("signing_in"));
        reconnectCancelled_ = false;
    }
    layout_->setNeedsLayout();
}

}  // namespace tovik
