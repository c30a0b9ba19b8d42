#pragma once

#include <memory>
#include <string>

namespace tovik {

// The row kinds of the user profile's two tables: the information rows (0-8) and the
// action rows (10-16, 20-22).
enum UserProfileRowType : int {
    UserProfileRowDisplayName = 0,
    UserProfileRowName = 1,
    UserProfileRowLocation = 2,
    UserProfileRowWebsite = 3,
    UserProfileRowLanguages = 4,
    UserProfileRowVoice = 5,
    UserProfileRowMemberSince = 6,
    UserProfileRowVolume = 7,
    UserProfileRowPlatform = 8,
    UserProfileRowPersonalMute = 10,
    UserProfileRowBlock = 11,
    UserProfileRowModerator = 12,
    UserProfileRowTrust = 13,
    UserProfileRowKick = 14,
    UserProfileRowChannelMute = 15,
    UserProfileRowAdmin = 16,
    UserProfileRowAccept = 20,
    UserProfileRowDecline = 21,
    UserProfileRowDeclineAndBlock = 22,
};

// What ended a visit of a user's profile, as its opener is told.
enum UserProfileResult : int {
    UserProfileResultDone = 0,
    UserProfileResultTalk = 1,
    UserProfileResultAdded = 5,
    UserProfileResultBlocked = 6,
    UserProfileResultModeratorMade = 7,
    UserProfileResultModeratorRemoved = 9,
    UserProfileResultTrustRemoved = 10,
    UserProfileResultTrusted = 11,
    UserProfileResultUnblocked = 12,
    UserProfileResultMuted = 13,
    UserProfileResultUnmuted = 14,
    UserProfileResultBack = 15,
    UserProfileResultChannelMuted = 16,
    UserProfileResultChannelUnmuted = 17,
    UserProfileResultKicked = 18,
    UserProfileResultAdminMade = 19,
    UserProfileResultAdminRemoved = 20,
};

// One row of a user profile's tables: its title and its kind.
class UserEntry {
public:
    static std::shared_ptr<UserEntry> initWithCellName(std::string cellName, int cellType) {
        auto entry = std::make_shared<UserEntry>();
        entry->cellName = std::move(cellName);
        entry->rowType = cellType;
        return entry;
    }
    std::string cellName;
    int rowType = 0;
};

}  // namespace tovik
