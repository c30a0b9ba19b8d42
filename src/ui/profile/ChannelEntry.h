#pragma once

#include <memory>
#include <string>

namespace tovik {

// The form the channel profile screen is in.
enum ChannelProfileMode : int {
    ChannelProfileModeView = 1,     // a listed channel the user neither owns nor administers
    ChannelProfileModePreview = 2,  // a channel that is not listed
    ChannelProfileModeEdit = 3,     // a listed channel the user owns or administers
    ChannelProfileModeCreate = 4,   // a new channel
};

// The rows of the channel profile's information table.
enum ChannelInfoRowKind : int {
    ChannelInfoRowType = 1,
    ChannelInfoRowLocation = 2,
    ChannelInfoRowWebsite = 3,
    ChannelInfoRowExplicit = 4,
    ChannelInfoRowCategories = 5,
    ChannelInfoRowLanguages = 6,
    ChannelInfoRowVoice = 7,
    ChannelInfoRowSubscribers = 8,
    ChannelInfoRowOwner = 9,
    ChannelInfoRowJoinPassword = 10,
    ChannelInfoRowPasswordSwitch = 11,
    ChannelInfoRowPasswordEntry = 12,
    ChannelInfoRowPromote = 13,
    ChannelInfoRowRequireEmail = 14,
    ChannelInfoRowImageSupport = 15,
    ChannelInfoRowAllowImages = 16,
    ChannelInfoRowAlerts = 17,
    ChannelInfoRowAdminInterrupt = 18,
    ChannelInfoRowUserInterrupt = 19,
    ChannelInfoRowWebPath = 20,
    ChannelInfoRowAllowVoting = 21,
    ChannelInfoRowRequirePhone = 22,
};

// What the channel profile tells its opener as it closes.
enum ChannelProfileResult : int {
    ChannelProfileResultFinished = 0,
    ChannelProfileResultAdded = 1,
    ChannelProfileResultBack = 2,
    ChannelProfileResultReported = 3,
    ChannelProfileResultTalk = 4,
    ChannelProfileResultDeleted = 5,
};

// One row of the information table: its localized title and its kind.
class ChannelEntry {
public:
    static std::shared_ptr<ChannelEntry> initWithCellName(std::string cellName, int cellType) {
        auto entry = std::make_shared<ChannelEntry>();
        entry->cellName = std::move(cellName);
        entry->rowType = cellType;
        return entry;
    }
    std::string cellName;
    int rowType = 0;
};

}  // namespace tovik
