/*
 * Checks the row cells for channels and channel users, in the standard and the enterprise look, by
 * their constraints, hidden flags and label texts. Cells are loaded from their nibs without a
 * table, switched through their show and set methods, and read directly. The harness is created
 * before any cell, and its clock drives the busy counter through advance(). Where frames are
 * compared, the cell is laid out again after each switch. Much of the checking is about state a
 * cell remembers: what a busy look hides must come back afterwards, and must be forgotten when the
 * row is reused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "foundation/Version.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/ui/NibRegistry.h"
#include "ui/channels/ChannelMeshTableViewCell.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelUserTableViewCell.h"
#include "ui/channels/ChannelUserMeshTableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"

namespace tovik {
namespace {

std::shared_ptr<ChannelMeshTableViewCell> meshCell() {
    // Registering on each load lets a test run alone or in any order.
    registerChannelNibs();
    return kit::ui::NibRegistry::load<ChannelMeshTableViewCell>(ChannelMeshTableViewCell::kNibName);
}

std::shared_ptr<ChannelUserMeshTableViewCell> userMeshCell() {
    registerChannelNibs();
    return kit::ui::NibRegistry::load<ChannelUserMeshTableViewCell>(ChannelUserMeshTableViewCell::kNibName);
}

// The layout each combination of the two buttons gives the enterprise channel row.
struct MeshLayout {
    bool connect;
    bool crosslink;
    double connectWidth, connectTrailing;
    // The float fields are constraint priorities and the double fields are constants. Where
    // several constraints compete for the same edge, the one at 999 wins and those at 750 or 500
    // stay in reserve.
    float connectPosition;
    double crosslinkWidth, crosslinkTrailing;
    float crosslinkPosition;
    float meterToMargin, meterToConnect;
    float titleToMeter, titleToConnect, titleToCrosslink;
    float detailToConnect, detailToCrosslink;
};

class ChannelMeshLayoutTest : public testing::TestWithParam<MeshLayout> {};

TEST_P(ChannelMeshLayoutTest, ButtonsAndLabelEndsFollowTheShownButtons) {
    test::UiHarness ui;
    const MeshLayout& want = GetParam();
    auto cell = meshCell();
    ASSERT_TRUE(cell);
    // Both switches are called in each case, also with false, because each button's place depends
    // on whether the other one is shown.
    cell->showConnectButton(want.connect);
    cell->showCrosslinkButton(want.crosslink);
    using Cell = ChannelMeshTableViewCell;
    EXPECT_EQ(cell->buttonConnect->hidden, !want.connect);
    EXPECT_EQ(cell->buttonCrosslink->hidden, !want.crosslink);
    EXPECT_EQ(cell->imageCrosslink->hidden, !want.crosslink);
    EXPECT_DOUBLE_EQ(cell->constraintConnectButtonWidth->constant(), want.connectWidth);
    // A hidden button has width 0 and a trailing distance of -44, which puts it past the edge.
    // With both shown, the crosslink stands at 56: 8 for the margin, 44 for the power button and 4
    // between them. Alone it moves up to 8.
    EXPECT_DOUBLE_EQ(Cell::trailingOf(*cell->constraintConnectButtonTrailing), want.connectTrailing);
    EXPECT_EQ(cell->constraintConnectButtonTrailing->priority(), want.connectPosition);
    EXPECT_DOUBLE_EQ(cell->constraintCrosslinkButtonWidth->constant(), want.crosslinkWidth);
    EXPECT_DOUBLE_EQ(Cell::trailingOf(*cell->constraintCrosslinkButtonTrailing), want.crosslinkTrailing);
    EXPECT_EQ(cell->constraintCrosslinkButtonTrailing->priority(), want.crosslinkPosition);
    // The meter's end depends on the power button alone: it holds to the margin without one and to
    // the button with one.
    EXPECT_EQ(cell->constraintLevelMeterTrailingMargin->priority(), want.meterToMargin);
    EXPECT_EQ(cell->constraintLevelMeterTrailingConnectButton->priority(), want.meterToConnect);
    // The title's end depends on the crosslink: it stops at the meter without one and at the
    // crosslink button with one. The detail line switches in the same way, but between the power
    // button and the crosslink.
    EXPECT_EQ(cell->constraintTitleTextTrailingLevelMeter->priority(), want.titleToMeter);
    EXPECT_EQ(cell->constraintTitleTextTrailingConnectButton->priority(), want.titleToConnect);
    EXPECT_EQ(cell->constraintTitleTextTrailingCrosslinkButton->priority(), want.titleToCrosslink);
    EXPECT_EQ(cell->constraintDetailTextTrailingConnectButton->priority(), want.detailToConnect);
    EXPECT_EQ(cell->constraintDetailTextTrailingCrosslinkButton->priority(), want.detailToCrosslink);
}

// The nib: buttons 44 wide, the power button 8 from the edge, the crosslink beside it at 56.
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelMeshLayoutTest,
    testing::Values(
        // connect, crosslink: connect width, trailing, priority; crosslink width, trailing, priority;
        // meter to margin, to connect; title to meter, connect, crosslink; detail to connect, crosslink
        MeshLayout{false, false, 0, -44, 500, 0, -44, 500, 999, 750, 999, 750, 500, 999, 500},
        MeshLayout{true, false, 44, 8, 999, 0, -44, 500, 750, 999, 999, 750, 500, 999, 500},
        MeshLayout{false, true, 0, -44, 750, 44, 8, 999, 999, 750, 500, 750, 999, 500, 999},
        MeshLayout{true, true, 44, 8, 999, 44, 56, 750, 750, 999, 500, 750, 999, 500, 999}),
    [](const testing::TestParamInfo<MeshLayout>& info) {
        // The names become part of the test names and have to differ, which the four combinations
        // ensure, for example "PowerNoCrosslink".
        const std::string power = info.param.connect ? "Power" : "NoPower";
        return power + (info.param.crosslink ? "Crosslink" : "NoCrosslink");
    });

TEST(ChannelMeshCellTest, CounterNamesTheSpeakerWhenThereIsOne) {
    test::UiHarness ui;
    auto cell = meshCell();
    cell->setAuthor("Lee");
    cell->setSecondsOnline(7);
    // Author and seconds are set before this call, since the counter starts from them. After one
    // more second it reads 00:08.
    cell->showBusy(true);
    EXPECT_EQ(cell->labelDetailText->text, "00:07 - Lee");
    ui.advance(1);
    EXPECT_EQ(cell->labelDetailText->text, "00:08 - Lee");
    cell->showBusy(false);

    // An empty author has to drop the dash along with the name.
    cell->setAuthor("");
    cell->setSecondsOnline(7);
    cell->showBusy(true);
    EXPECT_EQ(cell->labelDetailText->text, "00:07");
}

TEST(ChannelMeshCellTest, SpinnerOnACollapsedPowerButtonLeavesItCollapsed) {
    test::UiHarness ui;
    auto cell = meshCell();
    cell->showConnectButton(false);
    cell->showActivityIndicator(true);
    EXPECT_FALSE(cell->activityIndicator->hidden);
    EXPECT_TRUE(cell->activityIndicator->isAnimating());
    EXPECT_TRUE(cell->buttonConnect->hidden);
    EXPECT_DOUBLE_EQ(cell->constraintConnectButtonWidth->constant(), 0);

    cell->showActivityIndicator(false);
    EXPECT_TRUE(cell->activityIndicator->hidden);
    // Stopping the spinner takes the hidden flag off the button, but its width stays 0. For a
    // collapsed button the width decides whether it can be seen, not the flag.
    EXPECT_FALSE(cell->buttonConnect->hidden);
    EXPECT_DOUBLE_EQ(cell->constraintConnectButtonWidth->constant(), 0);
}

TEST(ChannelMeshCellTest, BusyRowGivesBackItsUsersIconAndCrosslinkAsTheyShowedBefore) {
    test::UiHarness ui;
    auto cell = meshCell();
    cell->showImageUsers(true);
    cell->showCrosslinkButton(true);
    cell->showBusy(true);
    EXPECT_TRUE(cell->imageUsers->hidden);
    EXPECT_TRUE(cell->buttonCrosslink->hidden);
    EXPECT_DOUBLE_EQ(cell->constraintImageUsersWidth->constant(), 0);
    // The state to give back is noted at the first start. Noting it again here would record the
    // icons as hidden, and they would not return.
    cell->showBusy(true);  // a second start only recolours
    cell->showBusy(false);
    EXPECT_FALSE(cell->imageUsers->hidden);
    EXPECT_FALSE(cell->buttonCrosslink->hidden);
    EXPECT_DOUBLE_EQ(cell->constraintImageUsersWidth->constant(), 16);

    // Without a crosslink before, none comes back; the users icon does, offline or not.
    cell->showCrosslinkButton(false);
    cell->showImageUsers(false);
    cell->showBusy(true);
    cell->showBusy(false);
    EXPECT_TRUE(cell->buttonCrosslink->hidden);
    EXPECT_FALSE(cell->imageUsers->hidden);
}

TEST(ChannelMeshCellTest, ReusedRowNeverBusySinceKeepsItsCrosslinkHidden) {
    test::UiHarness ui;
    auto cell = meshCell();
    cell->showCrosslinkButton(true);
    cell->showBusy(true);
    // Reuse ends the busy look and also has to forget the crosslink noted for the old row. If it
    // did not, the showBusy(false) below would bring that crosslink up in a row that has none.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->busy());
    EXPECT_TRUE(cell->buttonCrosslink->hidden);
    cell->showBusy(false);  // as the channels tab configures every row
    EXPECT_TRUE(cell->buttonCrosslink->hidden);
    EXPECT_TRUE(cell->imageCrosslink->hidden);
}

// The channel user row's counter in the enterprise edition, by the author of the
// message being heard.
class ChannelUserMeshCounterTest : public testing::Test {
protected:
    // The hub takes its edition from the active account as it starts: none here.
    ChannelUserMeshCounterTest() {
        Tovik::getClient();
        Version::setMesh(true);
    }
    // The speaker is not set on the cell. The cell finds it through the message in context, so
    // that message has to be in place before the cell goes busy.
    void hear(const std::shared_ptr<ChannelUser>& author) {
        auto channel = std::make_shared<Channel>();
        channel->setName("news");
        auto message = MessageInContext::initWithClient(Tovik::getClient(), 1);
        message->setContact(channel);
        message->setAuthor(author);
        message->setPlayStartTime(kit::Clock::nowSinceReferenceDate());
        Tovik::getClient()->getMessageManager()->setInContext(message);
    }
    std::string counterAt7() {
        auto cell = userMeshCell();
        cell->setSecondsOnline(7);
        cell->showBusy(true);
        // Copied while the row is still busy, because ending the busy look puts the idle detail
        // text back.
        std::string shown = cell->labelDetailText->text;
        cell->showBusy(false);
        // Clearing the context lets a further call without hear() stand for nothing being heard.
        Tovik::getClient()->getMessageManager()->setInContext(nullptr);
        return shown;
    }
    // This initialiser runs before the constructor body, so the harness is ready when the body
    // asks for the client.
    test::UiHarness ui{[] {
        test::UiHarness::Setup setup;
        setup.enterprise = true;
        return setup;
    }()};
};

TEST_F(ChannelUserMeshCounterTest, CrosslinkedSpeakerWithASenderNameIsNamed) {
    auto author = std::make_shared<ChannelUserCrosslink>("acme", std::string("Lee Park"), 0);
    // The sender name decides whether the speaker is named at all, but the text shown is the
    // display name: "Lee Park", not "lee".
    author->setCrosslinkSenderName(std::string("lee"));
    hear(author);
    // Two blanks before the dash: one ends the time, as in the unnamed case below, and one begins
    // the part with the name.
    EXPECT_EQ(counterAt7(), "00:07  - Lee Park");
}

TEST_F(ChannelUserMeshCounterTest, OtherSpeakersLeaveOneTrailingBlank) {
    hear(ChannelUser::initWithName("ann", 0));
    EXPECT_EQ(counterAt7(), "00:07 ");
    // It has a display name but no sender name, so it is treated like a plain user and only the
    // time and its blank remain.
    auto unnamed = std::make_shared<ChannelUserCrosslink>("acme", std::string("Lee Park"), 0);
    hear(unnamed);
    EXPECT_EQ(counterAt7(), "00:07 ");
    EXPECT_EQ(counterAt7(), "00:07 ");  // nothing heard at all
}

TEST(ChannelUserMeshCellTest, TitleWithoutDetailIsCentredExceptWhileBusy) {
    test::UiHarness ui;
    auto cell = userMeshCell();
    cell->setDetailText("");
    cell->centerTitleText(true);
    EXPECT_EQ(cell->constraintTitleCenter->priority(), 999);
    EXPECT_EQ(cell->constraintTitleTop->priority(), 500);
    // The counter needs the lower line, so the title goes to the top while busy. The two
    // constraints swap 999 and 500 and swap back at the end.
    cell->showBusy(true);
    EXPECT_EQ(cell->constraintTitleTop->priority(), 999);
    EXPECT_EQ(cell->constraintTitleCenter->priority(), 500);
    cell->showBusy(false);
    EXPECT_EQ(cell->constraintTitleCenter->priority(), 999);

    // Centring is still asked for from above, but now there is a text to show below, so the title
    // has to stay at the top after the busy look.
    cell->setDetailText("online");
    cell->showBusy(true);
    cell->showBusy(false);
    EXPECT_EQ(cell->labelDetailText->text, "online");
    EXPECT_EQ(cell->constraintTitleTop->priority(), 999);
}

TEST(ChannelUserMeshCellTest, OptionalPartsCollapseAndComeBackAtTheirNibSizes) {
    test::UiHarness ui;
    auto cell = userMeshCell();
    // These checks come before any switch is called: the optional parts start collapsed straight
    // from the nib.
    EXPECT_TRUE(cell->labelJobTitle->hidden);
    EXPECT_TRUE(cell->buttonCrosslink->hidden);
    EXPECT_DOUBLE_EQ(cell->constraintUsersImageWidth->constant(), 0);
    EXPECT_DOUBLE_EQ(cell->constraintDetailsTextLeading->constant(), 0);
    EXPECT_DOUBLE_EQ(ChannelUserMeshTableViewCell::trailingOf(*cell->constraintCrosslinkButtonTrailing), -44);
    cell->showJobTitle(true);
    cell->showUsersImage(true);
    cell->showCrosslinkButton(true);
    // Compared with the sizes the cell itself keeps rather than fixed figures, so a change of size
    // in the nib does not break the test.
    EXPECT_DOUBLE_EQ(cell->constraintJobTitleWidth->constant(), cell->defaultWidthJobTitle);
    EXPECT_DOUBLE_EQ(cell->constraintUsersImageWidth->constant(), cell->defaultWidthUsersImage);
    EXPECT_DOUBLE_EQ(cell->constraintDetailsTextLeading->constant(), cell->defaultDetailsTextLeading);
    EXPECT_DOUBLE_EQ(ChannelUserMeshTableViewCell::trailingOf(*cell->constraintCrosslinkButtonTrailing),
                     cell->defaultCrosslinkButtonTrailing);
    EXPECT_FALSE(cell->imageCrosslink->hidden);
}

// Laid out once, as a table does, so that the parts stand in the content view.
template <class Cell>
std::shared_ptr<Cell> laidOut() {
    registerChannelNibs();
    auto cell = kit::ui::NibRegistry::load<Cell>(Cell::kNibName);
    // Without this pass the frames would not yet follow from the constraints. A failed load is
    // passed on as null for the caller to assert on.
    if (cell) cell->layoutIfNeeded();
    return cell;
}
std::shared_ptr<ChannelTableViewCell> channelCell() { return laidOut<ChannelTableViewCell>(); }
std::shared_ptr<ChannelUserTableViewCell> userCell() { return laidOut<ChannelUserTableViewCell>(); }

TEST(ChannelCellTest, EachCollapsedPartGivesItsWidthToTheNextAndGetsItBack) {
    test::UiHarness ui;
    auto cell = channelCell();
    ASSERT_TRUE(cell);
    using Cell = ChannelTableViewCell;
    // Each entry ties a switch to its width constraint and to the width kept from the nib, as
    // pointers to members, so one loop can run the five parts through the same steps.
    const struct {
        const char* name;
        void (Cell::*show)(bool);
        Cell::Constraint Cell::*width;
        float Cell::*nibWidth;
    } cases[] = {
        {"status", &Cell::showStatusIcon, &Cell::constraintImageStatusIconWidth, &Cell::defaultWidthStatusIcon},
        {"users", &Cell::showImageUsers, &Cell::constraintImageUsersWidth, &Cell::defaultWidthImageUsers},
        {"role", &Cell::showImageRole, &Cell::constraintImageRoleWidth, &Cell::defaultWidthImageRole},
        {"over 18", &Cell::showImageOver18, &Cell::constraintImageOver18Width, &Cell::defaultWidthImageOver18},
        {"connect", &Cell::showConnectButton, &Cell::constraintConnectButtonWidth, &Cell::defaultWidthConnectButton},
    };
    // The views each collapse moves: the title and status line start further left,
    // the marks before the power button move right.
    const std::shared_ptr<kit::ui::View> parts[] = {cell->imageStatus, cell->imageUsers, cell->imageRole,
                                                    cell->imageOver18, cell->buttonConnect};
    // The three arrays go together by index and must keep the same order. At index 4, for example,
    // collapsing the power button has to move the level meter.
    const std::shared_ptr<kit::ui::View> followers[] = {cell->labelTitleText, cell->labelDetailText,
                                                        cell->imageOver18, cell->labelTitleText, cell->levelMeter};
    for (const auto& part : parts) part->hidden = false;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        (cell.get()->*c.show)(true);
        cell->layoutIfNeeded();
        // The reference frame is taken with the part shown. It has to differ once the part is
        // collapsed and match exactly when it is back.
        const kit::Rect before = followers[i]->frame();
        // With a width of 0 in the nib, shown and collapsed would look the same and the checks
        // below would prove nothing.
        EXPECT_GT((cell.get()->*c.nibWidth), 0);
        (cell.get()->*c.show)(false);
        cell->layoutIfNeeded();
        EXPECT_TRUE(parts[i]->hidden);
        EXPECT_DOUBLE_EQ((cell.get()->*c.width)->constant(), 0);
        EXPECT_NE(followers[i]->frame(), before);
        (cell.get()->*c.show)(true);
        cell->layoutIfNeeded();
        EXPECT_FALSE(parts[i]->hidden);
        EXPECT_DOUBLE_EQ((cell.get()->*c.width)->constant(), cell.get()->*c.nibWidth);
        EXPECT_EQ(followers[i]->frame(), before);
    }
}

TEST(ChannelCellTest, DescriptionOnOneLineAndTheCounterWithItsSpeaker) {
    test::UiHarness ui;
    auto cell = channelCell();
    cell->setDescription("  Music all\nnight long\n");
    EXPECT_EQ(cell->labelDescription->text, "Music all night long");

    cell->setAuthor("Lee");
    // 3725 seconds are 62 minutes and 5 seconds. The minutes wrap at 60 and no hour is shown,
    // which gives 02:05.
    cell->setSecondsOnline(3725);
    cell->showImageRole(true);
    cell->showImageUsers(true);
    cell->showBusy(true);
    EXPECT_EQ(cell->labelDetailText->text, "02:05 - Lee");
    EXPECT_TRUE(cell->imageRole->hidden);
    EXPECT_TRUE(cell->imageUsers->hidden);
    ui.advance(1);
    EXPECT_EQ(cell->labelDetailText->text, "02:06 - Lee");
    // Role and users icons were shown before the busy look, so ending it must bring both back.
    cell->showBusy(false);
    EXPECT_FALSE(cell->imageRole->hidden);
    EXPECT_FALSE(cell->imageUsers->hidden);
}

TEST(ChannelCellTest, ReuseHidesTheMarksAndCollapsesThePowerButton) {
    test::UiHarness ui;
    auto cell = channelCell();
    cell->showConnectButton(true);
    cell->showStatusIcon(true);
    cell->showImageOver18(true);
    cell->showDescription(true);
    cell->showActivityIndicator(true);
    // The spinner takes the place of the power button, so the cell enters reuse with the button
    // hidden and the spinner running.
    EXPECT_TRUE(cell->buttonConnect->hidden);
    cell->prepareForReuse();
    for (const auto& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             cell->imageStatus, cell->imageOver18, cell->imageRole, cell->imageUsers, cell->labelDescription,
             cell->activityIndicator})
        EXPECT_TRUE(part->hidden);
    // Hidden flags are not enough here: the widths must be 0 too, or the reused row would keep
    // gaps where the old parts stood.
    EXPECT_DOUBLE_EQ(cell->constraintConnectButtonWidth->constant(), 0);
    EXPECT_DOUBLE_EQ(cell->constraintImageStatusIconWidth->constant(), 0);
    // A delegate that answers nothing: the taps do nothing.
    auto listener = std::make_shared<ChannelTableViewCellDelegate>();
    cell->delegate = listener;
    cell->onButtonConnect();
    cell->onButtonProfile();
}

TEST(ChannelUserCellTest, IconsCollapseTheirGapsAndAnEmptyLowerLineIsDropped) {
    test::UiHarness ui;
    auto cell = userCell();
    ASSERT_TRUE(cell);
    const double bottomLeft = 0;

    cell->showStatusIcon(false);
    cell->showImageMute(true);
    cell->layoutIfNeeded();
    // With the status icon collapsed, the mute icon moves to the left end of the lower line. The
    // gap before the text stays as long as one icon is shown.
    EXPECT_DOUBLE_EQ(cell->imageMute->frame().x(), bottomLeft);
    EXPECT_DOUBLE_EQ(cell->constraintLine2Leading->constant(), cell->defaultLine2Leading);

    cell->showImageMute(false);
    cell->layoutIfNeeded();
    // With both icons gone the gap collapses too, so the text starts at the very left.
    EXPECT_DOUBLE_EQ(cell->labelDetailText->frame().x(), bottomLeft);

    cell->showImageRole(false);
    cell->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->labelTitleText->frame().x(), 0);
    cell->showImageRole(true);
    cell->layoutIfNeeded();
    // A shown role icon moves the title by its own width plus the gap. Without the icon neither is
    // kept and the title starts at 0.
    EXPECT_DOUBLE_EQ(cell->labelTitleText->frame().x(), cell->defaultWidthImageRole + cell->defaultTitleTextLeading);

    // No icon and no idle text below: the name is centred, until a busy look needs
    // the lower line for its counter.
    cell->setDetailText("");
    // Run after the text and icons are set, since the choice to drop the lower line depends on
    // them.
    cell->checkLayout();
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->viewBottom->hidden);
    const kit::Rect top = cell->viewTop->frame();
    // The middle of the upper line has to fall on the middle of the content view, so the name is
    // centred and not merely moved down.
    EXPECT_DOUBLE_EQ(top.y() + top.height() / 2, cell->contentView->frame().height() / 2);
    cell->showBusy(true);
    EXPECT_FALSE(cell->viewBottom->hidden);
    // No seconds were set on this cell, so the counter starts from zero. The lower line comes back
    // for it and is dropped again when the busy look ends.
    EXPECT_EQ(cell->labelDetailText->text, "00:00");
    cell->showBusy(false);
    EXPECT_TRUE(cell->viewBottom->hidden);

    // Reuse must undo the dropped line and the icon choices of the old row: the lower line is back
    // at the bottom edge, the status icon shows and the mute icon does not.
    cell->prepareForReuse();
    cell->layoutIfNeeded();
    EXPECT_FALSE(cell->viewBottom->hidden);
    EXPECT_FALSE(cell->imageStatus->hidden);
    EXPECT_TRUE(cell->imageMute->hidden);
    EXPECT_DOUBLE_EQ(cell->viewBottom->frame().y() + cell->viewBottom->frame().height(),
                     cell->contentView->frame().height());
}

TEST(ChannelUserCellTest, AShownStatusLineKeepsTheLowerLine) {
    test::UiHarness ui;
    auto cell = userCell();
    cell->setDetailText("online");
    cell->showStatusIcon(false);
    cell->checkLayout();
    // Text alone is enough to keep the lower line, even with the status icon off. It is dropped
    // when there is neither an icon nor a text.
    EXPECT_FALSE(cell->viewBottom->hidden);
    EXPECT_EQ(cell->labelDetailText->text, "online");
}

}  // namespace
}  // namespace tovik
