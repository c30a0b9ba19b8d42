#pragma once

#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/View.h"
#include "ui/common/UIButtonTouchMask.h"
#include "ui/moderation/ModeratorToolSelectionView.h"
#include "ui/moderation/ModeratorToolsView.h"
#include "ui/talk/LevelMeterView.h"
#include "ui/talk/TransformView.h"

namespace tovik {

// The talk screen's views, as its interface file lays them out for the main
// screen's size: the two headers in their flip container, the display area with the
// moderator panels, the talk area with its button, rings and level meter, the
// small buttons and the banners. The screen relies only on these outlets and on the
// frames it sets itself. Main thread only.
class TalkViewLayout : public kit::ui::View {
public:
    static std::shared_ptr<TalkViewLayout> make();

    // Flip container and its two headers.
    std::shared_ptr<kit::ui::View> viewContainer;
    std::shared_ptr<kit::ui::LayoutConstraint> lcDefaultViewTop;
    std::shared_ptr<kit::ui::LayoutConstraint> lcReceivingViewTop;
    std::shared_ptr<kit::ui::View> viewDefault;
    std::shared_ptr<kit::ui::Label> labelTitle;
    std::shared_ptr<kit::ui::Label> labelUserDetails;
    std::shared_ptr<kit::ui::Label> labelChannelUserCount;
    std::shared_ptr<kit::ui::ImageView> imageState;
    std::shared_ptr<kit::ui::ImageView> imageRole;
    std::shared_ptr<kit::ui::ImageView> imageUsers;
    std::shared_ptr<kit::ui::ImageView> imageProfile;
    std::shared_ptr<kit::ui::Button> buttonShowProfile;
    std::shared_ptr<kit::ui::Label> labelJobTitle;
    std::shared_ptr<kit::ui::Label> labelExtraDetailsViewDefault;
    std::shared_ptr<kit::ui::ImageView> imageExtraDetailsViewDefault;
    std::shared_ptr<kit::ui::View> viewReceiving;
    std::shared_ptr<kit::ui::Label> labelReceivingUser;
    std::shared_ptr<kit::ui::Label> labelReceivingChannel;
    std::shared_ptr<kit::ui::ImageView> imageReceivingState;
    std::shared_ptr<kit::ui::ImageView> imageReceivingRole;
    std::shared_ptr<kit::ui::ImageView> imageMeshStateReceiving;
    std::shared_ptr<kit::ui::Label> labelReceivingVotes;
    std::shared_ptr<kit::ui::ImageView> imageReceivingVotes;
    std::shared_ptr<kit::ui::Button> buttonToolsReceiving;
    std::shared_ptr<kit::ui::LayoutConstraint> lcReceivingUserImageRoleLeading;
    // Whose priorities make room for the job title, the votes and the picture.
    std::shared_ptr<kit::ui::LayoutConstraint> lcTitleTrailingEnd, lcTitleTrailingVoteImage, lcTitleTrailingJob,
        lcJobTitleTrailingEnd, lcJobTitleTrailingVoteImage, lcUsernameTrailingEnd, lcUsernameTrailingVoteImage,
        lcViewContainerLeadingEdge, lcViewContainerLeadingProfile;

    // Display area.
    std::shared_ptr<kit::ui::View> viewNew;
    std::shared_ptr<kit::ui::View> viewHighlight;
    std::shared_ptr<kit::ui::View> viewTransparent;
    std::shared_ptr<kit::ui::ImageView> imageTransparent;
    std::shared_ptr<kit::ui::View> viewModerator;

    // Moderator strip and panels.
    std::shared_ptr<kit::ui::Label> labelModTitle;
    std::shared_ptr<kit::ui::Label> labelModDetails;
    std::shared_ptr<kit::ui::ImageView> imageUserRole;
    std::shared_ptr<kit::ui::ImageView> imageUntrustedProfile;
    std::shared_ptr<kit::ui::Button> buttonModOptions;
    std::shared_ptr<kit::ui::Button> buttonModProfile;
    std::shared_ptr<kit::ui::Button> buttonTools;
    std::shared_ptr<kit::ui::ImageView> imageMenu;
    std::shared_ptr<ModeratorToolsView> viewModeratorTools;
    std::shared_ptr<ModeratorToolSelectionView> viewModeratorSelections;

    // Talk area.
    std::shared_ptr<TransformView> transformView;
    std::shared_ptr<UIButtonTouchMask> buttonPressToTalk;
    std::shared_ptr<kit::ui::ImageView> imageConnecting;
    std::shared_ptr<kit::ui::ImageView> imageVolume;
    std::shared_ptr<LevelMeterView> levelMeterWide;
    std::shared_ptr<kit::ui::LayoutConstraint> lcLevelMeterLeading;

    // Small buttons.
    std::shared_ptr<kit::ui::Button> buttonRepeat;
    std::shared_ptr<kit::ui::ImageView> imageRepeat;
    std::shared_ptr<kit::ui::Button> buttonCamera;
    std::shared_ptr<kit::ui::ImageView> imageCamera;
    std::shared_ptr<kit::ui::Button> buttonAlert;
    std::shared_ptr<kit::ui::ImageView> imageAlert;
    std::shared_ptr<kit::ui::Button> buttonQos;
    std::shared_ptr<kit::ui::ImageView> imageQos;
    std::shared_ptr<kit::ui::Button> buttonVoiceOverSwipeNext;
    std::shared_ptr<kit::ui::Button> buttonVoiceOverSwipePrev;

    // Banners.
    std::shared_ptr<kit::ui::Label> labelOnlineStatus;
    std::shared_ptr<kit::ui::ImageView> imageServerRecording;
};

}  // namespace tovik
