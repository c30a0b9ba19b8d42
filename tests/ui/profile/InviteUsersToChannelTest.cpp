// The screen that invites people to a channel, signed in on the test network: the
// contacts invited through the service or by a stored invitation, the address
// book's people found among the service's users asked as contacts, the others
// mailed and texted a link with the network's code, the channel password asked
// for when the stored hash does not match, and the failures of composers and of
// the code request.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Constants.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/addressbook/FakeAddressBook.h"
#include "kit/device/Device.h"
#include "kit/graphics/TextLayout.h"
#include "kit/permissions/Permissions.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/Outbox.h"
#include "kit/ui/SectionIndexView.h"
#include "kit/ui/TableViewCell.h"
#include "ptt/AddressbookHelper.h"
#include "support/Eventually.h"
#include "testnet/ClientPresence.h"
#include "testnet/ContactPeer.h"
#include "testnet/LoginServer.h"
#include "testnet/ServicePages.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "testnet/VoicePeer.h"
#include "testnet/WebServer.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/profile/InviteUsersToChannelViewController.h"

namespace tovik::test {
namespace {

using json = nlohmann::json;
using kit::ui::MailComposeResult;
using kit::ui::MailComposeViewController;
using kit::ui::MessageComposeResult;
using kit::ui::MessageComposeViewController;

std::string text(const std::string& key) { return SystemHelper::localize(key); }

// The opener: counts the closes and takes the screen away, as the channel users
// screen does.
class Opener : public InviteUsersToChannelViewControllerDelegate {
public:
    void inviteUsersToChannelViewController(InviteUsersToChannelViewController& screen) override {
        ++closed;
        screen.dismissViewControllerAnimated(true);
    }
    int closed = 0;
};

// ann signed in with bob (online, a peer of the network reached through the
// supernode), carl (offline), dora (not yet authorized) and the echo user; her
// address book holds a user of the service (erin) and people to mail and text.
class InviteUsersToChannel : public ::testing::Test {
protected:
    static UiHarness::Setup withNetwork() {
        UiHarness::Setup setup;
        setup.network = true;
        return setup;
    }

    void SetUp() override {
        auto book = std::make_shared<kit::FakeAddressBook>();
        book->addSource({
            {"Erin", "Moss", {"erin@x.org"}, {}},
            {"Gus", "Hill", {"gus@x.org"}, {}},
            {"Dan", "Ray", {"dan@x.org"}, {{std::nullopt, "+1 (555) 010-0199"}}},
            {"Eve", "Fox", {}, {{std::nullopt, "12-345"}}},
        });
        kit::AddressBook::setReader(book);
        kit::Permissions::setStatus(kit::Permissions::Kind::AddressBook, kit::Permissions::Status::Authorized);
        testnet::LoginAccount erin;
        erin.email = "erin@x.org";
        ui.network()->loginServers().accounts()->add("erin", erin);

        bobsSide = ui.network()->voicePeer("bob");
        ASSERT_NE(bobsSide, nullptr);
        ui.network()->presence().addPeer("bob", bobsSide->location(20));
        ui.network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({bobsSide}));
        bobsSide->setPipe(&ui.network()->supernode());
        TovikConfig::get()->setTcpOnlyWiFi(false);
        TovikConfig::get()->setTcpOnlyMobile(false);
        ASSERT_TRUE(ui.signIn("ann", "pw", R"({"clts":5,"contact_list":[
            {"name":"carl"},{"name":"bob"},{"name":"dora","awaiting_auth":true},{"name":"echo"}]})"));
        ASSERT_TRUE(until([&] {
            const auto bob = user("bob");
            return bob && bob->locations() && !bob->locations()->empty();
        })) << "bob's presence with his location";
        user("bob")->setStatus(ContactStatusOnline);
        user("carl")->setStatus(ContactStatusOffline);
        club = Channel::initWithName("club");
        Tovik::getContactList()->add(club);
    }

    static std::shared_ptr<User> user(const std::string& name) { return Tovik::getContactList()->getUser(name); }

    bool until(const std::function<bool()>& done) {
        return eventually(
            [&] {
                ui.advance(0.05);
                return done();
            },
            20.0);
    }

    // The screen presented over a root, once the address book and, when it finds
    // someone, its lookup are in.
    void open(const std::shared_ptr<Channel>& channel, bool bookFindsUsers = true) {
        root = std::make_shared<EmptyViewController>();
        stack = SafeNavigationController::initWithRootViewController(root);
        ui.setRootViewController(stack);
        ui.pump();
        screen = InviteUsersToChannelViewController::initWithChannel(channel);
        screen->setDelegate(opener);
        stack->presentViewController(screen, false);
        ASSERT_TRUE(until([&] { return !screen->busy() && (!bookFindsUsers || !screen->tovikUsers().empty()); }));
        ui.advance(0.5);
    }
    // A person's tap on the segment's half of the control.
    void tapSegment(int index) {
        const auto& control = screen->segmentInviteType();
        const auto rect = control->convertRectToView(control->bounds(), nullptr);
        ui.tapAt({rect.x() + rect.width() * (index == 0 ? 0.25 : 0.75), rect.y() + rect.height() / 2});
        ui.advance(0.5);
    }
    void segment(int index) {
        screen->segmentInviteType()->setSelectedSegmentIndex(index);
        screen->segmentInviteType()->sendActionsForControlEvents(kit::ui::ControlEvent::ValueChanged);
        ui.pump();
    }
    std::vector<std::string> titles(int64_t section = 0) {
        std::vector<std::string> found;
        auto& table = *screen->tableContacts();
        for (int64_t row = 0; row < screen->numberOfRowsInSection(table, section); ++row)
            found.push_back(screen->cellForRowAtIndexPath(table, {section, row})->textLabel->text);
        return found;
    }
    // A tap on the row of that title in the segment shown.
    void pick(const std::string& title) {
        auto& table = *screen->tableContacts();
        for (int64_t section = 0; section < screen->numberOfSectionsInTableView(table); ++section) {
            for (int64_t row = 0; row < screen->numberOfRowsInSection(table, section); ++row) {
                if (screen->cellForRowAtIndexPath(table, {section, row})->textLabel->text != title) continue;
                table.scrollToRowAtIndexPath({section, row}, kit::ui::ScrollPosition::Middle, false);
                ui.pump();
                ASSERT_TRUE(ui.tap(table.cellForRowAtIndexPath({section, row}))) << title;
                return;
            }
        }
        FAIL() << "no row " << title;
    }
    void invite() {
        screen->inviteButton()->press();
        ui.pump();
    }
    // The channel invitations bob's side received (each may come more than once:
    // straight and through the supernode's pipe), of one channel or all.
    std::vector<json> invitationsToBob(const std::string& channel = "") const {
        std::vector<json> found;
        for (const auto& request : bobsSide->requests())
            if (request.body && request.body->value("command", "") == "channel_invite" &&
                (channel.empty() || request.body->value("name", "") == channel))
                found.push_back(*request.body);
        return found;
    }
    // What the invitation endpoint was asked, in order.
    std::vector<json> codeRequests() const {
        std::vector<json> found;
        for (const auto& hit : ui.network()->contentPages().pages().hits("/"))
            if (hit.method == "POST" && hit.path == "/") found.push_back(json::parse(hit.body, nullptr, false));
        return found;
    }
    template <class Composer>
    std::shared_ptr<Composer> composer() const {
        return std::dynamic_pointer_cast<Composer>(screen->presentedViewController());
    }
    std::string alertMessage() const {
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
        return alert ? alert->message : std::string();
    }
    static std::shared_ptr<ChannelInvitation> stored(const std::string& name) {
        return Tovik::getContactList()->getOutgoingChannelInvite(name);
    }

    UiHarness ui{withNetwork()};
    std::shared_ptr<testnet::VoicePeer> bobsSide;
    std::shared_ptr<Channel> club;
    std::shared_ptr<EmptyViewController> root;
    std::shared_ptr<SafeNavigationController> stack;
    std::shared_ptr<InviteUsersToChannelViewController> screen;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

TEST_F(InviteUsersToChannel, TheContactsAreTheAuthorizedUsersByNameAndTheBookListsTheFoundUsersFirst) {
    open(club);
    EXPECT_EQ(screen->navTitle()->title, "club");
    EXPECT_EQ(ui.visibleScreen(), InviteUsersToChannelViewController::kVisibleScreenCode);
    EXPECT_EQ(titles(), (std::vector<std::string>{"bob", "carl"}));
    EXPECT_FALSE(screen->inviteButton()->enabled);
    EXPECT_EQ(screen->tableContacts()->tableHeaderView, nullptr);
    ui.saveScreen("invite_to_channel_contacts");
    // Nothing picked: the invitation does nothing.
    invite();
    EXPECT_TRUE(codeRequests().empty());
    EXPECT_EQ(opener->closed, 0);

    segment(1);
    EXPECT_TRUE(screen->addressBookSelected());
    const auto sections = screen->sectionTitles();
    ASSERT_GE(sections.size(), 2u);
    EXPECT_EQ(sections.front(), AddressbookHelper::kFoundUsersSection);
    EXPECT_EQ(screen->tableContacts()->sectionIndexTitles(), sections);
    auto& table = *screen->tableContacts();
    ASSERT_EQ(screen->numberOfRowsInSection(table, 0), 1);
    const auto found = screen->cellForRowAtIndexPath(table, {0, 0});
    EXPECT_EQ(found->textLabel->text, "Erin Moss");
    EXPECT_EQ(found->detailTextLabel->text, "erin");
    pick("Eve Fox");
    EXPECT_TRUE(screen->inviteButton()->enabled);
    ui.saveScreen("invite_to_channel_address_book");
    pick("Eve Fox");
    EXPECT_FALSE(screen->inviteButton()->enabled);
}

// What a person reads: each contact's name, alone on its row, level with the circle
// that picks it, and the address book's index titles whole, also the found users'
// one of an empty book.
TEST_F(InviteUsersToChannel, NamesSitLevelWithTheirCirclesAndTheIndexTitlesReadWhole) {
    const auto middleY = [](const std::shared_ptr<kit::ui::View>& view) {
        const auto rect = view->convertRectToView(view->bounds(), nullptr);
        return rect.y() + rect.height() / 2;
    };
    const auto expectWholeIndexTitles = [&] {
        const auto& index = screen->tableContacts()->sectionIndexView();
        ASSERT_NE(index, nullptr);
        for (const auto& title : index->titles)
            EXPECT_LE(kit::TextLayout::measure(title, kit::ui::SectionIndexView::titleFont(), 0,
                                               kit::TextLayout::Lines::Single)
                          .width,
                      index->frameOfTitle(0).width())
                << title;
    };

    open(club);
    const auto& table = *screen->tableContacts();
    ASSERT_EQ(table.indexPathsForVisibleRows().size(), 2u);
    for (const auto& path : table.indexPathsForVisibleRows()) {
        const auto cell = table.cellForRowAtIndexPath(path);
        ASSERT_NE(cell, nullptr);
        EXPECT_NEAR(middleY(cell->textLabel), middleY(cell->imageView), 1.0) << cell->textLabel->text;
    }
    ui.saveScreen("invite_to_channel_names_level");
    tapSegment(1);
    ASSERT_TRUE(screen->addressBookSelected());
    expectWholeIndexTitles();

    screen->buttonCancel();
    ui.pump();
    auto book = std::make_shared<kit::FakeAddressBook>();
    book->addSource({});
    kit::AddressBook::setReader(book);
    open(club, false);
    tapSegment(1);
    ASSERT_TRUE(screen->addressBookSelected());
    expectWholeIndexTitles();
    ui.saveScreen("invite_to_channel_empty_book");
}

TEST_F(InviteUsersToChannel, AnOnlineContactIsInvitedAtOnceAndAnOfflineOneGetsAStoredInvitation) {
    open(club);
    pick("bob");
    pick("carl");
    invite();
    ASSERT_TRUE(until([&] { return !invitationsToBob().empty(); }));
    EXPECT_EQ(invitationsToBob().front(), json({{"command", "channel_invite"}, {"name", "club"}}));
    const auto later = stored("carl");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->channelName(), "club");
    EXPECT_EQ(later->invitedBy(), "ann");
    EXPECT_EQ(stored("bob"), nullptr);
    EXPECT_EQ(opener->closed, 1);
    EXPECT_TRUE(codeRequests().empty()) << "no message, no code";
}

TEST_F(InviteUsersToChannel, AProtectedChannelAsksForItsPasswordUnlessTheStoredHashMatches) {
    const std::string onlyHash = StringHelper::md5hex("secret");
    const std::string bound = StringHelper::md5hex(onlyHash + "ANN");
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        bool prompts;
    };
    const Case cases[] = {
        {"matching", onlyHash, false},
        {"missing", std::nullopt, true},
        {"not matching", StringHelper::md5hex("other"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto vault = Channel::initWithName(std::string("vault-") + (c.prompts ? "p" : "n") + std::to_string(&c - cases));
        vault->setPasswordProtected(true);
        vault->setPasswordHash(bound);
        vault->setPasswordOnlyHash(c.stored);
        Tovik::getContactList()->add(vault);
        const std::string name = *vault->name();
        open(vault);
        pick("bob");
        invite();
        EXPECT_EQ(ui.visibleAlert() != nullptr, c.prompts);
        if (c.prompts) {
            // An empty entry asks again half a second later.
            ASSERT_TRUE(ui.tapAlertButton(text("button_ok")));
            EXPECT_EQ(ui.visibleAlert(), nullptr);
            ui.advance(InviteUsersToChannelViewController::kPromptAgainSeconds);
            ASSERT_NE(ui.visibleAlert(), nullptr);
            ASSERT_TRUE(ui.type("wrong"));
            ASSERT_TRUE(ui.tapAlertButton(text("button_ok")));
            EXPECT_EQ(alertMessage(), text("status_invalid_password"));
            ASSERT_TRUE(ui.tapAlertButton(text("button_dismiss")));
            ui.advance(1);
            EXPECT_TRUE(invitationsToBob(name).empty()) << "nothing sent";
            EXPECT_EQ(opener->closed, 0);
            invite();
            ASSERT_TRUE(ui.type("secret"));
            ui.saveScreen("invite_to_channel_password");
            ASSERT_TRUE(ui.tapAlertButton(text("button_ok")));
            EXPECT_EQ(vault->passwordOnlyHash(), onlyHash);
            EXPECT_TRUE(invitationsToBob(name).empty()) << "half a second later";
            ui.advance(InviteUsersToChannelViewController::kInviteAfterPasswordSeconds);
        }
        ASSERT_TRUE(until([&] { return !invitationsToBob(name).empty(); }));
        EXPECT_EQ(invitationsToBob(name).back().value("ph", ""), onlyHash);
        EXPECT_EQ(opener->closed, 1);
        opener->closed = 0;
    }
}

TEST_F(InviteUsersToChannel, AFoundUserIsAskedAsAContactWithAStoredInvitationAndNoMessage) {
    open(club);
    segment(1);
    pick("Erin Moss");
    invite();
    ASSERT_TRUE(until([&] { return user("erin") != nullptr; }));
    const auto later = stored("erin");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->channelName(), "club");
    EXPECT_EQ(opener->closed, 1);
    EXPECT_TRUE(codeRequests().empty());
}

TEST_F(InviteUsersToChannel, TheMailGoesFirstThenTheTextMessageWithTheNumbersDigitsSentForTheCode) {
    open(club);
    segment(1);
    for (const char* person : {"Gus Hill", "Dan Ray", "Eve Fox"}) pick(person);
    invite();
    ASSERT_TRUE(until([&] { return composer<MailComposeViewController>() != nullptr; }));
    const auto mail = composer<MailComposeViewController>();
    EXPECT_EQ(mail->toRecipients(), std::vector<std::string>{"gus@x.org"}) << "Dan has a number: a text only";
    EXPECT_NE(mail->messageBody().find(Constants::generateInviteUrl() + "/invite-1"), std::string::npos);
    EXPECT_NE(mail->messageBody().find("club"), std::string::npos);
    EXPECT_NE(mail->subject().find("ann"), std::string::npos) << mail->subject();
    ASSERT_EQ(codeRequests().size(), 1u);
    EXPECT_EQ(codeRequests()[0]["to"], json::array({"gus@x.org"}));
    EXPECT_EQ(codeRequests()[0]["channels"], json::array({json{{"name", "club"}}}));
    ui.saveScreen("invite_to_channel_mail");
    ASSERT_TRUE(ui.finishMail(MailComposeResult::Sent));

    ui.advance(InviteUsersToChannelViewController::kTextAfterMailSeconds - 0.2);
    EXPECT_EQ(screen->presentedViewController(), nullptr) << "two seconds after the mail";
    ui.advance(0.3);
    ASSERT_TRUE(until([&] { return composer<MessageComposeViewController>() != nullptr; }));
    const auto sms = composer<MessageComposeViewController>();
    // In the book's order (by last name), as entered.
    EXPECT_EQ(sms->recipients(), (std::vector<std::string>{"12-345", "+1 (555) 010-0199"}));
    EXPECT_EQ(sms->subject(), "");
    EXPECT_NE(sms->body().find("/invite-2"), std::string::npos) << sms->body();
    ASSERT_EQ(codeRequests().size(), 2u);
    EXPECT_EQ(codeRequests()[1]["to"], json::array({"12-345", "15550100199"}));
    ASSERT_TRUE(ui.finishMessage(MessageComposeResult::Sent));
    EXPECT_EQ(opener->closed, 0);
    ui.advance(InviteUsersToChannelViewController::kCloseAfterTextSeconds + 0.01);
    EXPECT_EQ(opener->closed, 1);
}

TEST_F(InviteUsersToChannel, ACancelledOrFailedComposerKeepsTheScreenAndNoTextMessageFollows) {
    struct Case {
        const char* what;
        bool refuse;  // the outbox cannot take the mail: it fails
        MailComposeResult tapped;
    };
    const Case cases[] = {
        {"cancelled", false, MailComposeResult::Cancelled},
        {"failed", true, MailComposeResult::Sent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(kit::ui::Outbox::folder());
        if (c.refuse) std::ofstream(kit::ui::Outbox::folder()) << "x";
        open(club);
        segment(1);
        pick("Gus Hill");
        pick("Eve Fox");
        invite();
        ASSERT_TRUE(until([&] { return composer<MailComposeViewController>() != nullptr; }));
        ASSERT_TRUE(ui.finishMail(c.tapped));
        ui.advance(5);
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        EXPECT_EQ(opener->closed, 0);
        EXPECT_FALSE(screen->busy());
        EXPECT_EQ(codeRequests().size(), 1u + (&c - cases)) << "no code for a text message";
        std::filesystem::remove_all(kit::ui::Outbox::folder());
    }
}

TEST_F(InviteUsersToChannel, AFailedCodeRequestOpensNoComposerAndClosesOnceTheUserIsTold) {
    ui.network()->contentPages().pages().setInvitationCodes(false);
    open(club);
    pick("bob");
    segment(1);
    pick("Gus Hill");
    invite();
    ASSERT_TRUE(until([&] { return ui.visibleAlert() != nullptr; }));
    EXPECT_EQ(alertMessage(), text("service_busy"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_FALSE(ui.isBusy());
    ASSERT_TRUE(until([&] { return !invitationsToBob().empty(); })) << "the contact was invited all the same";
    ui.saveScreen("invite_to_channel_code_failed");
    EXPECT_EQ(opener->closed, 0);
    ASSERT_TRUE(ui.tapAlertButton(text("button_dismiss")));
    ui.pump();
    EXPECT_EQ(opener->closed, 1);
}

TEST_F(InviteUsersToChannel, WithoutInvitableContactsTheHeaderSaysSoAndForbiddenEditingHidesTheSegments) {
    for (const char* name : {"bob", "carl"}) Tovik::getContactList()->remove(user(name));
    TovikConfig::get()->setAllowAddDeleteContacts(false);
    open(club);
    EXPECT_TRUE(titles().empty());
    EXPECT_NE(screen->tableContacts()->tableHeaderView, nullptr);
    EXPECT_EQ(screen->labelTableHeader()->text, text("tovik_users_empty_to_invite"));
    EXPECT_TRUE(screen->segmentView()->hidden);
    ui.saveScreen("invite_to_channel_no_contacts");
}

}  // namespace
}  // namespace tovik::test
