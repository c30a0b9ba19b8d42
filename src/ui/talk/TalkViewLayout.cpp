#include "ui/talk/TalkViewLayout.h"

#include <algorithm>
#include <initializer_list>

#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Window.h"

namespace tovik {

namespace {

template <class T>
std::shared_ptr<T> make(kit::Rect frame) {
    auto view = std::make_shared<T>();
    view->setFrame(frame);
    return view;
}

void addAll(const std::shared_ptr<kit::ui::View>& parent, std::initializer_list<std::shared_ptr<kit::ui::View>> parts) {
    for (const auto& part : parts) parent->addSubview(part);
}

std::shared_ptr<kit::ui::LayoutConstraint> topOf(const std::shared_ptr<kit::ui::View>& view,
                                                 const std::shared_ptr<kit::ui::View>& container, double constant) {
    return kit::ui::LayoutConstraint::constraintWithItem(view, kit::ui::LayoutAttribute::Top, container,
                                                         kit::ui::LayoutAttribute::Top, 1, constant);
}

}  // namespace

std::shared_ptr<TalkViewLayout> TalkViewLayout::make() {
    using kit::ui::Button;
    using kit::ui::ImageView;
    using kit::ui::Label;
    using kit::ui::View;
    const kit::Rect screen = kit::Screen::bounds();
    const double w = screen.width();
    // The room under the navigation bar.
    const double h = screen.height() - kit::ui::Window::kStatusBarHeight - kit::ui::NavigationBar::kHeight;
    const double headerHeight = 90;

    auto l = std::make_shared<TalkViewLayout>();
    l->setFrame({0, 0, w, h});

    // Display area: the picture at the left, and beside it the flip container with its
    // two headers, the contact's and the talking user's, so that the picture shows
    // whichever header is up (the talking user's picture while he talks).
    const double pictureEnd = 80;
    const double cw = w - pictureEnd;  // the headers' width beside the picture
    l->viewHighlight = tovik::make<View>({0, 0, w, headerHeight});
    l->viewNew = tovik::make<View>({0, 0, w, headerHeight});
    l->imageProfile = tovik::make<ImageView>({10, 10, 70, 70});
    l->buttonShowProfile = tovik::make<Button>({10, 10, 70, 70});
    l->viewContainer = tovik::make<View>({pictureEnd, 0, cw, headerHeight});
    l->viewContainer->clipsToBounds = true;
    l->viewDefault = tovik::make<View>({0, 0, cw, headerHeight});
    l->viewReceiving = tovik::make<View>({0, 0, cw, headerHeight});
    for (const auto& header : {l->viewDefault, l->viewReceiving})
        header->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    addAll(l->viewContainer, {l->viewDefault, l->viewReceiving});
    l->lcDefaultViewTop = topOf(l->viewDefault, l->viewContainer, 0);
    l->lcReceivingViewTop = topOf(l->viewReceiving, l->viewContainer, 0);
    l->viewContainer->addConstraint(l->lcDefaultViewTop);
    l->viewContainer->addConstraint(l->lcReceivingViewTop);
    addAll(l->viewNew, {l->imageProfile, l->buttonShowProfile, l->viewContainer});
    using kit::ui::LayoutAttribute;
    // The headers start after the picture, or at the edge where the enterprise edition
    // shows none (adjustForMesh picks by priority), and reach the display's end.
    l->lcViewContainerLeadingEdge = kit::ui::LayoutConstraint::constraintWithItem(
        l->viewContainer, LayoutAttribute::Leading, l->viewNew, LayoutAttribute::Leading, 1, 0);
    l->lcViewContainerLeadingProfile = kit::ui::LayoutConstraint::constraintWithItem(
        l->viewContainer, LayoutAttribute::Leading, l->imageProfile, LayoutAttribute::Trailing, 1, 0);
    l->viewNew->addConstraint(l->lcViewContainerLeadingEdge);
    l->viewNew->addConstraint(l->lcViewContainerLeadingProfile);
    l->viewNew->addConstraint(kit::ui::pin(l->viewContainer, LayoutAttribute::Trailing, l->viewNew,
                                           LayoutAttribute::Trailing, 0, 999));

    // The parts at a header's right end keep their places there as the header's width follows.
    const auto atTheEnd = [](std::initializer_list<std::shared_ptr<View>> parts) {
        for (const auto& part : parts) part->autoresizingMask = kit::ui::AutoresizingFlexibleLeftMargin;
    };
    l->imageState = tovik::make<ImageView>({10, 13, 24, 24});
    l->labelTitle = tovik::make<Label>({40, 12, cw - 80, 26});
    l->labelTitle->font = kit::Font::boldSystemFont(20);
    l->labelTitle->minimumFontSize = 14;
    l->imageRole = tovik::make<ImageView>({cw - 34, 13, 24, 24});
    l->imageUsers = tovik::make<ImageView>({10, 45, 20, 20});
    l->labelChannelUserCount = tovik::make<Label>({34, 44, cw - 44, 22});
    l->labelChannelUserCount->font = kit::Font::systemFont(15);
    l->labelUserDetails = tovik::make<Label>({10, 44, cw - 20, 22});
    l->labelUserDetails->font = kit::Font::systemFont(15);
    l->labelJobTitle = tovik::make<Label>({10, 68, cw - 80, 16});
    l->labelJobTitle->font = kit::Font::systemFont(12);
    l->imageExtraDetailsViewDefault = tovik::make<ImageView>({cw - 70, 68, 16, 16});
    l->labelExtraDetailsViewDefault = tovik::make<Label>({cw - 50, 66, 40, 20});
    l->labelExtraDetailsViewDefault->font = kit::Font::systemFont(13);
    // The tools button with its arrow, beside the details.
    l->imageMenu = tovik::make<ImageView>({cw - 34, 46, 20, 14});
    l->imageMenu->contentMode = kit::ui::ContentMode::Center;
    l->buttonTools = tovik::make<Button>({cw - 44, 40, 34, 28});
    atTheEnd({l->imageRole, l->imageExtraDetailsViewDefault, l->labelExtraDetailsViewDefault, l->imageMenu,
              l->buttonTools});
    addAll(l->viewDefault, {l->imageState, l->labelTitle, l->imageRole, l->imageUsers, l->labelChannelUserCount,
                            l->labelUserDetails, l->labelJobTitle, l->imageExtraDetailsViewDefault,
                            l->labelExtraDetailsViewDefault, l->imageMenu, l->buttonTools});
    auto trailing = [](const std::shared_ptr<View>& view, const std::shared_ptr<View>& to, LayoutAttribute toAttribute,
                       float priority) {
        return kit::ui::pin(view, LayoutAttribute::Trailing, to, toAttribute, -8, priority);
    };
    l->lcTitleTrailingEnd = trailing(l->labelTitle, l->viewDefault, LayoutAttribute::Trailing, 999);
    l->lcTitleTrailingVoteImage =
        trailing(l->labelTitle, l->imageExtraDetailsViewDefault, LayoutAttribute::Leading, 500);
    l->lcTitleTrailingJob = trailing(l->labelTitle, l->labelJobTitle, LayoutAttribute::Leading, 750);
    l->lcJobTitleTrailingEnd = trailing(l->labelJobTitle, l->viewDefault, LayoutAttribute::Trailing, 999);
    l->lcJobTitleTrailingVoteImage =
        trailing(l->labelJobTitle, l->imageExtraDetailsViewDefault, LayoutAttribute::Leading, 750);
    for (const auto& label : {l->labelTitle, l->labelJobTitle})
        l->viewDefault->addConstraint(kit::ui::pin(label, LayoutAttribute::Leading, l->viewDefault,
                                                   LayoutAttribute::Leading, label->frame().x(), 999));
    for (const auto& line : {l->labelChannelUserCount, l->labelUserDetails})
        line->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;

    l->imageReceivingState = tovik::make<ImageView>({10, 13, 24, 24});
    l->imageMeshStateReceiving = tovik::make<ImageView>({10, 13, 24, 24});
    l->imageReceivingRole = tovik::make<ImageView>({40, 13, 24, 24});
    l->labelReceivingUser = tovik::make<Label>({70, 12, cw - 130, 26});
    l->labelReceivingUser->font = kit::Font::boldSystemFont(20);
    // Beside the picture a talking user's long name ("ben > Moderators") shrinks to fit.
    l->labelReceivingUser->minimumFontSize = 14;
    l->lcReceivingUserImageRoleLeading =
        kit::ui::LayoutConstraint::constraintWithItem(l->labelReceivingUser, kit::ui::LayoutAttribute::Leading,
                                                      l->imageReceivingRole, kit::ui::LayoutAttribute::Trailing, 1, 0);
    l->viewReceiving->addConstraint(l->lcReceivingUserImageRoleLeading);
    l->labelReceivingChannel = tovik::make<Label>({40, 44, cw - 100, 22});
    l->labelReceivingChannel->font = kit::Font::systemFont(15);
    l->imageReceivingVotes = tovik::make<ImageView>({cw - 56, 16, 16, 16});
    l->labelReceivingVotes = tovik::make<Label>({cw - 38, 14, 30, 20});
    l->buttonToolsReceiving = tovik::make<Button>({cw - 44, 48, 34, 34});
    atTheEnd({l->imageReceivingVotes, l->labelReceivingVotes, l->buttonToolsReceiving});
    l->lcUsernameTrailingEnd = trailing(l->labelReceivingUser, l->viewReceiving, LayoutAttribute::Trailing, 999);
    l->lcUsernameTrailingVoteImage =
        trailing(l->labelReceivingUser, l->imageReceivingVotes, LayoutAttribute::Leading, 750);
    l->labelReceivingChannel->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    addAll(l->viewReceiving, {l->imageReceivingState, l->imageMeshStateReceiving, l->imageReceivingRole,
                              l->labelReceivingUser, l->labelReceivingChannel, l->imageReceivingVotes,
                              l->labelReceivingVotes, l->buttonToolsReceiving});

    // The area below the headers that hosts the moderator panels; they join it only while they show.
    l->viewTransparent = tovik::make<View>({0, headerHeight, w, h - headerHeight});
    l->viewTransparent->clipsToBounds = true;
    l->viewModeratorTools = tovik::make<ModeratorToolsView>({0, 0, w, h - headerHeight});
    l->viewModeratorSelections = tovik::make<ModeratorToolSelectionView>({0, 0, w, h - headerHeight});

    // The moderator strip of a private talk in a moderated channel.
    l->viewModerator = tovik::make<View>({0, headerHeight, w, 60});
    l->imageUntrustedProfile = tovik::make<ImageView>({10, 5, 50, 50});
    l->buttonModProfile = tovik::make<Button>({10, 5, 50, 50});
    l->imageUserRole = tovik::make<ImageView>({70, 8, 20, 20});
    l->labelModTitle = tovik::make<Label>({95, 6, w - 150, 24});
    l->labelModDetails = tovik::make<Label>({70, 32, w - 125, 20});
    l->buttonModOptions = tovik::make<Button>({w - 50, 10, 40, 40});
    // It covers the headers while it shows, at their width, beside the picture: a long
    // name shrinks to fit there.
    for (const auto& line : {l->labelModTitle, l->labelModDetails})
        line->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    l->labelModTitle->minimumFontSize = 12;
    l->buttonModOptions->autoresizingMask = kit::ui::AutoresizingFlexibleLeftMargin;
    addAll(l->viewModerator, {l->imageUntrustedProfile, l->buttonModProfile, l->imageUserRole, l->labelModTitle,
                              l->labelModDetails, l->buttonModOptions});

    // The talk area: the button inside its rings, the level meter under it.
    const double talkSide = 200;
    const double talkTop = headerHeight + (h - headerHeight - 90 - talkSide) / 2;
    l->transformView = tovik::make<TransformView>({(w - talkSide) / 2, talkTop, talkSide, talkSide});
    l->imageVolume = tovik::make<ImageView>({5, 5, 190, 190});
    l->imageConnecting = tovik::make<ImageView>({15, 15, 170, 170});
    l->buttonPressToTalk = tovik::make<UIButtonTouchMask>({25, 25, 150, 150});
    addAll(l->transformView, {l->imageVolume, l->imageConnecting, l->buttonPressToTalk});
    l->levelMeterWide = tovik::make<LevelMeterView>({0, talkTop + talkSide + 8, w, 24});
    l->levelMeterWide->awakeFromNib();
    l->lcLevelMeterLeading = kit::ui::LayoutConstraint::constraintWithItem(
        l->levelMeterWide, kit::ui::LayoutAttribute::Leading, l, kit::ui::LayoutAttribute::Leading, 1, 0);
    l->addConstraint(l->lcLevelMeterLeading);

    // The small buttons along the bottom, each over its image.
    const double row = h - 56;

    // The private talk's watermark, whole in the band between the talk area and the
    // small buttons, at most its own size: centred under the talk button, the
    // button's disc left only a fragment of it showing below.
    const double band = row - (talkTop + talkSide);
    const double mark = std::max(0.0, std::min(120.0, band - 8));
    l->imageTransparent = tovik::make<ImageView>({(w - mark) / 2, talkTop + talkSide + (band - mark) / 2, mark, mark});
    l->imageTransparent->contentMode = kit::ui::ContentMode::ScaleAspectFit;
    auto small = [&](std::shared_ptr<Button>& button, std::shared_ptr<ImageView>& image, double x) {
        image = tovik::make<ImageView>({x, row, 44, 44});
        button = tovik::make<Button>({x, row, 44, 44});
        addAll(l, {image, button});
    };
    l->buttonVoiceOverSwipePrev = tovik::make<Button>({0, talkTop, 44, talkSide});
    l->buttonVoiceOverSwipeNext = tovik::make<Button>({w - 44, talkTop, 44, talkSide});
    // The busy or solo banner lies under the headers, so that it covers none of the contact's details.
    const double bannerHeight = 20;
    l->labelOnlineStatus = tovik::make<Label>({0, headerHeight, w, bannerHeight});
    l->labelOnlineStatus->textAlignment = kit::ui::TextAlignment::Center;
    // Dark: white reads at 2.5:1 on the busy banner's orange and 3.8:1 on the solo one's blue.
    l->labelOnlineStatus->textColor = kit::Color::blackColor();
    l->labelOnlineStatus->font = kit::Font::systemFont(13);
    l->imageServerRecording = tovik::make<ImageView>({w - 30, headerHeight + bannerHeight + 6, 20, 20});

    // The panels' host lies over the talk area; it takes touches only while a panel shows.
    addAll(l, {l->viewHighlight, l->viewNew, l->imageTransparent, l->viewModerator, l->transformView,
               l->levelMeterWide, l->viewTransparent});
    small(l->buttonRepeat, l->imageRepeat, 16);
    small(l->buttonCamera, l->imageCamera, w / 2 - 70);
    small(l->buttonAlert, l->imageAlert, w / 2 + 26);
    small(l->buttonQos, l->imageQos, w - 60);
    addAll(l, {l->buttonVoiceOverSwipePrev, l->buttonVoiceOverSwipeNext, l->labelOnlineStatus,
               l->imageServerRecording});
    return l;
}

}  // namespace tovik
