// The own profile in the client's window, as a new user tries it with the mouse and
// the keyboard: the left menu's profile button opens it, a picture comes from the
// photo library, a greeting from the microphone and a full name from the keys; once
// saved, a second client, a program of its own, reads them from the profile server,
// and the greeting it gets is one its player plays.
// The profile's password button then changes the password, and after a sign-out the
// new password signs in again. The profile's Verify row opens the check of the
// number, which Cancel leaves and Verify completes on the network.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/TovikAppDelegate.h"
#include "audio/PlayerRecorderHelper.h"
#include "drivers/ControlledProgram.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/audio/SoundFile.h"
#include "kit/camera/QrCode.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/http/HttpClient.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/permissions/Permissions.h"
#include "kit/phone/PhoneVerificationKit.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "signin/AccountManager.h"
#include "testnet/LoginServer.h"
#include "testnet/ProfileServer.h"
#include "testnet/TestNetwork.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/common/Slydeck.h"
#include "ui/common/UIScrollViewEx.h"
#include "ui/profile/ChangePasswordViewController.h"
#include "ui/profile/UpdateUserInfoViewController.h"

namespace tovik {
namespace {
// Before the fixture: Xlib, which it brings, has a macro Status.
void allowThePhotoLibrary() {
    kit::Permissions::setStatus(kit::Permissions::Kind::PhotoLibrary, kit::Permissions::Status::Authorized);
}
}  // namespace
}  // namespace tovik

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using nlohmann::json;
using test::ClientProgram;
using test::dataFolder;
using test::ok;

constexpr const char* kUser = "tina";
constexpr const char* kFullName = "Tina Berg";
constexpr const char* kNewPassword = "newpass1";
constexpr double kGreetingSeconds = 3;

class WindowOwnProfileTest : public WindowProgramFixture {
protected:
    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        // A red photo in the library, which the user lets the client read.
        allowThePhotoLibrary();
        bool saved = false;
        kit::PhotoLibrary::saveImage(kit::Image::filled({400, 300}, kit::Color::rgb255(200, 40, 40)),
                                     [&saved](const std::string&) { saved = true; });
        ASSERT_TRUE(pumpUntil([&saved] { return saved; }));
    }

    // Signed in by the control with an empty list: the menu's deck once it shows, or
    // null.
    std::shared_ptr<Slydeck> signedInDeck() {
        signInByTheControl(kUser, R"({"clts":1,"contact_list":[]})");
        if (HasFatalFailure()) return nullptr;
        auto& app = TovikAppDelegate::sharedInstance();
        const auto deck = app.menuController();
        if (!pumpUntil([&] { return app.window()->rootViewController() == deck; })) return nullptr;
        waitForPointer();
        return deck;
    }

    // The left menu's profile button, clicked: the editor it presents, once the login
    // server's user info has reached it; null when it does not come.
    std::shared_ptr<UpdateUserInfoViewController> openOwnProfile(const std::shared_ptr<Slydeck>& deck) {
        if (!revealMenu(deck)) return nullptr;
        if (!clickView(deck->leftViewController()->layout()->buttonProfile)) return nullptr;
        std::shared_ptr<UpdateUserInfoViewController> editor;
        const bool shown = pumpUntil([&] {
            kit::Clock::advance(0.1);
            const auto stack =
                std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
            editor =
                stack ? std::dynamic_pointer_cast<UpdateUserInfoViewController>(stack->topViewController()) : nullptr;
            return editor && editor->userInfoCalled() &&
                   Tovik::getVisibleScreen() == UpdateUserInfoViewController::kVisibleScreenCode;
        });
        if (!shown) return nullptr;
        // The presentation's slide is over before the first click.
        settle();
        return editor;
    }
    // The editor scrolled so that the view shows near its top, then the view clicked.
    bool clickInEditor(const UpdateUserInfoViewController& editor, const std::shared_ptr<kit::ui::View>& view) {
        const auto& scroll = editor.scrollView();
        const auto inScroll = view->convertRectToView(view->bounds(), scroll.get());
        scroll->setContentOffset({0, std::max(0.0, inScroll.y() - 100)}, false);
        pumpUntil([] { return false; }, 0.2);
        return clickView(view);
    }
    static bool menuShown(const UpdateUserInfoViewController& editor) {
        return !editor.viewMenu()->hidden && editor.buttonCamera()->window();
    }
    // The picture menu's camera clicked until its choices show. The menu hides by itself
    // after 5 s, which a loaded machine may spend between two clicks: whenever it does
    // not show, a click on the picture brings it back, and the camera's click then
    // holds the clock. `beforeTheClick` runs while the menu shows, before each click.
    bool clickTheMenusCameraUntilTheChoicesShow(const UpdateUserInfoViewController& editor,
                                                const std::function<void()>& beforeTheClick = nullptr) {
        const std::string choice = SystemHelper::localize("menu_choose_existing");
        return test::eventually([&] {
            if (!menuShown(editor)) {
                clickInEditor(editor, editor.imageProfile());
                pumpUntil([&] { return menuShown(editor); }, 5);
                return false;
            }
            if (beforeTheClick) beforeTheClick();
            click(centreOf(editor.buttonCamera()), true);
            return pumpUntil([&] { return centreOfText(choice).has_value(); }, 5);
        });
    }
    // A click on the shown text once it shows; false when it does not.
    bool clickTextOnceShown(const std::string& text) {
        std::optional<kit::Point> at;
        pumpUntil([&] { return (at = centreOfText(text)).has_value(); });
        if (!at) return false;
        click(*at);
        return true;
    }
    // Once the clicked field has the focus, the text typed into it.
    bool typeIntoFocused(const std::shared_ptr<kit::ui::TextField>& field, const std::string& text) {
        if (!pumpUntil([&] { return field->isFirstResponder(); })) return false;
        typeKeys(text);
        return pumpUntil([&] { return field->text == text; });
    }
    // The editor's Cancel clicked (again while it stays) until the editor has gone.
    bool closedByCancel(const Slydeck& deck, const kit::ui::NavigationController& stack) {
        return clickUntil(
            [&] {
                return centreOfBarButton(*stack.navigationBar(), [](const kit::ui::BarButtonItem& item) {
                    return item.accessibilityIdentifier == "button_cancel";
                });
            },
            [&] {
                kit::Clock::advance(0.1);
                return deck.presentedViewController() == nullptr;
            });
    }
    // The body at the address, fetched as another program would.
    static std::vector<uint8_t> download(const std::string& url) {
        const auto response = kit::HttpClient::send(kit::HttpRequest(url));
        return response.status == 200 ? response.body : std::vector<uint8_t>{};
    }
    std::string storedPasswordHash() {
        std::string hash;
        ui_->network()->loginServers().accounts()->forEach(
            [&](const std::string& name, const testnet::LoginAccount& account) {
                if (name == kUser) hash = account.passwordHash;
            });
        return hash;
    }
};

TEST_F(WindowOwnProfileTest, ANewUsersPictureGreetingAndFullNameReachASecondClientAndHerNewPasswordSignsIn) {
    // Ben signs in before the window moves its clock on, so that his proofs fall
    // within the login server's time window.
    ClientProgram ben("ben", (dataFolder() / "testnet-resources").string());
    ASSERT_EQ(ben.registerAndSignIn("ben"), "");

    const auto deck = signedInDeck();
    ASSERT_NE(deck, nullptr) << ui_->tree();
    auto editor = openOwnProfile(deck);
    ASSERT_NE(editor, nullptr) << ui_->tree();
    ui_->saveScreen("window-own-profile-new-user");

    // The picture: its menu's picture button, the library, the red photo.
    bool menuSaved = false;
    ASSERT_TRUE(clickTheMenusCameraUntilTheChoicesShow(*editor, [&] {
        if (!menuSaved) ui_->saveScreen("window-own-profile-picture-menu");
        menuSaved = true;
    })) << ui_->tree();
    ui_->saveScreen("window-own-profile-picture-choices");
    ASSERT_TRUE(clickTextOnceShown(SystemHelper::localize("menu_choose_existing"))) << ui_->tree();
    const auto photos = kit::PhotoLibrary::assets();
    ASSERT_EQ(photos.size(), 1u);
    std::shared_ptr<kit::ui::View> photo;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        photo = ui_->findByIdentifier("picker_photo_" + photos.front().path.filename().string());
        return photo && photo->window();
    })) << ui_->tree();
    ui_->saveScreen("window-own-profile-photo-library");
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (!photo->window()) return std::nullopt;
            return centreOf(photo);
        },
        [&] {
            kit::Clock::advance(0.1);
            return editor->newProfileImage() &&
                   Tovik::getVisibleScreen() == UpdateUserInfoViewController::kVisibleScreenCode;
        }))
        << ui_->tree();
    ui_->saveScreen("window-own-profile-new-picture");

    // The greeting: the record button, a few seconds of the microphone, the button again.
    const auto voice = editor->getVoiceCell();
    ASSERT_NE(voice, nullptr) << ui_->tree();
    ASSERT_TRUE(clickInEditor(*editor, voice->buttonRecord)) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        return editor->recorderStarted() && editor->currentRecordProgress() >= kGreetingSeconds;
    })) << ui_->tree();
    ui_->saveScreen("window-own-profile-recording");
    // The table has made the row again meanwhile: the shown cell's button.
    ASSERT_TRUE(clickView(editor->getVoiceCell()->buttonRecord)) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return !editor->recorderStarted() && editor->playerRecorder()->hasVoiceData(); }))
        << ui_->tree();
    EXPECT_LT(editor->currentRecordProgress(), UpdateUserInfoViewController::kMaxRecordSeconds);

    // The full name, typed.
    const auto fullName = std::dynamic_pointer_cast<kit::ui::TextField>(ui_->findByIdentifier(
        "field_" + std::to_string(UpdateUserInfoViewController::kPublicTagBase)));
    ASSERT_NE(fullName, nullptr) << ui_->tree();
    ASSERT_TRUE(clickInEditor(*editor, fullName) && typeIntoFocused(fullName, kFullName)) << fullName->text;
    ui_->saveScreen("window-own-profile-edited");

    ASSERT_TRUE(clickBarButton(*editor->navigationController(), "button_save")) << ui_->tree();
    auto& profiles = ui_->network()->profileServer();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.3);
        const auto stored = profiles.profile(kUser, false);
        return stored && stored->value("name", "") == kFullName && deck->presentedViewController() == nullptr;
    })) << ui_->tree();
    const auto items = profiles.items(kUser, false);
    ASSERT_FALSE(items.picture.empty());
    ASSERT_FALSE(items.voice.empty());
    ui_->saveScreen("window-own-profile-saved");

    // Ben's client asks the profile server and finds all three.
    ASSERT_TRUE(whilePumping([&] { return ok(ben.send({{"op", "profile"}, {"user", kUser}, {"fetch", true}})); }))
        << ben.log();
    json seen;
    ASSERT_TRUE(holdsWhilePumping([&] {
        seen = ben.send({{"op", "profile"}, {"user", kUser}})["profile"];
        return seen.is_object() && seen.value("fullName", "") == kFullName && !seen.value("pictureUrl", "").empty() &&
               !seen.value("voiceUrl", "").empty();
    })) << seen.dump() << "\n"
        << ben.log();
    const auto picture = kit::Image::decode(download(seen.value("pictureUrl", "")));
    ASSERT_NE(picture, nullptr) << seen.dump();
    const auto middle = picture->pixelAt(picture->pixelWidth() / 2, picture->pixelHeight() / 2);
    EXPECT_GT(middle.red, 150) << "the red photo";
    EXPECT_LT(middle.green, 100);
    const auto greeting = download(seen.value("voiceUrl", ""));
    EXPECT_EQ(greeting, items.voice) << "the greeting recorded in the window";
    // What ben's greeting player makes of it: the recorded sound.
    std::string unread;
    const auto sound = kit::audio::SoundFile::decode(greeting.data(), greeting.size(), unread);
    ASSERT_TRUE(sound) << "the greeting does not play: " << unread;
    EXPECT_GT(sound->audio.frames(), 0u);

    // The password, from the profile's password button.
    editor = openOwnProfile(deck);
    ASSERT_NE(editor, nullptr) << ui_->tree();
    ASSERT_TRUE(clickInEditor(*editor, editor->actionButtons()[2])) << ui_->tree();
    const auto stack = editor->navigationController();
    std::shared_ptr<ChangePasswordViewController> change;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        change = std::dynamic_pointer_cast<ChangePasswordViewController>(stack->topViewController());
        return change && Tovik::getVisibleScreen() == ChangePasswordViewController::kVisibleScreenCode &&
               change->field(ChangePasswordViewController::kRowConfirm);
    })) << ui_->tree();
    const struct {
        int row;
        const char* text;
    } fields[] = {{ChangePasswordViewController::kRowCurrent, "secret"},
                  {ChangePasswordViewController::kRowNew, kNewPassword},
                  {ChangePasswordViewController::kRowConfirm, kNewPassword}};
    for (const auto& f : fields) {
        const auto field = change->field(f.row);
        ASSERT_TRUE(clickView(field) && typeIntoFocused(field, f.text)) << f.row << ui_->tree();
    }
    ui_->saveScreen("window-change-password");
    ASSERT_TRUE(clickView(change->buttonChangePassword())) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return centreOfText(SystemHelper::localize("password_changed")).has_value();
    })) << ui_->tree();
    EXPECT_EQ(storedPasswordHash(), StringHelper::md5hex(kNewPassword));
    ui_->saveScreen("window-password-changed");
    ASSERT_TRUE(clickTextOnceShown(SystemHelper::localize("button_ok"))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return stack->topViewController() == editor;
    })) << "the alert's button goes back\n"
        << ui_->tree();
    ASSERT_TRUE(closedByCancel(*deck, *stack)) << ui_->tree();

    // Offline from the menu's status row signs out; the new password signs in again.
    if (!deck->leftVisible()) {
        ASSERT_TRUE(revealMenu(deck)) << ui_->tree();
    }
    ASSERT_TRUE(clickTextOnceShown(SystemHelper::localize("status_available"))) << ui_->tree();
    ASSERT_TRUE(clickTextOnceShown(SystemHelper::localize("status_offline"))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([] {
        const auto& hub = Tovik::getClient();
        return !hub->signedIn() && !hub->signingIn() && !hub->signingOut();
    })) << ui_->tree();
    ui_->saveScreen("window-signed-out");
    EXPECT_EQ(send({{"op", "signin"}, {"username", kUser}, {"password", kNewPassword}}).value("ok", false), true);
    ASSERT_TRUE(pumpUntil([] { return Tovik::getClient()->signedIn() && !Tovik::getClient()->signingIn(); }))
        << ui_->tree();
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), kUser);
    pumpUntil([&] {
        kit::Clock::advance(Slydeck::kSlideSeconds);
        return deck->presentedViewController() == nullptr;
    }, 2);
    ui_->saveScreen("window-signed-in-again");

    EXPECT_TRUE(whilePumping([&] { return ok(ben.send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return ben.finish(); }), 0) << ben.log();
}


// The picture bar hides itself after a while; a click where its camera button was
// drawn, given at once, brings the bar back, as on a channel's profile, and the next
// one opens the picture's choices.
TEST_F(WindowOwnProfileTest, AClickWhereTheHiddenPictureBarWasDrawnBringsItBack) {
    const auto deck = signedInDeck();
    ASSERT_NE(deck, nullptr) << ui_->tree();
    const auto editor = openOwnProfile(deck);
    ASSERT_NE(editor, nullptr) << ui_->tree();
    const auto shown = [&] { return menuShown(*editor); };
    ASSERT_TRUE(test::eventually([&] {
        clickInEditor(*editor, editor->imageProfile());
        return pumpUntil(shown, 3);
    })) << ui_->tree();
    settle();
    const auto camera = centreOf(editor->buttonCamera());
    kit::Clock::advance(UpdateUserInfoViewController::kMenuHideSeconds + 1);
    ASSERT_TRUE(pumpUntil([&] { return editor->viewMenu()->hidden; })) << ui_->tree();
    // A click lost on a loaded machine is given again; one the bar ignores stays ignored.
    ASSERT_TRUE(clickUntil([&] { return std::optional<kit::Point>(camera); }, shown))
        << "the click did nothing\n" << ui_->tree();
    ui_->saveScreen("window-own-profile-bar-back");
    EXPECT_TRUE(clickTheMenusCameraUntilTheChoicesShow(*editor)) << ui_->tree();
}

// The picture menu is its choices alone: the first one is the sheet's top row, with
// no empty row over it.
TEST_F(WindowOwnProfileTest, ThePictureMenuStartsWithItsFirstChoice) {
    const auto deck = signedInDeck();
    ASSERT_NE(deck, nullptr) << ui_->tree();
    const auto editor = openOwnProfile(deck);
    ASSERT_NE(editor, nullptr) << ui_->tree();
    // "Take a photo" only where there is a camera; this choice always.
    const std::string library = SystemHelper::localize("menu_choose_existing");
    ASSERT_TRUE(clickTheMenusCameraUntilTheChoicesShow(*editor)) << ui_->tree();
    settle();
    ui_->saveScreen("window-own-profile-picture-sheet");
    std::shared_ptr<kit::ui::Button> button;
    for (const auto& shown : ui_->findAll<kit::ui::Button>())
        if (shown->currentTitle() == library) button = shown;
    ASSERT_NE(button, nullptr);
    const auto box = button->superview();
    ASSERT_NE(box, nullptr);
    double firstChoice = inWindow(*button).y();
    for (const auto& view : box->subviews())
        if (std::dynamic_pointer_cast<kit::ui::Button>(view)) firstChoice = std::min(firstChoice, inWindow(*view).y());
    EXPECT_LE(firstChoice - inWindow(*box).y(), 1) << "an empty row over the first choice\n" << ui_->tree();
}

// The picture bar's QR button puts the account's code in the picture's place: a
// camera reads the whole code on the screen above the bar, which still shows.
TEST_F(WindowOwnProfileTest, TheAccountsQrCodeShowsWholeAboveThePictureBar) {
    const auto deck = signedInDeck();
    ASSERT_NE(deck, nullptr) << ui_->tree();
    const auto editor = openOwnProfile(deck);
    ASSERT_NE(editor, nullptr) << ui_->tree();
    const auto picture = editor->imageProfile()->image;
    const auto codeShown = [&] { return editor->imageProfile()->image != picture; };
    // The clock held, the bar stays: a click where it hides brings it back, and the
    // next one on its QR button shows the code.
    const auto qrButton = centreOf(editor->buttonQrCode());
    ASSERT_TRUE(test::eventually([&] {
        if (codeShown()) return true;
        click(qrButton);
        return pumpWithTheClockHeldUntil(codeShown, 2);
    })) << ui_->tree();
    ASSERT_FALSE(editor->viewMenu()->hidden) << "the bar still shows";
    ui_->saveScreen("window-own-profile-qr-code");
    const kit::Rect shown = inWindow(*editor->imageProfile());
    const double barTop = inWindow(*editor->viewMenu()).y();
    ASSERT_LT(barTop, shown.y() + shown.height()) << "the bar lies over the picture's bottom edge";
    // The code's last dark module, drawn over the picture view's frame, ends above the bar.
    const auto& code = *editor->imageProfile()->image;
    int lastDarkRow = -1;
    for (int y = 0; y < code.pixelHeight(); ++y)
        for (int x = 0; x < code.pixelWidth(); ++x)
            if (code.pixelAt(x, y).alpha > 0 && code.pixelAt(x, y).red < 128) lastDarkRow = y;
    ASSERT_GE(lastDarkRow, 0);
    EXPECT_LE(shown.y() + (lastDarkRow + 1) * shown.height() / code.pixelHeight(), barTop);
    const auto screen = ui_->screenshot();
    const double scale = screen->scale();
    EXPECT_EQ(kit::QrCode::decode(*screen, {shown.x() * scale, shown.y() * scale, shown.width() * scale,
                                            (barTop - shown.y()) * scale}),
              std::vector<std::string>{editor->qrCodeText()});
}

TEST_F(WindowOwnProfileTest, TheLanguagesTitleSitsLevelWithItsChevronUntilALanguageShowsUnderIt) {
    const auto deck = signedInDeck();
    ASSERT_NE(deck, nullptr) << ui_->tree();
    const auto editor = openOwnProfile(deck);
    ASSERT_NE(editor, nullptr) << ui_->tree();
    const auto languagesCell = [&] {
        return std::dynamic_pointer_cast<CustomTableViewCell>(editor->tablePublicUserInfo()->cellForRowAtIndexPath(
            {0, UpdateUserInfoViewController::kRowLanguages}));
    };
    const auto middle = [](const kit::ui::View& view) {
        const kit::Rect shown = inWindow(view);
        return shown.y() + shown.height() / 2;
    };
    auto cell = languagesCell();
    ASSERT_NE(cell, nullptr) << ui_->tree();
    ASSERT_TRUE(clickInEditor(*editor, cell->labelLeft)) << ui_->tree();
    const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
    ASSERT_NE(stack, nullptr);
    std::shared_ptr<SelectionViewController> choice;
    const auto choiceShown = [&] {
        return pumpUntil([&] {
            choice = std::dynamic_pointer_cast<SelectionViewController>(stack->topViewController());
            return choice && choice->isVisible() && !stack->isTransitioning();
        });
    };
    const auto backToTheEditor = [&] {
        return clickUntil([&] { return centreOfShown(ui_->findByIdentifier("button_back")); },
                          [&] { return stack->topViewController() == editor && !stack->isTransitioning(); });
    };
    ASSERT_TRUE(choiceShown()) << ui_->tree();
    // Back without a choice: the row as it was, one line.
    ASSERT_TRUE(backToTheEditor()) << ui_->tree();
    settle();
    ui_->saveScreen("window-own-profile-no-languages");
    cell = languagesCell();
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->accessoryView, nullptr);
    EXPECT_NEAR(middle(*cell->labelLeft), middle(*cell->accessoryView), 1) << "the title is not level with its chevron";

    // One language ticked: it shows under the title, both lines whole.
    ASSERT_TRUE(clickInEditor(*editor, cell->labelLeft)) << ui_->tree();
    ASSERT_TRUE(choiceShown()) << ui_->tree();
    const std::string language = choice->arraySelections.front();
    ASSERT_TRUE(clickTextOnceShown(language)) << ui_->tree();
    ASSERT_TRUE(backToTheEditor()) << ui_->tree();
    settle();
    ui_->saveScreen("window-own-profile-one-language");
    cell = languagesCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->labelDetail->text, language);
    EXPECT_FALSE(cell->labelDetail->hidden);
    EXPECT_LT(middle(*cell->labelLeft), middle(*cell->labelDetail));
    EXPECT_TRUE(showsWhole(*cell->labelLeft));
    EXPECT_TRUE(showsWhole(*cell->labelDetail));
}

TEST_F(WindowOwnProfileTest, TheGreetingsSecondsLeftShowWholeWhileItRecords) {
    const auto deck = signedInDeck();
    ASSERT_NE(deck, nullptr) << ui_->tree();
    const auto editor = openOwnProfile(deck);
    ASSERT_NE(editor, nullptr) << ui_->tree();
    const auto voice = editor->getVoiceCell();
    ASSERT_NE(voice, nullptr) << ui_->tree();
    ASSERT_TRUE(clickInEditor(*editor, voice->buttonRecord)) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return editor->recorderStarted() && editor->currentRecordProgress() >= 2; }))
        << ui_->tree();
    ui_->saveScreen("window-own-profile-seconds-left");
    // The table has made the row again meanwhile: the shown cell's time.
    const auto& left = *editor->getVoiceCell()->labelPlayTime;
    EXPECT_FALSE(left.hidden);
    EXPECT_FALSE(left.text.empty());
    EXPECT_TRUE(showsWhole(left));
    ASSERT_TRUE(clickView(editor->getVoiceCell()->buttonRecord)) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] { return !editor->recorderStarted(); })) << ui_->tree();
}

TEST_F(WindowOwnProfileTest, TheVerifyRowOpensTheNumbersCheckWhoseCancelReturnsAndWhoseVerifyVerifiesTheNumber) {
    const auto deck = signedInDeck();
    ASSERT_NE(deck, nullptr) << ui_->tree();
    ui_->network()->loginServers().accounts()->update(kUser,
                                                      [](testnet::LoginAccount& account) { account.phone = "15551234567"; });
    const auto editor = openOwnProfile(deck);
    ASSERT_NE(editor, nullptr) << ui_->tree();
    const auto kitButton = [&](const char* identifier) {
        const auto button = ui_->findByIdentifier(identifier);
        return button && button->window() ? button : nullptr;
    };
    // The row's Verify, clicked (again while nothing shows), until the kit's screen shows.
    const auto openCheck = [&] {
        return clickUntil(
            [&]() -> std::optional<kit::Point> {
                const auto row = ui_->findByText(SystemHelper::localize("label_click_to_verify_phone"));
                if (!row || !row->window()) return std::nullopt;
                clickInEditor(*editor, row);
                return std::nullopt;
            },
            [&] {
                kit::Clock::advance(0.1);
                return kitButton(kit::PhoneLoginViewController::kVerifyIdentifier) != nullptr;
            });
    };
    const auto backOnTheProfile = [&] {
        kit::Clock::advance(0.1);
        return !kitButton(kit::PhoneLoginViewController::kVerifyIdentifier) &&
               Tovik::getVisibleScreen() == UpdateUserInfoViewController::kVisibleScreenCode;
    };

    // The status strip as the profile shows it, which the check keeps showing above its page.
    const auto stripOf = [&] {
        const auto screen = ui_->screenshot();
        std::vector<kit::Pixel> strip;
        for (double x = 5; x < 320; x += 45) strip.push_back(screen->pixelAtPoint({x, kit::ui::Window::kStatusBarHeight / 2}));
        return strip;
    };
    settle();
    const auto profileStrip = stripOf();
    ASSERT_TRUE(openCheck()) << ui_->tree();
    settle();
    ui_->saveScreen("window-phone-verification");
    const auto shownStrip = stripOf();
    for (size_t i = 0; i < profileStrip.size(); ++i) {
        EXPECT_TRUE(profileStrip[i].red == shownStrip[i].red && profileStrip[i].green == shownStrip[i].green &&
                    profileStrip[i].blue == shownStrip[i].blue)
            << "the status strip at point " << i << " is gone under the check's page";
    }
    const auto heading = ui_->findByText("Verify your phone number");
    ASSERT_NE(heading, nullptr) << ui_->tree();
    EXPECT_GE(inWindow(*heading).y(), kit::ui::Window::kStatusBarHeight) << ui_->tree();
    const auto number =
        std::dynamic_pointer_cast<kit::ui::TextField>(ui_->findByIdentifier(kit::PhoneLoginViewController::kNumberIdentifier));
    ASSERT_NE(number, nullptr) << ui_->tree();
    EXPECT_EQ(number->text, "15551234567") << "the profile's number, offered";
    ASSERT_TRUE(clickView(kitButton(kit::PhoneLoginViewController::kCancelIdentifier))) << ui_->tree();
    ASSERT_TRUE(pumpUntil(backOnTheProfile)) << "Cancel returns to the profile\n" << ui_->tree();

    ASSERT_TRUE(openCheck()) << "the row opens the check again\n" << ui_->tree();
    settle();
    ASSERT_TRUE(clickView(kitButton(kit::PhoneLoginViewController::kVerifyIdentifier))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return backOnTheProfile() && ui_->findByText(SystemHelper::localize("label_phone_verified")); }))
        << "the row says verified\n" << ui_->tree();
    settle();
    ui_->saveScreen("window-phone-verified");
    const auto account = ui_->network()->loginServers().accounts()->find(kUser);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->verifiedPhone, "15551234567");
    EXPECT_EQ(ui_->findByText(SystemHelper::localize("label_click_to_verify_phone")), nullptr) << ui_->tree();
}

TEST_F(WindowOwnProfileTest, ANumberVerifiedFromAnEmptyPhoneStaysHerVerifiedNumberAfterTheProfileClosesUnsaved) {
    const auto deck = signedInDeck();
    ASSERT_NE(deck, nullptr) << ui_->tree();
    auto editor = openOwnProfile(deck);
    ASSERT_NE(editor, nullptr) << ui_->tree();
    const auto kitButton = [&](const char* identifier) {
        const auto button = ui_->findByIdentifier(identifier);
        return button && button->window() ? button : nullptr;
    };
    // The row's Verify, then the number typed into the check and its Verify.
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            const auto row = ui_->findByText(SystemHelper::localize("label_click_to_verify_phone"));
            if (row && row->window()) clickInEditor(*editor, row);
            return std::nullopt;
        },
        [&] {
            kit::Clock::advance(0.1);
            return kitButton(kit::PhoneLoginViewController::kVerifyIdentifier) != nullptr;
        }))
        << ui_->tree();
    settle();
    const auto number =
        std::dynamic_pointer_cast<kit::ui::TextField>(ui_->findByIdentifier(kit::PhoneLoginViewController::kNumberIdentifier));
    ASSERT_TRUE(clickView(number)) << ui_->tree();
    ASSERT_TRUE(typeIntoFocused(number, "15557654321")) << ui_->tree();
    ASSERT_TRUE(clickView(kitButton(kit::PhoneLoginViewController::kVerifyIdentifier))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return !kitButton(kit::PhoneLoginViewController::kVerifyIdentifier) &&
               ui_->findByText(SystemHelper::localize("label_phone_verified"));
    })) << ui_->tree();

    // Closed without saving, then opened again: the number, verified.
    const auto stack = editor->navigationController();
    ASSERT_TRUE(closedByCancel(*deck, *stack)) << ui_->tree();
    editor = openOwnProfile(deck);
    ASSERT_NE(editor, nullptr) << ui_->tree();
    settle();
    EXPECT_TRUE(wheelToText(centreOf(editor->view()), SystemHelper::localize("label_phone_verified"), 540))
        << ui_->tree();
    ui_->saveScreen("window-phone-verified-again");
    EXPECT_EQ(ui_->findByText(SystemHelper::localize("label_click_to_verify_phone")), nullptr) << ui_->tree();
}

}  // namespace
}  // namespace tovik
