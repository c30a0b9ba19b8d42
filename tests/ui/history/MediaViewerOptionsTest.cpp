// What the picture viewer lets alice do to a picture: the options panel, saving by
// the photo permission, deleting and reporting, and the camera button's rules.
#include <gtest/gtest.h>

#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/permissions/Permissions.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/UrlOpener.h"
#include "ui/common/CameraViewController.h"
#include "ui/history/MediaViewerFixture.h"

namespace tovik {
namespace {

using kit::Permissions;

// Reads the viewer the way alice would, by its alerts and its panel rows, and supplies channels
// that are already listed and online.
class MediaViewerOptions : public test::MediaViewerFixture {
protected:
    // Empty both when no alert is up and when the visible one isn't an AlertView, so callers can
    // compare texts without checking first.
    std::string alertText() const {
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
        return alert ? alert->message : std::string();
    }
    // May be called with no alert up. The clock advances either way, so a closing animation is
    // over before the next step.
    void dismissAlert() {
        if (ui.visibleAlert()) ui.tapAlertButton(SystemHelper::localize("button_dismiss"));
        ui.advance(0.3);
    }
    // Takes the rows the panel is holding, whereas choiceRows asks the viewer which rows it would
    // offer now, with no need to raise the panel.
    std::vector<int> rowTypes() const {
        std::vector<int> types;
        for (const auto& row : viewer->viewChoiceSelection->rows()) types.push_back(row.type());
        return types;
    }
    // The status is set by hand, as no server reports the channel online here, and the rate row
    // depends on it.
    std::shared_ptr<Channel> listChannel(const std::string& name) {
        auto channel = Channel::initWithName(name);
        channel->setStatus(ContactStatusOnline);
        Tovik::getClient()->getContactList()->add(channel);
        return channel;
    }
};

TEST_F(MediaViewerOptions, ThePanelRisesWithItsRowsOneMoveAtATimeAndGoesDownWhenAskedAgain) {
    receivePicture("p0", bob);
    openViewer(bob, "p0");
    const auto shown = viewer->pageAt(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(ui.tap(shown->buttonOptions));
    EXPECT_TRUE(viewer->choiceShown());
    // The tap has just started the panel rising. Were this request honoured it would send the
    // panel down again, because asking with the panel up lowers it.
    viewer->showHideChoice(true);
    ui.advance(0.1);
    EXPECT_TRUE(viewer->choiceShown()) << "a request while the panel moves is ignored";
    ui.advance(0.5);
    EXPECT_EQ(rowTypes(), (std::vector<int>{MediaViewController::kRowDelete, MediaViewController::kRowSave}))
        << "a user's picture has no rate and no report row";
    // The pages can't be scrolled while the panel is up, so the picture it acts on can't change
    // underneath it.
    EXPECT_FALSE(viewer->myScrollView->scrollEnabled);
    ui.saveScreen("media-viewer-options");
    // Asked again with the panel up, it goes down whatever the argument.
    viewer->showHideChoice(false);
    ui.advance(0.5);
    EXPECT_FALSE(viewer->choiceShown());
    EXPECT_TRUE(viewer->myScrollView->scrollEnabled);
}

TEST_F(MediaViewerOptions, AnIncomingChannelPictureWithAVoteOffersRateAndReport) {
    const auto news = listChannel("news");
    // The last argument is the vote id. The rate row needs it, and it comes back below as that
    // row's vid.
    receivePicture("c0", news, {64, 48}, IF_IMAGE_DOWNLOADED, "carol", "v-1");
    openViewer(news, "c0");
    const auto rows = viewer->choiceRows();
    std::vector<int> types;
    for (const auto& row : rows) types.push_back(row.type());
    EXPECT_EQ(types, (std::vector<int>{MediaViewController::kRowRate, MediaViewController::kRowDelete,
                                       MediaViewController::kRowSave, MediaViewController::kRowReport}));
    EXPECT_EQ(rows.front().vid(), "v-1") << "the rate row votes for the picture";
    // Raised by the options button, the panel shows every row whole above the overlay's edge.
    ASSERT_TRUE(ui.tap(viewer->pageAt(0)->buttonOptions));
    ui.advance(0.5);
    ASSERT_TRUE(viewer->choiceShown());
    // Converting to a null view gives window coordinates, so cells and overlay can be compared
    // although they sit in different parents.
    const auto bottomOf = [](const kit::ui::View& view) {
        const kit::Rect shown = view.convertRectToView(view.bounds(), nullptr);
        return shown.y() + shown.height();
    };
    const double edge = bottomOf(*viewer->viewTransparent);
    const auto cells = viewer->viewChoiceSelection->tableSelections()->visibleCells();
    // As many visible cells as rows means that none has to be scrolled to. The loop then makes
    // sure that the lowest one isn't cut off by the edge either.
    EXPECT_EQ(cells.size(), rows.size());
    for (const auto& cell : cells) EXPECT_LE(bottomOf(*cell), edge) << cell->textLabel->text;
    EXPECT_TRUE(ui.findByText(SystemHelper::localize("menu_report_image")));
    ui.saveScreen("media-viewer-channel-options");
    news->setStatus(ContactStatusOffline);
    // The rows are worked out anew at each call, so a change of status shows at once and delete
    // moves up to the front.
    EXPECT_EQ(viewer->choiceRows().front().type(), MediaViewController::kRowDelete) << "no rate row while offline";
}

TEST_F(MediaViewerOptions, SavingFollowsThePhotoPermissionAndAskingSavesOnceGranted) {
    // The library may already hold pictures, so the counts are taken relative to this one.
    const auto before = kit::PhotoLibrary::assets().size();
    receivePicture("p0", bob);
    openViewer(bob, "p0");
    const struct {
        const char* name;
        Permissions::Status status;
        bool saved;
        bool settingsAlert;
    } cases[] = {
        {"denied", Permissions::Status::Denied, false, true},
        {"restricted", Permissions::Status::Restricted, false, true},
        {"granted", Permissions::Status::Authorized, true, false},
    };
    // Runs along with the cases: denied and restricted leave it as it was, granted adds one.
    size_t expected = before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Permissions::setStatus(Permissions::Kind::PhotoLibrary, c.status);
        viewer->onButtonSave();
        ui.advance(0.5);
        expected += c.saved ? 1 : 0;
        EXPECT_EQ(kit::PhotoLibrary::assets().size(), expected);
        // Checked in both directions: the settings alert must come up when access is refused and
        // must not when it is granted.
        EXPECT_EQ(alertText() == SystemHelper::localize("photos_permission_new"), c.settingsAlert);
        if (c.settingsAlert) {
            // The record is cleared in each round, so the single link counted afterwards is the
            // one this tap opened.
            kit::ui::UrlOpener::clearRecord();
            ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("options_settings")));
            EXPECT_EQ(kit::ui::UrlOpener::openedURLs().size(), 1u) << "the settings open";
        }
        dismissAlert();
    }

    // Not asked yet: nothing is saved until the user answers yes.
    Permissions::setStatus(Permissions::Kind::PhotoLibrary, Permissions::Status::NotDetermined);
    viewer->onButtonSave();
    ui.advance(0.5);
    EXPECT_EQ(kit::PhotoLibrary::assets().size(), expected);
    // While the permission is undecided the app shows no alert of its own. The pending save is
    // remembered and carried out by the answer, without a second press.
    EXPECT_EQ(ui.visibleAlert(), nullptr);
    Permissions::answer(Permissions::Kind::PhotoLibrary, true);
    ui.advance(0.5);
    EXPECT_EQ(kit::PhotoLibrary::assets().size(), expected + 1);

    // Without the full picture the thumbnail is saved.
    ASSERT_TRUE(viewer->imageMessage() == nullptr);
    // The cached picture goes before the file does. With either one left the full picture could
    // still be found, and the fallback to the thumbnail would not be reached.
    std::dynamic_pointer_cast<HistoryItemMedia>(viewer->arrayMedia().at(0)->hi)->imageMessage()->clearImageCache();
    std::filesystem::remove(*std::dynamic_pointer_cast<HistoryItemMedia>(viewer->arrayMedia().at(0)->hi)
                                 ->imageMessage()
                                 ->getImagePath());
    viewer->onButtonSave();
    ui.advance(0.5);
    // Two more than after the cases: one saved once permission was granted and one from the
    // thumbnail, as expected itself wasn't raised in between.
    EXPECT_EQ(kit::PhotoLibrary::assets().size(), expected + 2);
}

TEST_F(MediaViewerOptions, DeletingOrReportingTheOnlyPictureClosesTheViewer) {
    const auto news = listChannel("news");
    // Both rounds use the same channel. The first leaves it empty, which is why the second again
    // opens on a single picture.
    for (const bool report : {false, true}) {
        SCOPED_TRACE(report ? "report" : "delete");
        viewerOpener->answers.clear();
        receivePicture(report ? "r0" : "d0", news, {64, 48}, IF_IMAGE_DOWNLOADED, "carol");
        openViewer(news, "");
        ASSERT_EQ(viewer->arrayMedia().size(), 1u);
        ASSERT_TRUE(ui.tap(viewer->pageAt(0)->buttonOptions));
        ui.advance(0.5);
        const auto& rows = viewer->viewChoiceSelection->rows();
        const int wanted = report ? MediaViewController::kRowReport : MediaViewController::kRowDelete;
        // The row is looked up by its type, since its place depends on which other rows are
        // offered. This picture has no vote id, so there is no rate row and delete comes first.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].type() == wanted) {
                const auto cell = viewer->viewChoiceSelection->tableSelections()->cellForRowAtIndexPath({0, int64_t(i)});
                ASSERT_TRUE(cell && ui.tap(cell)) << "a finger on the options row";
            }
        ui.advance(0.5);
        EXPECT_TRUE(until([&] { return pictures(news) == 0; }));
        // The viewer reports its closing to the delegate, once, as though back had been pressed.
        // The delegate here only records the answer, so the test takes the viewer off the stack
        // itself.
        ASSERT_EQ(viewerOpener->answers.size(), 1u);
        EXPECT_TRUE(viewerOpener->answers[0].backPressed);
        stack->popViewControllerAnimated(false);
        ui.pump();
    }
}

// The camera button's answer for a kind of contact, its roles and the sign-in.
TEST_F(MediaViewerOptions, TheCameraOpensOnlyWhereTheContactAndTheRolesAllowIt) {
    enum Kind { kUser, kChannel };
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(Contact&)> set;
        bool signedOut;
        const char* alertKey;  // nullptr: the camera opens; "": nothing happens
    };
    // The cast is unchecked and holds only for contacts made by listChannel, so a kUser case must
    // not use it.
    const auto channel = [](Contact& c) -> Channel& { return static_cast<Channel&>(c); };
    // Each channel case changes one thing on a channel that would otherwise open the camera, so
    // its alert can be put down to that change. For a user, image support 2 opens the camera, 1
    // means switched off and 0 not supported.
    const Case cases[] = {
        {"user with pictures", kUser, [](Contact& c) { c.setImageSupport(2); }, false, nullptr},
        {"user with pictures off", kUser, [](Contact& c) { c.setImageSupport(1); }, false, "image_sharing_disabled"},
        {"user without pictures", kUser, [](Contact& c) { c.setImageSupport(0); }, false,
         "image_sharing_not_supported"},
        {"open channel", kChannel, [&](Contact& c) { channel(c).setAllowImages(true); }, false, nullptr},
        {"channel offline", kChannel, [](Contact& c) { c.setStatus(ContactStatusOffline); }, false, ""},
        {"channel without pictures", kChannel, [&](Contact& c) { channel(c).setImageMessageType("none"); }, false,
         "channel_image_sharing_not_supported"},
        {"pictures not allowed", kChannel, [&](Contact& c) { channel(c).setAllowImages(false); }, false,
         "channel_image_sharing_disabled"},
        {"untrusted in a moderated channel", kChannel, [&](Contact& c) { channel(c).setKurat(true); }, false,
         "kuratmode_image_untrusted"},
        {"broadcast", kChannel, [&](Contact& c) { channel(c).setBroadcast(true); }, false, "image_warn_broadcast"},
        {"admin pictures, a member", kChannel, [&](Contact& c) { channel(c).setImageMessageType("AdMiN"); }, false,
         "image_sharing_admin_only"},
        {"admin pictures, a moderator", kChannel,
         [&](Contact& c) {
             // The type is compared without regard to case: "AdMiN" above and "ADMIN" here mean
             // the same. What differs is the role, as alice is a moderator here and so may send.
             channel(c).setImageMessageType("ADMIN");
             channel(c).addModerator("alice");
         },
         false, nullptr},
        {"muted", kChannel,
         [&](Contact& c) {
             // Pictures are allowed explicitly, so the refusal can only come from the mute.
             channel(c).setAllowImages(true);
             channel(c).setMute(true);
         },
         false, "cant_send_messages_when_muted"},
        // Signed out the roles the list holds still decide.
        {"signed out, open channel", kChannel, [&](Contact& c) { channel(c).setAllowImages(true); }, true, nullptr},
        {"signed out, broadcast", kChannel, [&](Contact& c) { channel(c).setBroadcast(true); }, true,
         "image_warn_broadcast"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Contact> contact = bob;
        if (c.kind == kChannel) {
            // Every channel case gets a channel of its own, so settings don't carry over. The user
            // cases share bob, which works because each of them sets his image support itself.
            auto made = listChannel("ch" + std::to_string(index));
            made->setImageMessageType("open");
            made->setAllowImages(true);
            contact = made;
        }
        // Raised between naming the channel and naming the picture, so the first channel case uses
        // "ch3" with "cam4". Both names stay unique over the loop.
        ++index;
        receivePicture("cam" + std::to_string(index), contact, {64, 48}, IF_IMAGE_DOWNLOADED, "carol");
        openViewer(contact, "");
        // The contact changes only once the viewer is open, so the button has to judge by the
        // state at the moment of the press and not by what held when the viewer was opened.
        c.set(*contact);
        Tovik::getClient()->setSignedIn(!c.signedOut);
        viewer->onButtonCamera();
        ui.advance(0.6);
        const bool opened = std::dynamic_pointer_cast<CameraViewController>(stack->topViewController()) != nullptr;
        EXPECT_EQ(opened, c.alertKey == nullptr);
        // Three outcomes are told apart: a text to compare, an empty key for no alert at all, and
        // null, where the opened camera has already been checked.
        if (c.alertKey && *c.alertKey) {
            // The texts name the contact through one of two placeholders. The first is tried, and
            // if the result isn't the alert shown, the second one must match.
            EXPECT_EQ(alertText(), SystemHelper::localize(c.alertKey, "%name%", contact->displayName()) == alertText()
                                       ? alertText()
                                       : SystemHelper::localize(c.alertKey, "%channelname%", contact->displayName()));
            EXPECT_FALSE(alertText().empty());
        } else if (c.alertKey) {
            EXPECT_EQ(ui.visibleAlert(), nullptr);
        }
        dismissAlert();
        // Sign-in is shared by the whole client, so it is restored before the next case receives
        // its picture.
        Tovik::getClient()->setSignedIn(true);
        // Whatever the case left on top, viewer or camera, is removed, and the talk screen goes
        // back over the root, so each case starts from the same stack.
        stack->popToRootViewControllerAnimated(false);
        ui.pump();
        stack->pushViewController(talk, false);
        ui.pump();
    }
}

}  // namespace
}  // namespace tovik
