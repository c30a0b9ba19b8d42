// The information rows of a user's profile on the test network: which rows show and
// in what order, the platform's name, the display name renamed in place (and put
// back when the service refuses), and the user's volume in whole dB.
#include "ui/profile/UserProfileFixture.h"

#include "contacts/PendingCommand.h"
#include "contacts/UserProfile.h"
#include "hub/events/ErrorEvent.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/common/SettingCells.h"
#include "ui/settings/SettingsTableViewCell.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

using Rows = std::vector<int>;
using UserProfileRows = UserProfileFixture;

// The user is read back from the contact list after the add, so the tests change and show the
// object the list hands out, whether or not it is the one passed in.
std::shared_ptr<User> listed(const std::string& name) {
    auto user = User::initWithName(name, std::string(name));
    Tovik::getContactList()->add(user);
    return Tovik::getContactList()->getUser(name);
}

TEST_F(UserProfileRows, EachRowShowsByItsConditionInItsPlace) {
    // Six fields are filled below, and rows 1 to 6 are the six that carl, who gets no profile,
    // goes without.
    auto full = UserProfile::initWithContactName("bob");
    full->setUserFullName("Bob Builder");
    full->setLocation("Vienna");
    full->setWebsite("http://bob.example");
    full->setLanguages(std::vector<std::string>{"de", "en"});
    full->setVoiceUrl("http://127.0.0.1:1/voice.wav");
    full->setCreationDate(1700000000);
    struct Case {
        const char* name;
        std::function<std::shared_ptr<UserProfileViewController>()> open;
        Rows rows;
    };
    const Case cases[] = {
        {"a contact with everything", [&] {
             auto bob = listed("bob");
             // Two platform bits at once: the platform row is expected to read "Android", so the
             // Desktop bit must not win over it.
             bob->setPlatform(ContactPlatformAndroid | ContactPlatformDesktop);
             bob->setProfile(full);
             return UserProfileViewController::initWithContact(bob);
         },
         {0, 1, 2, 3, 4, 5, 6, 8, 7}},
        {"a contact with nothing filled", [] {
             auto carl = listed("carl");
             // A platform without a profile leaves rows 0, 8 and 7 in that order: the list is not
             // sorted by row number.
             carl->setPlatform(ContactPlatformIos);
             return UserProfileViewController::initWithContact(carl);
         },
         {0, 8, 7}},
        {"a contact whose rename waits", [] {
             auto dora = listed("dora");
             auto pending = std::make_shared<PendingCommand>();
             // While a rename waits, even row 0 goes, which carl keeps with nothing filled.
             pending->command = TovikProtocol::renameContact();
             dora->setPendingCommand(pending);
             return UserProfileViewController::initWithContact(dora);
         },
         {7}},
        {"a user outside the list",
         [] { return UserProfileViewController::initWithAddContact(User::initWithName("eve")); }, {7}},
        {"oneself", [] { return UserProfileViewController::initWithAddContact(User::initWithName("ANN")); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        show(c.open());
        // Whole lists are compared, so a row in the wrong place fails just as a missing one does.
        // For ANN the list must be empty, without even the row 7 that eve has.
        EXPECT_EQ(infoRows(), c.rows);
        // Of the cases, the first alone expects nine rows, so the cells are looked at just there.
        if (c.rows.size() == 9) {
            EXPECT_EQ(ui.rowTexts(*screen->tablePublicInfo).size(), 9u);
            const auto languages = std::dynamic_pointer_cast<CustomTableViewCell>(infoCell(4));
            ASSERT_TRUE(languages);
            // The separator shows that the two languages were joined into one text, without tying
            // the test to how their names are written.
            EXPECT_NE(languages->labelRight->text.find(", "), std::string::npos) << languages->labelRight->text;
            const auto platform = std::dynamic_pointer_cast<CustomTableViewCell>(infoCell(8));
            ASSERT_TRUE(platform);
            EXPECT_EQ(platform->labelRight->text, "Android");
            ui.saveScreen("user-profile-rows");
        }
    }
}

// The specific bits must be tried before the general ones: 0x1 alone is "Desktop", yet 0x40001 is
// "Android" and 0x10001 "Windows"; 0x2 alone is "Mobile", yet 0x80002 is "iOS". A value that
// matches no known bit, as 0x4, gives "Unknown".
TEST_F(UserProfileRows, ThePlatformIsNamedByItsFirstBit) {
    const std::pair<int, const char*> cases[] = {
        {0x40001, "Android"}, {0x20000, "Blackberry"}, {0x80002, "iOS"}, {0x100000, "Radio Gateway"},
        {0x10001, "Windows"}, {0x2, "Mobile"},         {0x1, "Desktop"}, {0x4, "Unknown"},
    };
    for (const auto& [bits, name] : cases) EXPECT_EQ(UserProfileViewController::platformName(bits), name) << bits;
}

TEST_F(UserProfileRows, TheDisplayNameIsRenamedInPlaceAndPutBackWhenRefused) {
    auto bob = listed("bob");
    show(UserProfileViewController::initWithContact(bob));
    const auto cell = std::dynamic_pointer_cast<EditingTableViewCell>(infoCell(UserProfileRowDisplayName));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textField->text, "bob");
    EXPECT_TRUE(cell->textField->enabled);
    ASSERT_TRUE(ui.tap(cell->textField));
    ui.pump();
    // Three deletions empty "bob"; the limit of ten ends the loop should the field not shrink.
    for (int i = 0; i < 10 && !cell->textField->text.empty(); ++i) ASSERT_TRUE(ui.deleteBackward());
    ASSERT_TRUE(ui.type("Bobby"));
    ASSERT_TRUE(ui.pressReturn());
    ui.pump();
    EXPECT_EQ(bob->fullName(), "Bobby");

    // The service refuses a rename: the hub puts the old name back and the row shows it.
    bob->setFullName(std::string("bob"));
    // The waiting command must go before the rows are looked up again: as dora's case shows, row 0
    // is not listed while a rename waits.
    bob->setPendingCommand(nullptr);
    Tovik::getClient()->sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_LIST_EDIT_FAILED,
                                                            TovikProtocol::renameContact()));
    ui.pump();
    // The cell is looked up again, since the table may have made a new one for the row after the
    // error.
    const auto shown = std::dynamic_pointer_cast<EditingTableViewCell>(infoCell(UserProfileRowDisplayName));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->textField->text, "bob");
}

TEST_F(UserProfileRows, TheVolumeIsShownAndStoredInWholeDecibels) {
    auto bob = listed("bob");
    // The gain is set before the screen opens, so the row has to read it from the client.
    Tovik::getClient()->setPlaybackAmplifierGain(12, "bob");
    show(UserProfileViewController::initWithContact(bob));
    auto cell = std::dynamic_pointer_cast<SettingsTableViewCell>(infoCell(UserProfileRowVolume));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelSliderInfo->text, "12 dB");
    EXPECT_EQ(cell->sliderVolume->accessibilityValue, "12 dB");
    EXPECT_EQ(cell->labelSlider->text, L("label_adjust_user_volume"));
    // The value tells truncation from rounding: -3.7 cut towards zero is -3, while rounding or
    // flooring would give -4.
    cell->sliderVolume->setValue(-3.7);
    screen->settingsTableViewSliderMove(*cell);
    EXPECT_EQ(cell->labelSliderInfo->text, "-3 dB");
    // Moving the slider is checked by the label, letting go of it by the client's stored gain.
    screen->settingsTableViewOnSliderDoneMoving(*cell);
    EXPECT_EQ(Tovik::getClient()->getPlaybackAmplifierGain("bob"), -3);
    cell = std::dynamic_pointer_cast<SettingsTableViewCell>(infoCell(UserProfileRowVolume));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelSliderInfo->text, "-3 dB");
}

}  // namespace
}  // namespace tovik
