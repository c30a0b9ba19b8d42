// Saving a channel from its profile through the test network, the invitation reply,
// deleting, reporting and the events the screen answers.
#include <functional>

#include "ui/profile/ChannelProfileFixture.h"

#include "contacts/ChannelInvitation.h"
#include "foundation/StringHelper.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertView.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/ProfileServer.h"
#include "testnet/TestNetwork.h"
#include "ui/common/SettingCells.h"
#include "ui/profile/InviteUsersToChannelViewController.h"

namespace tovik {
namespace {

// These tests act on the profile screen as a user would, or call its handlers directly, and then
// compare two ends: the records kept by the test servers and the result codes collected by opener,
// which stands for the screen that opened the profile. The helpers find cells by row kind, scroll
// them into view and type into them. Since the table may be rebuilt when details arrive, the
// helpers pass around functions that find a field rather than the field itself.
class ChannelProfileSave : public ChannelProfileFixture {
protected:
    // The channels as the login server stores them, apart from the contact list on the client
    // side. A test that needs a channel on both sides has to add it to both.
    testnet::LoginChannels& directory() { return *ui.network()->loginServers().channels(); }
    // The cell of the first row of that kind.
    template <class Cell>
    std::shared_ptr<Cell> cellOf(int kind) {
        // The index in arrayValidRows is also the row number in section 0 of the info table, so
        // the position found here can be used as the index path.
        for (size_t row = 0; row < screen->arrayValidRows.size(); ++row)
            if (screen->arrayValidRows[row]->rowType == kind)
                return std::dynamic_pointer_cast<Cell>(
                    screen->tablePublicChannelInfo->cellForRowAtIndexPath({0, static_cast<int64_t>(row)}));
        // Null also comes back when the row exists but its cell is not of the class asked for, so
        // callers test the result before using it.
        return nullptr;
    }
    // Scrolls the page so that the view is on screen.
    void reveal(const kit::ui::View& view) {
        // The bounds are converted into the scroll view's coordinates because the cell lies in a
        // table nested inside it. The offset leaves 100 points above the view and is held at 0 at
        // the top: a y of 350 scrolls to 250, a y of 60 to 0 and not to -40.
        const auto frame = view.convertRectToView(view.bounds(), screen->scrollEx.get());
        screen->scrollEx->setContentOffset({0, std::max(0.0, frame.y() - 100)});
        ui.pump();
    }
    using FieldFinder = std::function<std::shared_ptr<kit::ui::TextField>()>;
    // Taps the field found and types; the field is found again while a tap misses it,
    // as the rows may still be rebuilt from the details that came.
    void typeInto(const FieldFinder& find, const std::string& typed) {
        // Declared outside the lambda so that, after the wait, it still holds the very field whose
        // tap succeeded.
        std::shared_ptr<kit::ui::TextField> field;
        ASSERT_TRUE(test::eventually([&] {
            field = find();
            // A row that is not there yet counts as a missed try, not as a failure.
            if (!field) return false;
            reveal(*field);
            return ui.tap(field);
        })) << "no field to tap";
        // type() is given no field, so the text depends on the tap before it having hit.
        ASSERT_TRUE(ui.type(typed));
        // Editing ends here, so that the field does not keep the focus when the next one is
        // tapped.
        field->resignFirstResponder();
        ui.pump();
    }
    // The name has a table of its own, so its field is at a fixed place and not looked up by row
    // kind.
    FieldFinder nameField() {
        return [this]() -> std::shared_ptr<kit::ui::TextField> {
            const auto row = screen->tableName->cellForRowAtIndexPath({0, 0});
            const auto cell = std::dynamic_pointer_cast<EditingTableViewCell>(row);
            return cell ? cell->textField : nullptr;
        };
    }
    // The kind is captured by value, as the returned function is called after this one has
    // returned.
    FieldFinder fieldOfRow(int kind) {
        return [this, kind]() -> std::shared_ptr<kit::ui::TextField> {
            const auto cell = cellOf<EditingTableViewCell>(kind);
            return cell ? cell->textField : nullptr;
        };
    }
    // The order matters: on a new channel the entry row is missing until the switch is on, so it
    // is looked up only after the tap and the pump. The ASSERT_ macros return from this helper
    // alone, and need it to return void.
    void protectWith(const std::string& password) {
        const auto toggle = cellOf<SwitchTableViewCell>(ChannelInfoRowPasswordSwitch);
        ASSERT_TRUE(toggle);
        reveal(*toggle->uiSwitch);
        ASSERT_TRUE(ui.tap(toggle->uiSwitch));
        ui.pump();
        const auto entry = cellOf<EditingTableViewCell>(ChannelInfoRowPasswordEntry);
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->textField->secureTextEntry);
        typeInto(fieldOfRow(ChannelInfoRowPasswordEntry), password);
    }
    std::string alertMessage() const {
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
        return alert ? alert->message : std::string();
    }
    // Like typeInto's wait, this polls, but it also moves the clock by 0.1 per try so that answers
    // from the network and timers can come in.
    bool until(const std::function<bool()>& done) {
        return test::eventually([&] {
            ui.advance(0.1);
            return done();
        });
    }
};

TEST_F(ChannelProfileSave, CreatesAProtectedChannelWithItsPictureThenConnectsAndInvites) {
    signIn();
    // No channel together with mode 4 opens the screen for a new channel.
    auto create = ChannelProfileViewController::initWithChannel(nullptr, 4);
    create->slideMenuButtonHidden = true;
    show(create);
    ui.saveScreen("ChannelProfile-create-empty");
    // The blanks around the name are there on purpose: the server must know the channel as "club".
    typeInto(nameField(), "  club  ");
    protectWith("secret1");
    screen->useImage(kit::Image::filled({400, 300}, kit::Color::rgb(0.8, 0.2, 0.2)));
    ui.pump();
    ui.saveScreen("ChannelProfile-create-filled");
    ASSERT_TRUE(ui.tapBarButton(navigation, text("button_save")));

    // The invite screen is the last step of the chain that saves, uploads and connects, so once it
    // is up the checks below read the server without waiting.
    ASSERT_TRUE(until([&] {
        const auto presented = navigation->presentedViewController();
        return std::dynamic_pointer_cast<InviteUsersToChannelViewController>(presented) != nullptr;
    }));
    const auto stored = directory().find("club");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->owner, "ann");
    // The server receives the MD5 hash of the password in hex, not the password typed.
    EXPECT_EQ(stored->passhash, StringHelper::md5hex("secret1"));
    const auto items = ui.network()->profileServer().items("club", true);
    EXPECT_FALSE(items.picture.empty());
    // The picture and its thumbnail are held to separate size limits, 100000 and 10000 bytes, and
    // both are made from the one image given above.
    EXPECT_LE(items.picture.size(), 100000u);
    EXPECT_FALSE(items.thumbnail.empty());
    EXPECT_LE(items.thumbnail.size(), 10000u);
    // The chosen image is dropped once it has been saved.
    EXPECT_FALSE(screen->newProfileImage);
    EXPECT_TRUE(opener->results.empty()) << "the invite screen comes first";

    auto invite = std::dynamic_pointer_cast<InviteUsersToChannelViewController>(navigation->presentedViewController());
    ASSERT_TRUE(invite->channel());
    EXPECT_EQ(invite->channel()->name(), "club");
    // Closing the invite screen is what makes the profile report its result; until then opener has
    // heard nothing.
    invite->closeWindow();
    ui.pump();
    EXPECT_EQ(opener->results, std::vector<int>{ChannelProfileResultAdded});
}

TEST_F(ChannelProfileSave, ANameOfBlanksOrAPasswordOutsideFourTo256IsRefused) {
    signIn();
    // A null alert marks the case that must be accepted.
    struct Case {
        const char* name;
        std::string password;
        const char* alert;
    };
    // A name of three blanks trims to nothing and has its own message. For passwords the cases
    // step over both limits: 3 characters are too few, 4 are enough and 257 are too many.
    const Case cases[] = {
        {"   ", "", "error_empty_channel_name"},
        {"short", "abc", "error_short_password"},
        {"long", std::string(257, 'p'), "error_short_password"},
        {"fine", "abcd", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case, so that no name, password or switch setting is carried over
        // from the one before.
        show(ChannelProfileViewController::initWithChannel(nullptr, 4));
        typeInto(nameField(), c.name);
        // With an empty password the switch is left off, so the first case can fail by its name
        // alone.
        if (!c.password.empty()) protectWith(c.password);
        screen->channelAction();
        ui.pump();
        if (c.alert) {
            EXPECT_EQ(alertMessage(), text(c.alert));
            // Not being busy shows that the refusal came before anything was sent.
            EXPECT_FALSE(screen->busy);
            EXPECT_FALSE(directory().find(text::trim(c.name)));
            // The alert has to be closed, or it would still be the visible one in the next case.
            ASSERT_TRUE(ui.tapAlertButton(text("button_ok")));
        } else {
            // The accepted case is busy at once, and the channel turns up on the server some time
            // later.
            EXPECT_TRUE(screen->busy);
            EXPECT_TRUE(until([&] { return directory().find(c.name).has_value(); }));
        }
    }
}

TEST_F(ChannelProfileSave, EditingLeavesAnUntouchedPasswordAndSendsAChangedOne) {
    signIn();
    testnet::LoginChannel vault;
    vault.owner = "ann";
    vault.passhash = StringHelper::md5hex("oldpass");
    directory().add("vault", vault);
    auto listed = listChannel("vault", Role::Owner, true);
    // The client knows only the hash here, as for a channel whose password was not typed on this
    // device.
    listed->setPasswordOnlyHash(vault.passhash);
    show(ChannelProfileViewController::initWithChannel(listed, 1));
    // Mode 1 was asked for, but an owner's channel opens in mode 3, the edit mode.
    ASSERT_EQ(screen->mode(), 3);
    // The details asked for on opening rebuild the rows: they come first.
    ASSERT_TRUE(until([&] { return screen->channelDetailsReceived; }));
    const auto entry = cellOf<EditingTableViewCell>(ChannelInfoRowPasswordEntry);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->textField->secureTextEntry) << "the stored hash shows only as dots";
    EXPECT_EQ(entry->label->accessibilityLabel, entry->label->text);

    // Changing the location gives the save something to send while the password stays untouched.
    typeInto(fieldOfRow(ChannelInfoRowLocation), "Riga");
    screen->channelAction();
    // Saved, and the fresh details the save asks for are in.
    ASSERT_TRUE(until([&] { return !screen->busy && screen->channelDetailsReceived; }));
    // Had the screen taken the dots for a typed password and hashed them, the stored hash would
    // differ now.
    EXPECT_EQ(directory().find("vault")->passhash, StringHelper::md5hex("oldpass"));
    EXPECT_TRUE(opener->results.empty()) << "edit mode stays open";

    // Typing into the field holding the stored hash starts a new password.
    typeInto(fieldOfRow(ChannelInfoRowPasswordEntry), "newpass");
    // Only the new characters count; nothing of the stored hash may be left in front of them.
    EXPECT_EQ(screen->editedPassword, "newpass");
    screen->channelAction();
    ASSERT_TRUE(until([&] { return directory().find("vault")->passhash == StringHelper::md5hex("newpass"); }));
}

TEST_F(ChannelProfileSave, ErrorsAndToastsByMode) {
    signIn();
    listChannel("joined", Role::Member);
    // The channel is not in the contact list, so the screen really stays in preview, mode 2.
    auto preview = ChannelProfileViewController::initWithChannel(Channel::initWithName("elsewhere"), 2);
    show(preview);
    // A toast about another channel changes nothing.
    screen->powerButtonPressed = true;
    screen->onEvent(ToastEvent::initWithType(ToastEvent::TT_CHANNEL_FULL, "joined", std::string()));
    EXPECT_TRUE(screen->powerButtonPressed);
    // The name in the toast is matched without regard to case: "ELSEWHERE" is the channel
    // "elsewhere", and the pressed state is taken back.
    screen->onEvent(ToastEvent::initWithType(ToastEvent::TT_CHANNEL_FULL, "ELSEWHERE", std::string()));
    EXPECT_FALSE(screen->powerButtonPressed);
    // Adding one already listed while previewing closes without a word.
    screen->onEvent(ErrorEvent::initWithError(CLIENT_ERROR_DUPLICATE_CHANNEL));
    ui.pump();
    EXPECT_EQ(opener->results, std::vector<int>{ChannelProfileResultFinished});
    EXPECT_FALSE(ui.visibleAlert());

    show(ChannelProfileViewController::initWithChannel(nullptr, 4));
    // The same error as above, but a new channel with a taken name needs an explanation, so in
    // mode 4 it raises an alert.
    screen->onEvent(ErrorEvent::initWithError(CLIENT_ERROR_DUPLICATE_CHANNEL));
    ui.pump();
    EXPECT_EQ(alertMessage(), text("create_channel_duplicate"));
}

TEST_F(ChannelProfileSave, AnInvitationIsAcceptedOrDeclined) {
    signIn();
    testnet::LoginChannel club;
    club.owner = "bob";
    directory().add("club", club);
    directory().add("chess", club);
    // The row is the action tapped, result is what opener must hear, and listed tells whether the
    // channel ends up in the contact list.
    struct Case {
        const char* channel;
        int row;
        int result;
        bool listed;
    };
    // Row 0 accepts and row 1 declines. Each case has its own channel, so that the first, once
    // listed, cannot affect the second.
    const Case cases[] = {{"club", 0, ChannelProfileResultAdded, true},
                          {"chess", 1, ChannelProfileResultFinished, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        // opener is shared by both cases, and a result left over would end the wait below at once.
        opener->results.clear();
        auto invitation =
            ChannelInvitation::initWithChannel(c.channel, std::string("bob"), std::nullopt, std::string("ann"), 0);
        // The invitation must be among the incoming ones before the reply, or its removal at the
        // end would prove nothing.
        Tovik::getContactList()->addIncomingChannelInvite(invitation);
        auto profile = ChannelProfileViewController::initWithChannelInvitation(invitation, 1);
        profile->slideMenuButtonHidden = true;
        show(profile);
        ASSERT_EQ(screen->arrayValidActionRows.size(), 2u);
        EXPECT_EQ(screen->titleForHeaderInSection(*screen->tableActions, 0), text("replyto_channel_invitation"));
        ui.saveScreen(std::string("ChannelProfile-invitation-") + c.channel);
        screen->didSelectRowAtIndexPath(*screen->tableActions, {0, c.row});
        EXPECT_TRUE(until([&] { return !opener->results.empty(); }));
        EXPECT_EQ(opener->results, std::vector<int>{c.result});
        EXPECT_EQ(Tovik::getContactList()->getChannel(c.channel) != nullptr, c.listed);
        // Either answer uses the invitation up: it is gone after declining as well as after
        // accepting.
        for (const auto& left : Tovik::getContactList()->getIncomingChannelInvites()->getArray())
            EXPECT_NE(left->channelName(), c.channel);
    }
}

TEST_F(ChannelProfileSave, TheOwnerDeletesAfterTheQuestion) {
    signIn();
    testnet::LoginChannel doomed;
    doomed.owner = "ann";
    directory().add("doomed", doomed);
    show(ChannelProfileViewController::initWithChannel(listChannel("doomed", Role::Owner), 1));
    screen->onButtonDelete();
    ui.pump();
    EXPECT_EQ(alertMessage(), text("message_owner_delete_channel"));
    ASSERT_TRUE(ui.tapAlertButton(text("button_no")));
    // Answering no reports nothing and leaves the profile open, so the question can be put again
    // below.
    EXPECT_TRUE(opener->results.empty());
    screen->onButtonDelete();
    ui.pump();
    ASSERT_TRUE(ui.tapAlertButton(text("button_yes")));
    ui.pump();
    // The opener hears of the deletion right after the yes, without waiting for the server, whose
    // record is checked with a wait.
    EXPECT_EQ(opener->results, std::vector<int>{ChannelProfileResultDeleted});
    EXPECT_TRUE(until([&] { return !directory().find("doomed"); }));
}

TEST_F(ChannelProfileSave, AReportIsSentAndTheChannelBlocked) {
    signIn();
    listChannel("rude", Role::Member);
    auto profile = ChannelProfileViewController::initWithChannel(Channel::initWithName("rude"), 1);
    profile->slideMenuButtonHidden = true;
    show(profile);
    screen->onButtonFlag();
    ui.pump();
    auto chooser = top<SelectionViewController>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->title, text("report_channel_title"));
    EXPECT_EQ(chooser->arraySelections.size(), 3u);
    // The answer is handed to the screen directly; index 2 is the last of the three reasons.
    screen->selectionViewController(*chooser, 2);
    EXPECT_TRUE(until([&] { return !opener->results.empty(); }));
    EXPECT_EQ(opener->results, std::vector<int>{ChannelProfileResultReported});
    const auto reports = ui.network()->contentPages().pages().hits("/abusive-channel");
    // Exactly one request, so a report is not sent twice.
    ASSERT_EQ(reports.size(), 1u);
    // The index chosen must arrive as its reason: 2 turns into "spam" in the body.
    EXPECT_NE(reports[0].body.find("spam"), std::string::npos) << reports[0].body;
}

TEST_F(ChannelProfileSave, BackReportsOnceAndTalkFromTheTalkScreenPushesNothing) {
    signIn();
    listChannel("joined", Role::Member);
    show(ChannelProfileViewController::initWithChannel(Channel::initWithName("joined"), 1));
    screen->backToChannelView();
    // The second call stands for a repeated press while the screen is closing; opener must still
    // have a single result.
    screen->backToChannelView();
    EXPECT_EQ(opener->results, std::vector<int>{ChannelProfileResultBack});

    opener->results.clear();
    auto talking = ChannelProfileViewController::initWithChannel(Channel::initWithName("joined"), 1);
    // Set before show(), so the screen knows from the start that a talk screen lies beneath it.
    talking->fromTalkScreen = true;
    show(talking);
    screen->talkToChannel();
    ui.pump();
    EXPECT_EQ(opener->results, std::vector<int>{ChannelProfileResultTalk});
    // The result alone is enough here: the profile is still on top, as no second talk screen was
    // pushed over it.
    EXPECT_EQ(top<ChannelProfileViewController>(), screen);
}

}  // namespace
}  // namespace tovik
