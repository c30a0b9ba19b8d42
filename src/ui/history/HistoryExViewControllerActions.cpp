// What the history screen's rows and bar buttons do. Least forms until the row
// actions, selection, deletion and sharing come: a tap on a row activates it (so it
// plays), and what a row's buttons would open is recorded as its creation.
#include "contacts/Contact.h"
#include "kit/ui/TableView.h"
#include "ui/common/ScreenCreations.h"
#include "ui/history/HistoryExViewController.h"

namespace tovik {

namespace {

const char* nameOfAction(HistoryCellAction action) {
    switch (action) {
        case HistoryCellAction::Profile: return "profile";
        case HistoryCellAction::ImageMessage: return "image";
        case HistoryCellAction::Selection: return "selection";
        case HistoryCellAction::Url: return "url";
    }
    return "?";
}

const char* nameOfAction(VoteCellAction action) {
    switch (action) {
        case VoteCellAction::Like: return "like";
        case VoteCellAction::Unlike: return "unlike";
        case VoteCellAction::Profile: return "profile";
    }
    return "?";
}

}  // namespace

void HistoryExViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    resetPendingMessages();
    activateRow(static_cast<int>(indexPath.row));
}

void HistoryExViewController::historyTableViewCell(HistoryTableViewCell& cell, HistoryCellAction action,
                                                   const std::shared_ptr<void>&) {
    ScreenCreations::add("HistoryExViewController row " + std::to_string(cell.tag) + " " + nameOfAction(action) + " " +
                         ScreenCreations::nameOf(contact_));
}

void HistoryExViewController::voteTableViewCell(VoteTableViewCell& cell, VoteCellAction action,
                                                const std::shared_ptr<void>&) {
    ScreenCreations::add("HistoryExViewController vote " + std::to_string(cell.tag) + " " + nameOfAction(action) +
                         " " + ScreenCreations::nameOf(contact_));
}

void HistoryExViewController::setRightBarButton() {}

void HistoryExViewController::setDeleteHistoryButton() {}

void HistoryExViewController::setIdle() { historyBusy_ = false; }

void HistoryExViewController::getChannelUsers() {}

void HistoryExViewController::talkToChannel() {
    ScreenCreations::add("HistoryExViewController talkToChannel " + ScreenCreations::nameOf(contact_));
}

}  // namespace tovik
