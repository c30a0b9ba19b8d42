#pragma once

#include "hub/CommandValue.h"

#include <functional>
#include <map>
#include <mutex>

namespace tovik {

class TovikClient;

// Which worker runs an internal command: one row per id, given the hub and the
// command's data, from which the row reads what its worker takes. Each subsystem
// folder adds the rows of the workers it defines; an id without a row has no
// worker, and the command thread discards it. Any thread.
class CommandDispatchTable {
public:
    using Worker = std::function<void(TovikClient& hub, const CommandValue& data)>;

    // A later row for the same id replaces the earlier one.
    void add(int commandId, Worker worker);
    // The row's worker, or an empty one when the id has no row.
    Worker find(int commandId) const;

private:
    mutable std::mutex mutex_;
    std::map<int, Worker> rows_;
};

// The rows of the hub's own workers (hub/TovikClientCommands.cpp).
void addHubCommandRows(CommandDispatchTable& table);
// The account operations' workers (signin/TovikClientAccounts.cpp).
void addAccountCommandRows(CommandDispatchTable& table);
// The sign-in driver's rows (hub/TovikClientSignIn.cpp) and the sign-out's, the
// kick's and the relogin's (hub/TovikClientSignOut.cpp).
void addSignInCommandRows(CommandDispatchTable& table);
void addSignOutCommandRows(CommandDispatchTable& table);
// The status update worker's row (hub/TovikClientTimers.cpp).
void addTimerCommandRows(CommandDispatchTable& table);
// The contact-list savers' rows (operations/TovikClientListSaves.cpp).
void addListSaveCommandRows(CommandDispatchTable& table);
// The supernode edit commands' rows (operations/TovikClientListEdits.cpp).
void addListEditCommandRows(CommandDispatchTable& table);
// The profile requests' workers (signin/TovikClientProfiles.cpp).
void addProfileCommandRows(CommandDispatchTable& table);
// Message sharing, the user check and history clearing (signin/TovikClientSharing.cpp).
void addSharingCommandRows(CommandDispatchTable& table);
// The vote, reputation and invitation workers' rows (operations/TovikClientChannelVotes.cpp).
void addChannelVoteCommandRows(CommandDispatchTable& table);
// The channel connect, details, user list and pending reset workers
// (operations/TovikClientChannelConnect.cpp).
void addChannelConnectCommandRows(CommandDispatchTable& table);
// The contact commands (operations/TovikClientContactCommands.cpp).
void addContactCommandRows(CommandDispatchTable& table);
// Channel creation and update (operations/TovikClientChannelCreate.cpp).
void addChannelCreateCommandRows(CommandDispatchTable& table);
// The moderation actions (operations/TovikClientModeration.cpp).
void addModerationCommandRows(CommandDispatchTable& table);
// The server lists of channel users (operations/TovikClientServerLists.cpp).
void addServerListCommandRows(CommandDispatchTable& table);
// The storage check's row (history/TovikClientHistory.cpp).
void addHistoryCommandRows(CommandDispatchTable& table);
// The Bluetooth LE event relay's row (ptt/TovikClientBle.cpp).
void addBlueToothLeCommandRows(CommandDispatchTable& table);
// The known-button list download's row (operations/TovikClientWebLists.cpp).
void addKnownPeripheralCommandRows(CommandDispatchTable& table);
// The server sleep and wake workers' rows (operations/TovikClientWakeSleep.cpp).
void addSleepWakeCommandRows(CommandDispatchTable& table);
// The abuse reports' rows (operations/TovikClientReports.cpp).
void addReportCommandRows(CommandDispatchTable& table);
// The channel search and trending rows (operations/TovikClientChannelSearch.cpp).
void addChannelSearchCommandRows(CommandDispatchTable& table);
// The other web lists' rows (operations/TovikClientWebLists.cpp).
void addWebListCommandRows(CommandDispatchTable& table);
// The solo-mode change and the repeat of the last incoming message
// (voice/TovikClientVoiceCommands.cpp).
void addVoiceCommandRows(CommandDispatchTable& table);
// The problem report's row (voice/TovikClientProblemReport.cpp).
void addProblemReportCommandRows(CommandDispatchTable& table);

}  // namespace tovik
