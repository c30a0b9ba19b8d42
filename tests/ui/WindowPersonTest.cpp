// The window used as a person uses it, on an X server of the test's own: the left
// menu closed by a tap on the strip of the root screen left showing (also with the
// accounts grid open), after which the window goes on taking taps and drags; the
// first contact shown in row 1 with no empty list's header over it; the keyboard
// gone once the sign-in form is left with a field focused; each contact's delete
// control in Edit and a readable swipe button; a picture taken with the camera's
// shutter on the talk screen and sent to carol, a client program of her own, shown
// in the middle between the preview's bars with a typed caption over it, centred, and
// a tall light picture from the library under bars that hide it; her
// voice message in the recents; her location on the map, which a drag moves, and in the status bar at once, whose tap opens it; a text
// alert sent with one click on Send while the keyboard is up, and carol's alert shown
// at once; the power button of a channel's row disconnecting it; every member of a
// channel in its users list, also one who joins or leaves while it is open, and a
// contact clicked there opening her talk screen with no tab bar over its buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/TovikAppDelegate.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Recents.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Image.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Button.h"
#include "kit/ui/ButtonAlert.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TouchRouter.h"
#include "testnet/ClientPresence.h"
#include "testnet/VoicePeer.h"
#include "ui/account/SignInTableViewCell.h"
#include "ui/account/SignInViewController.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/CameraViewController.h"
#include "ui/common/Glimbar.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/history/LocationViewController.h"
#include "ui/talk/AlertMessageViewController.h"
#include "ui/talk/PictureViewController.h"
#include "ui/talk/TalkViewController.h"
#include "ui/talk/TalkViewLayout.h"

#include "support/LargePictures.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "WindowProgramFixture.h"

namespace tovik {
namespace {

// Where the trial clicks of waitForPointer land: the status bar, which takes none while
// it shows no message (the lists' own bottom buttons would open screens).
constexpr kit::Point kNeutral{160, 10};

class WindowPersonTest : public WindowProgramFixture {
protected:
    // carol, a client program of her own, signed in (before ann's window moves its
    // clock on) with ann in her list, and ann on her contacts, each online in the
    // other's; false, with the failure recorded, when a step failed.
    bool annAndCarol() {
        if (microphoneInput("carol", 4, 1.5).empty()) {
            ADD_FAILURE() << "espeak-ng and sox make the phrase";
            return false;
        }
        carolsClient = signedInSpeaker("carol");
        if (!carolsClient) return false;
        deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[{"name":"carol"}]})");
        if (!deck) return false;
        if (!whilePumping([&] { return test::ok(carolsClient->send({{"op", "add"}, {"username", "ann"}})); })) {
            ADD_FAILURE() << carolsClient->log();
            return false;
        }
        const bool online = pumpUntil([&] {
            carol = Tovik::getClient()->getContactList()->getUser("carol");
            return carol && carol->isOnline();
        });
        EXPECT_TRUE(online) << carolsClient->log();
        if (!online) return false;
        // Ann's presence reaches carol's program in its own time, which a loaded
        // machine makes later than carol's reaches ann.
        const bool heard = whilePumping([&] { return carolsClient->awaitPresenceOf("ann"); });
        EXPECT_TRUE(heard) << carolsClient->log();
        return heard;
    }
    // annAndCarol, with carol's location services putting her in Vienna, and her location
    // sent to ann once the window is ready for clicks (the status-bar message it brings
    // lies under the neutral point); false, with the failure recorded, when a step failed.
    bool carolSendsHerLocation() {
        std::filesystem::create_directories(test::dataFolder() / "carol");
        std::ofstream(test::dataFolder() / "carol" / "location.json")
            << nlohmann::json{{"latitude", 48.2}, {"longitude", 16.37}}.dump();
        if (!annAndCarol()) return false;
        waitForPointer(kNeutral);
        const bool sent =
            whilePumping([&] { return test::ok(carolsClient->send({{"op", "location"}, {"user", "ann"}})); });
        EXPECT_TRUE(sent) << carolsClient->log();
        return sent;
    }

    // annAndCarol, carol's client taking pictures, her talk screen selected by the
    // control and its camera button clicked: the camera once it shows, and in `talk`
    // the talk screen; null, with the failure recorded, when a step failed.
    std::shared_ptr<CameraViewController> carolsCamera(std::shared_ptr<TalkViewController>& talk) {
        if (!annAndCarol()) return nullptr;
        if (!pumpUntil([&] { return carol->imageSupport() == 2; })) {
            ADD_FAILURE() << carolsClient->log();
            return nullptr;
        }
        EXPECT_EQ(send({{"op", "select"}, {"user", "carol"}}).value("ok", false), true);
        const auto stack = deck->rootViewController();
        const bool talking = pumpUntil([&] {
            kit::Clock::advance(kFastSeconds);
            talk = std::dynamic_pointer_cast<TalkViewController>(stack->topViewController());
            return talk && Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen && talk->isVisible();
        });
        EXPECT_TRUE(talking) << ui_->tree();
        if (!talking) return nullptr;
        waitForPointer(kNeutral);
        if (HasFatalFailure()) return nullptr;
        std::shared_ptr<CameraViewController> camera;
        EXPECT_TRUE(clickUntil([&]() -> std::optional<kit::Point> { return centreOfShown(talk->layout()->buttonCamera); },
                               [&] {
                                   kit::Clock::advance(0.1);
                                   camera = std::dynamic_pointer_cast<CameraViewController>(stack->topViewController());
                                   return camera && camera->isVisible();
                               }))
            << ui_->tree();
        return camera && camera->isVisible() ? camera : nullptr;
    }
    // The pictures saved to the photo library and the files put in its folder as they
    // are, then carol's camera opened and its library button clicked until the grid
    // shows a tile of each, settled: the camera; null, with the failure recorded, when
    // a step failed.
    std::shared_ptr<CameraViewController> photoGridOf(
        const std::vector<std::shared_ptr<kit::Image>>& pictures,
        const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files = {}) {
        test::allowThePhotoLibrary();
        for (const auto& picture : pictures) {
            bool saved = false;
            kit::PhotoLibrary::saveImage(picture, [&saved](const std::string&) { saved = true; });
            if (!pumpUntil([&saved] { return saved; })) {
                ADD_FAILURE() << "the photo library keeps the picture";
                return nullptr;
            }
        }
        std::filesystem::create_directories(kit::PhotoLibrary::folder());
        for (const auto& [name, bytes] : files)
            std::ofstream(kit::PhotoLibrary::folder() / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::shared_ptr<TalkViewController> talk;
        const auto camera = carolsCamera(talk);
        if (!camera) return nullptr;
        const size_t count = pictures.size() + files.size();
        EXPECT_EQ(kit::PhotoLibrary::assets().size(), count);
        const auto allTiles = [&] {
            for (size_t i = 0; i < count; ++i)
                if (!photoTile(i) || !photoTile(i)->window()) return false;
            return true;
        };
        const auto& browse = camera->layout().buttonBrowsePictures;
        const bool shown = clickUntil([&] { return photoTile(0) ? std::nullopt : centreOfShown(browse); },
                                      [&] {
                                          kit::Clock::advance(0.1);
                                          return allTiles();
                                      });
        EXPECT_TRUE(shown) << ui_->tree();
        if (!shown) return nullptr;
        settle();
        return camera;
    }
    // The grid's tile of the library's photo of the file name, once the grid shows it.
    std::shared_ptr<kit::ui::Button> photoTileOf(const std::string& file) const {
        return std::dynamic_pointer_cast<kit::ui::Button>(ui_->findByIdentifier("picker_photo_" + file));
    }
    // The grid's tile of the library's photo at the index, once the grid shows it.
    std::shared_ptr<kit::ui::Button> photoTile(size_t index) const {
        const auto photos = kit::PhotoLibrary::assets();
        if (index >= photos.size()) return nullptr;
        return std::dynamic_pointer_cast<kit::ui::Button>(
            ui_->findByIdentifier("picker_photo_" + photos[index].path.filename().string()));
    }
    // The picture preview once the camera pushed it and it shows, settled; null, with
    // the failure recorded, when it did not come.
    std::shared_ptr<PictureViewController> shownPreview() {
        const auto stack = deck->rootViewController();
        std::shared_ptr<PictureViewController> preview;
        const bool shown = pumpUntil([&] {
            kit::Clock::advance(0.1);
            preview = std::dynamic_pointer_cast<PictureViewController>(stack->topViewController());
            return preview && preview->isVisible();
        });
        EXPECT_TRUE(shown) << ui_->tree();
        if (!shown) return nullptr;
        settle();
        return preview;
    }

    std::unique_ptr<test::ClientProgram> carolsClient;
    std::shared_ptr<Slydeck> deck;
    std::shared_ptr<User> carol;
};

// Whether a label in the view shows the text.
bool showsText(const kit::ui::View& view, const std::string& text) {
    if (const auto* label = dynamic_cast<const kit::ui::Label*>(&view); label && !label->hidden && label->text == text)
        return true;
    for (const auto& subview : view.subviews())
        if (showsText(*subview, text)) return true;
    return false;
}

TEST_F(WindowPersonTest, AStripTapClosesTheMenuAndTheWindowGoesOnTakingInput) {
    struct Case {
        bool gridOpen;
        const char* saved;
    };
    const Case cases[] = {{false, "window-strip-tap-closed-menu"}, {true, "window-strip-tap-closed-menu-with-grid"}};
    // Each case installs a screen the other did not, so that the row's click shows it anew.
    bool recentsInstalled = false;
    signInByTheControl("ann", R"({"clts":1,"contact_list":[]})");
    if (HasFatalFailure()) return;
    const auto deck = TovikAppDelegate::sharedInstance().menuController();
    ASSERT_TRUE(pumpUntil([&] { return deck->rootViewController() != nullptr; })) << ui_->tree();
    waitForPointer(kNeutral);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_TRUE(revealMenu(deck)) << ui_->tree();
        const auto menu = deck->leftViewController();
        if (c.gridOpen) {
            // The header row opens the grid; a click while the menu still settles is given again.
            ASSERT_TRUE(clickUntil([&]() -> std::optional<kit::Point> { return centreOfShown(menu->layout()->buttonAll); },
                                   [&] {
                                       kit::Clock::advance(LeftNavigationViewController::kGridSeconds);
                                       return menu->gridOpen();
                                   }))
                << ui_->tree();
            ui_->saveScreen("window-accounts-grid-before-strip-tap");
        }
        // The strip of the root screen left showing at the right.
        click({deck->menuDisplayedWidth() + Slydeck::kRootStripWidth / 2, 300});
        ASSERT_TRUE(pumpUntil(
            [&] {
                kit::Clock::advance(Slydeck::kSlideSeconds);
                return !deck->leftVisible() && deck->getRootController()->view()->frame().x() == 0;
            },
            5))
            << ui_->tree();
        ui_->saveScreen(c.saved);
        // A drag opens the menu again and a click on its row installs that screen.
        if (!recentsInstalled) {
            ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", "window-recents-after-strip-tap"));
        } else {
            ASSERT_TRUE(
                installsFromTheMenu<ContactsViewController>(deck, "title_contacts", "window-contacts-after-strip-tap"));
        }
        recentsInstalled = true;
    }
}

TEST_F(WindowPersonTest, TheFirstContactShowsInRowOneWithNoEmptyListsHeaderOverIt) {
    const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[]})");
    if (!deck) return;
    const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(deck->rootViewController()->topViewController());
    ASSERT_NE(contacts, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return contacts->tableHeader()->window() != nullptr; })) << "the empty list's header";
    waitForPointer(kNeutral);

    // bob accepted ann's request: he is in her list.
    const auto bob = User::initWithName(std::string("bob"));
    bob->setStatus(ContactStatusOnline);
    ASSERT_TRUE(Tovik::getClient()->getContactList()->add(bob));
    Tovik::getClient()->onContactListChangedNotify(true);
    ASSERT_TRUE(pumpUntil([&] { return centreOfText("bob").has_value(); })) << ui_->tree();
    // Scrolled down and back, the list shows bob's row with nothing over it.
    const auto row = *centreOfText("bob");
    wheelNotch(row, false);
    wheelNotch(row, true);
    settle();
    ui_->saveScreen("window-first-contact");
    EXPECT_EQ(contacts->tableHeader()->window(), nullptr) << ui_->tree();
    const auto hit = kit::ui::TouchRouter::viewAt(*centreOfText("bob"));
    EXPECT_FALSE(hit && hit->isDescendantOfView(contacts->tableHeader().get())) << ui_->tree();
}

TEST_F(WindowPersonTest, TheKeyboardGoesWhenTheSignInFormIsLeftWithAFieldFocused) {
    auto& app = TovikAppDelegate::sharedInstance();
    const auto form = openSignInFromWelcome();
    if (!form) return;
    ASSERT_TRUE(clickView(form->arrayCachedCells.front()->textFieldInput)) << ui_->tree();
    typeKeys("dora");
    ASSERT_TRUE(pumpUntil([] { return kit::ui::Keyboard::isVisible(); })) << "a field has the focus";
    ui_->saveScreen("window-sign-in-typed");

    // The form's back button, while the name's field still has the focus.
    const auto back = form->navigationItem()->leftBarButtonItem();
    ASSERT_NE(back, nullptr);
    if (back->customView) {
        ASSERT_TRUE(clickView(back->customView)) << ui_->tree();
    } else {
        const auto at = centreOfBarButton(*app.navController()->navigationBar(),
                                          [&](const kit::ui::BarButtonItem& item) { return &item == back.get(); });
        ASSERT_TRUE(at) << ui_->tree();
        click(*at);
    }
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return app.navController()->topViewController() != form;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-sign-in-left");
    EXPECT_FALSE(kit::ui::Keyboard::isVisible()) << ui_->tree();
}

TEST_F(WindowPersonTest, EditShowsEachContactsDeleteControlAndASwipeAReadableDeleteButton) {
    const auto deck =
        signInToTheContacts("ann", R"({"clts":5,"contact_list":[{"name":"bob"},{"name":"carol"}]})");
    if (!deck) return;
    const auto stack = deck->rootViewController();
    const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController());
    ASSERT_NE(contacts, nullptr) << ui_->tree();
    const auto rowOf = [&](const std::string& name) -> std::shared_ptr<kit::ui::TableViewCell> {
        const auto& table = contacts->myTableView();
        if (!table) return nullptr;
        for (const auto& cell : table->visibleCells())
            if (showsText(*cell, name)) return cell;
        return nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return rowOf("bob") && rowOf("carol"); })) << ui_->tree();
    const auto& table = contacts->myTableView();
    waitForPointer(kNeutral);

    // A swipe to the left on carol's row: its Delete button, white on red.
    const auto carol = centreOf(rowOf("carol"));
    drag(carol, {carol.x - 120, carol.y});
    ASSERT_TRUE(pumpUntil([&] { return rowOf("carol")->showingDeleteConfirmation(); })) << ui_->tree();
    ui_->saveScreen("window-contacts-swipe-delete");
    const auto swiped = rowOf("carol")->deleteConfirmationButton();
    EXPECT_EQ(swiped->titleColorForState(kit::ui::ControlState::Normal), kit::Color::whiteColor());
    click(centreOf(rowOf("bob")->contentView));  // a tap elsewhere takes the button away
    ASSERT_TRUE(pumpUntil([&] { return !rowOf("carol")->showingDeleteConfirmation(); })) << ui_->tree();

    // Edit: every row shows its delete control; bob's asks, and its Delete removes him.
    ASSERT_TRUE(clickUntil([&]() -> std::optional<kit::Point> { return centreOfBarButton(*stack->navigationBar(), [](const auto& item) { return item.accessibilityIdentifier == "button_edit"; }); },
                           [&] { return table->isEditing(); }))
        << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        for (const auto& name : {"bob", "carol"}) {
            const auto row = rowOf(name);
            if (!row || !row->editingControl() || !row->editingControl()->window()) return false;
        }
        return true;
    })) << ui_->tree();
    ui_->saveScreen("window-contacts-edit");
    ASSERT_TRUE(clickView(rowOf("bob")->editingControl())) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return rowOf("bob")->showingDeleteConfirmation(); })) << ui_->tree();
    ui_->saveScreen("window-contacts-edit-delete");
    ASSERT_TRUE(clickView(rowOf("bob")->deleteConfirmationButton())) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] { return Tovik::getClient()->getContactList()->getUser("bob") == nullptr; }))
        << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] { return rowOf("bob") == nullptr && rowOf("carol") != nullptr; })) << ui_->tree();
}

TEST_F(WindowPersonTest, APictureTakenWithTheShutterGoesFromTheTalkScreenToTheContact) {
    // The camera button opens the camera, whose shutter, flip and library buttons show.
    std::shared_ptr<TalkViewController> talk;
    const auto camera = carolsCamera(talk);
    ASSERT_NE(camera, nullptr);
    const auto stack = deck->rootViewController();
    const auto& controls = camera->layout();
    settle();
    for (const auto& control : {controls.buttonTakePicture, controls.buttonSwitchCamera, controls.buttonBrowsePictures}) {
        EXPECT_NE(control->window(), nullptr) << ui_->tree();
        EXPECT_NE(control->currentImage(), nullptr) << control->accessibilityLabel;
    }
    ui_->saveScreen("window-camera");

    // The shutter takes what the desktop's camera sees: the preview shows it.
    ASSERT_TRUE(clickView(controls.buttonTakePicture)) << ui_->tree();
    const auto preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    ui_->saveScreen("window-picture-preview");
    ASSERT_TRUE(clickView(preview->layout().buttonConfirm)) << ui_->tree();
    // The picture reaches carol, and the camera returns to the talk screen.
    const auto received = whilePumping([&] { return carolsClient->wait("EVENT_IMAGE_MESSAGE"); });
    EXPECT_FALSE(received.is_null()) << carolsClient->log();
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return stack->topViewController() == talk;
    })) << ui_->tree();
    ui_->saveScreen("window-picture-sent");
}

TEST_F(WindowPersonTest, TheShuttersPictureShowsInTheMiddleWithTheCaptionTypedOverItCentred) {
    // The desktop's camera sees a picture wider than high, as a person's web camera does.
    std::shared_ptr<TalkViewController> talk;
    const auto camera = carolsCamera(talk);
    ASSERT_NE(camera, nullptr);
    settle();
    ASSERT_TRUE(clickView(camera->layout().buttonTakePicture)) << ui_->tree();
    const auto preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    ui_->saveScreen("window-picture-preview-camera");
    const auto picture = preview->pictureOnScreen();
    const auto top = inWindow(*preview->layout().viewTop), bottom = inWindow(*preview->layout().viewBottom);
    EXPECT_TRUE(picture.y() >= top.y() + top.height() && picture.y() + picture.height() <= bottom.y())
        << "the picture shows from " << picture.y() << " to " << picture.y() + picture.height() << ", the bars end at "
        << top.y() + top.height() << " and begin at " << bottom.y();
    EXPECT_NEAR(picture.y() + picture.height() / 2, (top.y() + top.height() + bottom.y()) / 2, picture.height() / 4)
        << "the picture sits in the middle between the bars";

    // Text opens the caption with the keyboard; typed and ended by Return, it lies
    // over the picture with its text centred.
    const auto& caption = preview->layout().textViewPhoto;
    ASSERT_TRUE(clickView(preview->layout().buttonText)) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return caption->isFirstResponder(); })) << ui_->tree();
    typeKeys("Hello\n");
    ASSERT_TRUE(pumpUntil([&] { return !caption->isFirstResponder(); })) << ui_->tree();
    settle();
    ui_->saveScreen("window-picture-preview-caption");
    EXPECT_EQ(caption->text, "Hello");
    const auto over = inWindow(*caption), shown = preview->pictureOnScreen();
    EXPECT_TRUE(!caption->hidden && over.y() >= shown.y() && over.y() + over.height() <= shown.y() + shown.height())
        << "the caption lies over the picture\n" << ui_->tree();
    // The text's ink is centred in the caption: as much room on its left as on its right.
    const auto screen = ui_->screenshot();
    const double scale = screen->scale();
    double left = over.x() + over.width(), right = over.x();
    for (double x = over.x(); x < over.x() + over.width(); x += 1 / scale) {
        for (double y = over.y(); y < over.y() + over.height(); y += 1 / scale) {
            if (screen->pixelAtPoint({x, y}).red < 200) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_LT(left, right) << "the caption's text shows";
    EXPECT_NEAR(left - over.x(), over.x() + over.width() - right, 8) << "the caption's text is centred";
}

TEST_F(WindowPersonTest, ALightLibraryPictureShowsBetweenBarsWhoseTitleAndButtonsRead) {
    ASSERT_NE(photoGridOf({kit::Image::filled({600, 1000}, kit::Color::rgb255(240, 236, 220))}), nullptr);
    ASSERT_TRUE(clickView(photoTile(0))) << ui_->tree();
    const auto preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    // The title and the buttons are judged for their contrast as the screen is saved.
    ui_->saveScreen("window-picture-preview-library");
    const auto& l = preview->layout();
    EXPECT_TRUE(l.buttonRetake->hidden);
    // The picture, higher than the room between the bars, reaches under them; beside
    // the title and above Use the bars show, not the picture.
    const auto top = inWindow(*l.viewTop), bottom = inWindow(*l.viewBottom), picture = preview->pictureOnScreen();
    const auto screen = ui_->screenshot();
    for (const kit::Point beside : {kit::Point{top.x() + top.width() - 20, top.y() + top.height() / 2},
                                    kit::Point{bottom.x() + bottom.width() / 2, bottom.y() + 4}}) {
        ASSERT_TRUE(picture.y() < beside.y && beside.y < picture.y() + picture.height()) << "the picture lies there";
        EXPECT_LT(int(screen->pixelAtPoint(beside).red), 40)
            << "the picture shows through the bar at " << beside.x << ", " << beside.y;
    }
}

TEST_F(WindowPersonTest, AVoiceMessageFromCarolReachesTheRecentsList) {
    letVoiceGoAsDatagrams();
    ASSERT_TRUE(annAndCarol());
    const auto talked = whilePumping([&] { return carolsClient->send({{"op", "talk"}, {"user", "ann"}}); });
    ASSERT_TRUE(test::ok(talked)) << talked.dump() << carolsClient->log();
    whilePumping([] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); });
    ASSERT_TRUE(whilePumping([&] { return test::ok(carolsClient->send({{"op", "release"}})); })) << carolsClient->log();
    EXPECT_TRUE(pumpUntil([&] { return Recents::hasEntry(carol); }))
        << carolsClient->log();

    // The menu's Recents row lists carol.
    waitForPointer(kNeutral);
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", "window-recents-after-voice"));
    EXPECT_TRUE(pumpUntil([&] { return centreOfText("carol").has_value(); })) << ui_->tree();
    ui_->saveScreen("window-recents-after-voice");
}

TEST_F(WindowPersonTest, RecentsRelativeTimesReadSingleSpacedAndMoveOnWhileTheListIsOpen) {
    deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[{"name":"bob"}]})");
    ASSERT_NE(deck, nullptr);
    const auto bob = Tovik::getClient()->getContactList()->getUser("bob");
    ASSERT_NE(bob, nullptr);
    Recents::addEntry(bob, "", true, "", "", "", false);
    waitForPointer(kNeutral);
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", "window-recents-just-now"));
    const auto recents = std::dynamic_pointer_cast<RecentsViewController>(deck->rootViewController()->topViewController());
    const auto shownTime = [&]() -> std::string {
        const auto cell = std::dynamic_pointer_cast<RecentsBaseTableViewCell>(
            recents->tableRecents()->cellForRowAtIndexPath({0, 0}));
        return cell && cell->window() ? cell->labelDetailText->text : "";
    };
    ASSERT_TRUE(pumpUntil([&] { return !shownTime().empty(); })) << ui_->tree();
    // "N seconds ago" or "1 second ago", one blank between the words.
    const auto readsAsAnAge = [](const std::string& shown) {
        static const std::regex age("[0-9]+ seconds? ago");
        return std::regex_match(shown, age);
    };
    // The clock moves on (half a second a tenth of a second); the row says so by itself.
    const std::string first = shownTime();
    EXPECT_TRUE(readsAsAnAge(first)) << "\"" << first << "\"";
    EXPECT_TRUE(pumpUntil([&] { return shownTime() != first; }, 10)) << first << " stayed\n" << ui_->tree();
    EXPECT_TRUE(readsAsAnAge(shownTime())) << "\"" << shownTime() << "\"";
    ui_->saveScreen("window-recents-moved-on");
}

TEST_F(WindowPersonTest, CarolsLocationShowsOnAGridMapCentredOnHerPinAndADragMovesTheMap) {
    ASSERT_TRUE(carolSendsHerLocation());
    ASSERT_TRUE(pumpUntil([&] {
        const auto row = Recents::getEntry(carol);
        return row && row->isLocation;
    })) << carolsClient->log();

    // The recents row's location button opens the map.
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", "window-recents-location"));
    const auto stack = deck->rootViewController();
    std::shared_ptr<LocationViewController> map;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            const auto recents = std::dynamic_pointer_cast<RecentsViewController>(stack->topViewController());
            if (!recents) return std::nullopt;
            for (const auto& cell : recents->tableRecents()->visibleCells())
                if (const auto row = std::dynamic_pointer_cast<RecentsBaseTableViewCell>(cell))
                    if (const auto shown = centreOfShown(row->locationMessage); shown && !row->locationMessage->hidden)
                        return shown;
            return std::nullopt;
        },
        [&] {
            kit::Clock::advance(0.1);
            map = std::dynamic_pointer_cast<LocationViewController>(stack->topViewController());
            return map && map->isVisible();
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-location-map");

    // The map fills the screen under the bar, centred on carol's pin, whose bubble shows whole.
    const auto& mapView = map->mapView();
    const auto shownMap = mapView->convertRectToView(mapView->bounds(), nullptr);
    const auto screen = map->view()->convertRectToView(map->view()->bounds(), nullptr);
    EXPECT_EQ(shownMap, screen);
    EXPECT_GT(shownMap.height(), 300);
    const auto pin = mapView->convertCoordinateToPoint({48.2, 16.37});
    EXPECT_NEAR(pin.x, mapView->bounds().width() / 2, 1);
    EXPECT_NEAR(pin.y, mapView->bounds().height() / 2, 1);
    for (const auto& annotation : mapView->annotations()) {
        const auto view = mapView->viewForAnnotation(annotation);
        ASSERT_NE(view, nullptr);
        for (const auto& part : view->subviews()) {
            if (part->hidden) continue;
            const auto inMap = part->convertRectToView(part->bounds(), mapView.get());
            EXPECT_GE(inMap.x(), 0) << ui_->tree();
            EXPECT_GE(inMap.y(), 0) << ui_->tree();
            EXPECT_LE(inMap.x() + inMap.width(), mapView->bounds().width()) << ui_->tree();
        }
    }

    // A drag to the left moves the map east; the menu stays closed.
    const auto before = mapView->region().center;
    const kit::Point middle = centreOf(shownMap);
    drag({middle.x + 60, middle.y + 100}, {middle.x - 60, middle.y + 100});
    settle();
    EXPECT_FALSE(deck->leftVisible());
    EXPECT_GT(mapView->region().center.longitude, before.longitude);
    ui_->saveScreen("window-location-map-dragged");
}

TEST_F(WindowPersonTest, OneClickOnSendSendsTheTextAlertWhileTheKeyboardIsUp) {
    const auto bobsSide = ui_->network()->voicePeer("bob");
    ASSERT_NE(bobsSide, nullptr);
    ui_->network()->presence().addPeer("bob", bobsSide->location(20));
    const auto deck = signInToTheContacts("ann", R"({"clts":5,"contact_list":[{"name":"bob"}]})");
    if (!deck) return;
    ASSERT_TRUE(pumpUntil([&] {
        const auto bob = Tovik::getClient()->getContactList()->getUser("bob");
        return bob && bob->isOnline();
    })) << ui_->tree();
    EXPECT_EQ(send({{"op", "select"}, {"user", "bob"}}).value("ok", false), true);
    std::shared_ptr<TalkViewController> talk;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(kFastSeconds);
        talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
        return talk && talk->isVisible();
    })) << ui_->tree();
    waitForPointer(kNeutral);

    const auto composer = composerFromTheAlertButton(deck, *talk);
    ASSERT_TRUE(composer) << ui_->tree();
    settle();
    ASSERT_TRUE(clickView(composer->layout().textMessage)) << ui_->tree();
    typeKeys("hello");
    ASSERT_TRUE(pumpUntil([&] { return kit::ui::Keyboard::isVisible() && composer->layout().textMessage->text == "hello"; }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-alert-composer-typed");
    ASSERT_TRUE(clickBarButtonTitled(*composer->layout().navBar, SystemHelper::localize("button_send"))) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return deck->presentedViewController() == nullptr;
    }, 5)) << "one click sends and closes the composer\n" << ui_->tree();
}

TEST_F(WindowPersonTest, TheCamerasLibraryButtonShowsThePhotosAsAGridOfTheirPictures) {
    ASSERT_NE(photoGridOf({kit::Image::filled({400, 300}, kit::Color::rgb255(200, 40, 40)),
                           kit::Image::filled({400, 300}, kit::Color::rgb255(40, 40, 200))}),
              nullptr);
    ui_->saveScreen("window-photo-library");
    // Each photo shows as its picture, side by side in rows.
    const auto first = inWindow(*photoTile(0)), second = inWindow(*photoTile(1));
    for (size_t i = 0; i < 2; ++i) EXPECT_NE(photoTile(i)->currentImage(), nullptr) << ui_->tree();
    EXPECT_EQ(first.y(), second.y()) << ui_->tree();
    EXPECT_NE(first.x(), second.x()) << ui_->tree();
    EXPECT_NEAR(first.width(), first.height(), 0.5) << "square tiles";
}

// A photo of a phone's 48-megapixel camera was refused as unreadable, and its tile in
// the library's grid took the click without a word. Picked, it is sent as any
// picture; a PNG past the bounds tells, over the grid, that it is too large and its
// size, and once that is read the grid takes the next pick.
TEST_F(WindowPersonTest, ACamerasLargePhotoIsSentAndAPngPastTheBoundsTellsItsSize) {
    ASSERT_NE(photoGridOf({}, {{"big.png", test::blackPng(8000, 8000)}, {"camera.jpg", test::halvesJpeg(8000, 6000)}}),
              nullptr);
    ASSERT_TRUE(clickView(photoTileOf("big.png"))) << ui_->tree();
    std::shared_ptr<kit::ui::AlertController> alert;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        alert = ui_->visibleAlertController();
        return alert != nullptr;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-photo-too-large");
    EXPECT_EQ(alert->title, "Cannot Open Photo");
    EXPECT_EQ(alert->message, "\"big.png\" is too large: a PNG of 8000x8000 pixels (at most 4096x4096).");
    ASSERT_EQ(alert->actions().size(), 1u);
    ASSERT_TRUE(clickView(alert->buttonForAction(*alert->actions()[0]))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return ui_->visibleAlertController() == nullptr && photoTileOf("camera.jpg")->window() != nullptr;
    })) << ui_->tree();
    settle();

    ASSERT_TRUE(clickView(photoTileOf("camera.jpg"))) << ui_->tree();
    const auto preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    ui_->saveScreen("window-photo-large-preview");
    ASSERT_TRUE(clickView(preview->layout().buttonConfirm)) << ui_->tree();
    const auto received = whilePumping([&] { return carolsClient->wait("EVENT_IMAGE_MESSAGE"); });
    EXPECT_FALSE(received.is_null()) << carolsClient->log();
}

TEST_F(WindowPersonTest, CarolsTextAlertShowsAtOnceAsADialogWhoseTalkNowOpensHerTalkScreen) {
    ASSERT_TRUE(annAndCarol());
    waitForPointer(kNeutral);
    // For a moment after it builds its screens the program holds what it is told and
    // shows it then; carol's alert comes once that moment is over.
    ASSERT_TRUE(pumpUntil([] {
        kit::Clock::advance(0.1);
        return !TovikAppDelegate::sharedInstance().creatingRoot();
    }));
    ASSERT_TRUE(whilePumping([&] {
        return test::ok(carolsClient->send({{"op", "alert"}, {"user", "ann"}, {"text", "Call me back"}}));
    })) << carolsClient->log();

    // On the contacts list, the dialog comes without the clock moving on.
    std::shared_ptr<kit::ui::ButtonAlert> dialog;
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] {
        const auto shown = kit::ui::ButtonAlert::visibleAlerts();
        dialog = shown.empty() ? nullptr : shown.back();
        return dialog != nullptr;
    })) << ui_->tree();
    EXPECT_EQ(dialog->title, carol->displayName());
    EXPECT_NE(ui_->findByText("Call me back"), nullptr) << ui_->tree();
    settle();
    ui_->saveScreen("window-incoming-alert-dialog");

    // Its Talk now button brings carol's talk screen.
    const auto talkNow = SystemHelper::localize("button_talk_now");
    ASSERT_TRUE(clickUntil([&] { return centreOfText(talkNow); },
                           [&] {
                               kit::Clock::advance(0.1);
                               const auto talk = std::dynamic_pointer_cast<TalkViewController>(
                                   deck->rootViewController()->topViewController());
                               return talk && talk->isVisible() && talk->contact() == carol;
                           }))
        << ui_->tree();
    EXPECT_TRUE(kit::ui::ButtonAlert::visibleAlerts().empty());
}

TEST_F(WindowPersonTest, CarolsLocationShowsAtOnceInTheStatusBarWhoseTapOpensHerMap) {
    ASSERT_TRUE(carolSendsHerLocation());

    // On the contacts list, the status bar names carol.
    auto& bar = Glimbar::sharedInstance();
    ASSERT_TRUE(pumpUntil([&] { return bar.visibleText().starts_with(carol->displayName() + ": "); }))
        << "status bar: \"" << bar.visibleText() << "\"\n" << ui_->tree();
    const std::string shown = bar.visibleText();
    ui_->saveScreen("window-incoming-location-status-bar");

    // A tap on it opens her location on the map, over the screens.
    ASSERT_TRUE(clickUntil([&] { return centreOfText(shown); },
                           [&] {
                               kit::Clock::advance(0.1);
                               const auto stack =
                                   std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
                               const auto map = stack ? std::dynamic_pointer_cast<LocationViewController>(
                                                            stack->topViewController())
                                                      : nullptr;
                               return map && map->isVisible();
                           }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-incoming-location-map");
}

// club: olga's channel, served by the network, that ann and carol have joined.
class WindowPersonChannelTest : public WindowProgramFixture {
protected:
    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(serveChannel("club", "olga", 0), nullptr);
        ASSERT_FALSE(microphoneInput("carol", 1).empty()) << "espeak-ng and sox make the phrase";
        carolsClient = signedInSpeaker("carol");
        ASSERT_TRUE(carolsClient);
        if (signsInDave) {
            davesClient = std::make_unique<test::ClientProgram>(
                "dave", (test::dataFolder() / "testnet-resources").string(), std::vector<std::string>{});
            ASSERT_EQ(davesClient->registerAndSignIn("dave"), "");
        }
        deck = signInToTheContacts("ann", carolIsAContact ? R"({"clts":5,"contact_list":[{"name":"carol"}]})"
                                                          : R"({"clts":5,"contact_list":[]})");
        ASSERT_TRUE(deck);
        if (carolIsAContact) {
            ASSERT_TRUE(whilePumping([&] { return test::ok(carolsClient->send({{"op", "add"}, {"username", "ann"}})); }))
                << carolsClient->log();
            ASSERT_TRUE(pumpUntil([&] {
                const auto carol = Tovik::getClient()->getContactList()->getUser("carol");
                return carol && carol->isOnline();
            })) << carolsClient->log();
        }
        ASSERT_TRUE(whilePumping([&] { return test::ok(carolsClient->send({{"op", "channeladd"}, {"channel", "club"}})); }))
            << carolsClient->log();
        EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "club"}}).value("ok", false), true);
        ASSERT_TRUE(pumpUntil([&] {
            club = Tovik::getClient()->getContactList()->getChannel("club");
            return club && club->isOnline();
        })) << ui_->tree();
    }

    // The club's talk screen, its eye, then its users tab: the users list once it
    // shows; null when a step failed.
    std::shared_ptr<ChannelUsersViewController> usersOfTheClub() {
        if (!talkScreenOf(deck, "club")) return nullptr;
        waitForPointer(kNeutral);
        if (HasFatalFailure()) return nullptr;
        const auto tabs = tabsFromTheEye(deck);
        return tabs ? clickTabShowing<ChannelUsersViewController>(*tabs) : nullptr;
    }

    // dave, a client program of his own as well, signed in but not on the channel.
    bool signsInDave = false;
    // carol in ann's contacts, and ann in hers.
    bool carolIsAContact = false;
    std::unique_ptr<test::ClientProgram> carolsClient;
    std::unique_ptr<test::ClientProgram> davesClient;
    std::shared_ptr<Slydeck> deck;
    std::shared_ptr<Channel> club;
};

class WindowChannelLatecomerTest : public WindowPersonChannelTest {
protected:
    WindowChannelLatecomerTest() { signsInDave = true; }
};

class WindowChannelContactTest : public WindowPersonChannelTest {
protected:
    WindowChannelContactTest() { carolIsAContact = true; }
};

TEST_F(WindowPersonChannelTest, ThePowerButtonOfAChannelsRowDisconnectsIt) {
    waitForPointer(kNeutral);
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-channels-connected"));
    const auto list = std::dynamic_pointer_cast<ChannelViewController>(deck->rootViewController()->topViewController());
    const auto row = [&]() -> std::shared_ptr<ChannelTableViewCell> {
        for (const auto& cell : list->myTableView()->visibleCells())
            if (const auto channel = std::dynamic_pointer_cast<ChannelTableViewCell>(cell)) return channel;
        return nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return row() && centreOfShown(row()->buttonConnect); })) << ui_->tree();
    click(*centreOfShown(row()->buttonConnect));
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return !club->isOnline() && list->channelAction() == nullptr && row() && !row()->buttonConnect->hidden;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-channels-disconnected");
}

TEST_F(WindowPersonChannelTest, EditMovesTheLastChannelsPictureAsideForItsDeleteControl) {
    waitForPointer(kNeutral);
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-channels-connected"));
    const auto stack = deck->rootViewController();
    const auto list = std::dynamic_pointer_cast<ChannelViewController>(stack->topViewController());
    std::shared_ptr<ChannelTableViewCell> last;
    ASSERT_TRUE(clickUntil(
        [&] { return centreOfBarButton(*stack->navigationBar(), SystemHelper::localize("button_edit")); },
        [&] {
            kit::Clock::advance(0.1);
            last = std::dynamic_pointer_cast<ChannelTableViewCell>(list->myTableView()->cellForRowAtIndexPath({0, 0}));
            return list->tableInEditingMode && last && last->editingControl();
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-channels-editing");
    const auto control = inWindow(*last->editingControl());
    const auto picture = inWindow(*last->imageProfile);
    EXPECT_LE(control.x() + control.width(), picture.x()) << "the delete control lies on the picture\n" << ui_->tree();
}

TEST_F(WindowChannelContactTest, CarolClickedInTheUsersListOpensHerTalkScreenWhoseAlertButtonTakesAClick) {
    const auto users = usersOfTheClub();
    ASSERT_NE(users, nullptr) << ui_->tree();
    const auto stack = users->navigationController();
    std::shared_ptr<TalkViewController> talk;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (stack->topViewController() != users) return std::nullopt;
            return centreOfText("carol");
        },
        [&] {
            kit::Clock::advance(0.1);
            talk = std::dynamic_pointer_cast<TalkViewController>(stack->topViewController());
            return talk && talk->isVisible() && talk->contact()->name() == "carol";
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-user-talk-screen");

    // No tab bar lies over the buttons along the bottom: the alert button takes the click.
    EXPECT_TRUE(composerFromTheAlertButton(deck, *talk)) << ui_->tree();
}

TEST_F(WindowPersonChannelTest, TheChannelsUsersListNamesEveryMemberAndTheBadgeCountsThem) {
    const auto users = usersOfTheClub();
    ASSERT_NE(users, nullptr) << ui_->tree();
    const auto& table = users->tableChannelUsers();
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return table->numberOfRowsInSection(0) == 2;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-users");
    EXPECT_TRUE(centreOfText("carol").has_value()) << ui_->tree();
    EXPECT_TRUE(centreOfText(SystemHelper::localize("label_you")).has_value()) << ui_->tree();
    EXPECT_EQ(users->userBadge()->text, "2");
}

TEST_F(WindowChannelLatecomerTest, AUserWhoJoinsOrLeavesWhileTheUsersListIsOpenShowsThereAndInTheBadge) {
    const auto users = usersOfTheClub();
    ASSERT_NE(users, nullptr) << ui_->tree();
    const auto& table = users->tableChannelUsers();
    const auto shows = [&](int rows) {
        return pumpUntil([&] {
            kit::Clock::advance(0.1);
            return table->numberOfRowsInSection(0) == rows && users->userBadge()->text == std::to_string(rows);
        });
    };
    ASSERT_TRUE(shows(2)) << ui_->tree();

    ASSERT_TRUE(whilePumping([&] { return test::ok(davesClient->send({{"op", "channeladd"}, {"channel", "club"}})); }))
        << davesClient->log();
    EXPECT_TRUE(shows(3)) << "dave joined: " << users->userBadge()->text << "\n" << ui_->tree();
    // The talk screen's toast about the history has gone.
    for (int i = 0; i < 5; ++i) settle();
    EXPECT_TRUE(centreOfText("dave").has_value()) << ui_->tree();
    ui_->saveScreen("window-channel-users-dave-joined");

    ASSERT_TRUE(whilePumping([&] {
        return test::ok(davesClient->send({{"op", "channeldisconnect"}, {"channel", "club"}}));
    })) << davesClient->log();
    EXPECT_TRUE(shows(2)) << "dave left: " << users->userBadge()->text << "\n" << ui_->tree();
    EXPECT_FALSE(centreOfText("dave").has_value()) << ui_->tree();
}

}  // namespace
}  // namespace tovik
