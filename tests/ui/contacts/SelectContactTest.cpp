// The add-contact chooser opened from the contacts tab: which way each row opens,
// the address-book access asked and refused, and what a scanned code opens and
// reports back to the tab.
#include "AddContactsFixture.h"
#include "contacts/Channel.h"
#include "kit/ui/AlertView.h"
#include "ui/talk/TalkViewController.h"

namespace tovik::test {
namespace {

using Status = kit::Permissions::Status;

// Puts every test on the open chooser above the contacts tab, with one known user, bob, and one
// address-book entry that is not a user. Each test then goes down a way from there, by tapping a
// row or by feeding the scanner a result, and checks which screen ends up on top. The tests that
// try several ways in turn must get back to the same chooser between them, since the next row is
// picked from it.
class SelectContact : public AddContacts {
protected:
    // The address book and the users are set up before the chooser opens. A failed assertion here
    // keeps the test body from running, so the tests use the chooser without checking it for null.
    void SetUp() override {
        addressBook({{"Erin", "Moss", {"erin@x.org"}, {}}});
        start(users({{{"name", "bob"}}}));
        chooser = openChooser();
        ASSERT_NE(chooser, nullptr);
    }
    // Back at the chooser, with nothing on it.
    void backToChooser() {
        // The alert goes first, then the screen under it. A refused case leaves only an alert over
        // the chooser, so going back is conditional: an unconditional step would leave the chooser
        // itself.
        if (ui->visibleAlert()) {
            ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_dismiss")));
        }
        if (top() != chooser) {
            ASSERT_TRUE(back());
        }
        ASSERT_TRUE(waitFor([&] { return top() == chooser; }));
    }
    // "none" stands for no alert, and the access cases below use the same word as their expected
    // text.
    std::string alertText() const {
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui->visibleAlert());
        return alert ? alert->message : std::string("none");
    }
    // Null when the row cannot be picked, so callers assert on the result before using it.
    std::shared_ptr<QrCodeScannerViewController> openScanner() {
        if (!pickWay("scan_qrcode")) return nullptr;
        return topAs<QrCodeScannerViewController>();
    }
};

TEST_F(SelectContact, TheAddressBookOpensOnceAccessIsGrantedAndSaysSoWhenItIsRefused) {
    ui->saveScreen("add_contact_chooser");
    const std::string refused = SystemHelper::localize("label_addressbook_not_authorized");
    struct Case {
        const char* what;
        Status status;
        // Empty where the status already settles the matter and no question is answered.
        std::optional<bool> answer;  // the person's answer to the access question
        bool opens;
        std::string alert;
    };
    // Denied and restricted both keep the address book shut, but only denied shows the alert.
    const Case cases[] = {
        {"authorized", Status::Authorized, std::nullopt, true, "none"},
        {"denied", Status::Denied, std::nullopt, false, refused},
        {"restricted", Status::Restricted, std::nullopt, false, "none"},
        {"asked and granted", Status::NotDetermined, true, true, "none"},
        {"asked and refused", Status::NotDetermined, false, false, refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Permissions::setStatus(kit::Permissions::Kind::AddressBook, c.status);
        ASSERT_TRUE(pickWay("contact_addressbook"));
        // The question must be pending exactly once and the chooser still on top, which shows that
        // the screen waits for the answer.
        if (c.answer) {
            ASSERT_EQ(kit::Permissions::openQuestions(kit::Permissions::Kind::AddressBook), 1);
            EXPECT_EQ(top(), chooser) << "nothing before the answer";
            kit::Permissions::answer(kit::Permissions::Kind::AddressBook, *c.answer);
        }
        ui->advance(1);
        EXPECT_EQ(std::dynamic_pointer_cast<AddContactAddressBookViewController>(top()) != nullptr, c.opens);
        EXPECT_EQ(alertText(), c.alert);
        backToChooser();
    }
}

// The ways' titles and details start at one x on the drawn screen, whatever their icons' widths.
TEST_F(SelectContact, TheWaysTitlesAndDetailsStartAtOneX) {
    // Positions are converted out of each label's own coordinates so that labels in different rows
    // can be compared. A missing text has already failed the test by the time -1 is returned.
    const auto startOf = [&](const std::string& text) {
        const auto shown = ui->findByText(text);
        EXPECT_NE(shown, nullptr) << text;
        return shown ? shown->convertRectToView(shown->bounds(), nullptr).x() : -1.0;
    };
    const double search = startOf(SystemHelper::localize("search_tovik_users"));
    EXPECT_EQ(startOf(SystemHelper::localize("contact_addressbook")), search);
    EXPECT_EQ(startOf(SystemHelper::localize("scan_qrcode")), search);
    EXPECT_EQ(startOf(SystemHelper::localize("add_contact_addressbook")), search) << "the address book's detail";
}

// The tapped row's title decides what opens, ignoring case, and its position does not: the
// upper-case scan title in row 0 opens the scanner, and the address book's title opens the address
// book from row 2.
TEST_F(SelectContact, ATitleEqualToAnotherWaysTitleOpensTheFirstWayInTheOrderAddressBookScanSearch) {
    const std::string book = SystemHelper::localize("contact_addressbook");
    const std::string scan = SystemHelper::localize("scan_qrcode");
    const std::string search = SystemHelper::localize("search_tovik_users");
    // The cast to unsigned char matters for titles with non-ASCII bytes, as toupper is undefined
    // for negative values other than EOF.
    auto upper = [](std::string text) {
        for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    struct Case {
        std::vector<std::string> titles;
        int64_t row;
        const char* opens;
    };
    const Case cases[] = {
        {{upper(scan), book, scan}, 0, "scanner"},
        {{search, upper(book), book}, 2, "address book"},
        {{upper(search), search, scan}, 1, "search"},
        {{"nothing known", book, scan}, 0, "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.titles));
        chooser->setArraySelections(c.titles);
        chooser->tableSelections()->reloadData();
        ui->advance(0.5);
        ASSERT_TRUE(ui->tap(chooser->tableSelections()->cellForRowAtIndexPath({0, c.row})));
        ui->advance(1);
        // Stays "nothing" when the tap leaves the chooser on top, as the unknown title does.
        std::string opened = "nothing";
        if (std::dynamic_pointer_cast<QrCodeScannerViewController>(top())) opened = "scanner";
        if (std::dynamic_pointer_cast<AddContactAddressBookViewController>(top())) opened = "address book";
        if (std::dynamic_pointer_cast<AddContactViewController>(top())) opened = "search";
        EXPECT_EQ(opened, c.opens);
        backToChooser();
    }
}

TEST_F(SelectContact, AScannedContactsTalkAnswerOpensItsTalkScreenFromTheTab) {
    const auto scanner = openScanner();
    ASSERT_NE(scanner, nullptr);
    // The result is handed straight to the scanner's delegate, so no camera or code image is
    // needed.
    scanner->callDelegate("bob", QrCodeScannerViewControllerDelegate::kTypeUser);
    const auto profile = topAs<UserProfileViewController>();
    ASSERT_NE(profile, nullptr);
    EXPECT_FALSE(profile->isContactAddRequest());
    EXPECT_EQ(profile->contact(), user("bob"));
    profile->answer(SelectContactViewController::kProfileTalk);
    const auto talk = topAs<TalkViewController>();
    ASSERT_NE(talk, nullptr);
    // Two controllers mean the talk screen and one beneath it: chooser, scanner and profile have
    // not piled up under it.
    EXPECT_EQ(stack->viewControllers().size(), 2u) << testing::PrintToString(ui->stack(*stack));
}

TEST_F(SelectContact, ScannedStrangersOpenAsProfilesOfferingToAddThem) {
    // Nothing usable was read: the scanner goes, the chooser stays.
    auto scanner = openScanner();
    ASSERT_NE(scanner, nullptr);
    scanner->callDelegate("", QrCodeScannerViewControllerDelegate::kTypeUser);
    ASSERT_TRUE(waitFor([&] { return top() == chooser; }));

    scanner = openScanner();
    ASSERT_NE(scanner, nullptr);
    // Unlike bob, carl is not among the users set up, so his profile comes up as an add request.
    scanner->callDelegate("carl", QrCodeScannerViewControllerDelegate::kTypeUser);
    const auto profile = topAs<UserProfileViewController>();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isContactAddRequest());
    EXPECT_EQ(profile->contact()->name(), "carl");
    // Any answer but talking or added: back to the chooser.
    profile->answer(15);
    ASSERT_TRUE(waitFor([&] { return top() == chooser; }));

    scanner = openScanner();
    ASSERT_NE(scanner, nullptr);
    // The type passed with the name picks the screen: a channel profile here, a user profile
    // above.
    scanner->callDelegate("news", QrCodeScannerViewControllerDelegate::kTypeChannel);
    const auto channel = topAs<ChannelProfileViewController>();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->mode(), ChannelProfileViewController::kModeAdd);
    EXPECT_EQ(channel->aChannel()->name(), "news");
    EXPECT_TRUE(channel->fromTalkScreen);
    // Added: reported to the tab, which talks only to what its list holds.
    channel->answer(SelectContactViewController::kChannelListed);
    // This answer ends on the tab instead of the chooser, so it has to be the last scan in the
    // test.
    ASSERT_TRUE(waitFor([&] { return top() == tab; })) << testing::PrintToString(ui->stack(*stack));
}

}  // namespace
}  // namespace tovik::test
