// A user's profile screen on the test network: the right bar button by the kind of
// visit, the echo user, the button bar that hides, the QR code of the user's link,
// the about text, and what the opener is told.
#include "ui/profile/UserProfileFixture.h"

#include "config/ThemeSettings.h"
#include "contacts/UserProfile.h"
#include "hub/events/Event.h"
#include "hub/events/NotificationEvents.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/camera/QrCode.h"
#include "ui/common/Glimbar.h"
#include "ui/profile/ReputationViewController.h"

namespace tovik {
namespace {

using UserProfileScreen = UserProfileFixture;

// The right bar button: "talk", "add" or "".
std::string rightButton(UserProfileViewController& screen) {
    // An empty list is answered first, because front() on it would be undefined.
    const auto& items = screen.navigationItem()->rightBarButtonItems();
    if (items.empty()) return "";
    // The first item alone decides, and whatever is not identified as "button_add" counts as
    // "talk".
    return items.front()->accessibilityIdentifier == "button_add" ? "add" : "talk";
}

std::shared_ptr<User> listed(const std::string& name, bool authorized) {
    auto user = User::initWithName(name, std::string(name));
    user->setAuthorized(authorized);
    Tovik::getContactList()->add(user);
    return Tovik::getContactList()->getUser(name);
}

TEST_F(UserProfileScreen, TheRightButtonFollowsTheKindOfVisit) {
    // bob and carl differ in nothing but the authorization. dora and erin stay out of the list,
    // which the cases expecting "add" for dora rely on.
    listed("bob", true);
    listed("carl", false);
    struct Case {
        const char* name;
        // The screen is made by a function, not stored in the table, so that it is built only
        // after its case's read-only flag is set.
        std::function<std::shared_ptr<UserProfileViewController>()> open;
        bool readOnly;
        const char* button;
    };
    const Case cases[] = {
        {"a contact",
         [] { return UserProfileViewController::initWithContact(Tovik::getContactList()->getUser("bob")); }, false,
         "talk"},
        {"a contact not yet authorized",
         [] { return UserProfileViewController::initWithContact(Tovik::getContactList()->getUser("carl")); }, false,
         ""},
        {"a found user", [] { return UserProfileViewController::initWithAddContact(User::initWithName("dora")); },
         false, "add"},
        {"a member who is a contact", [&] {
             // The member is a new object that shares just the name with the contact, so the
             // screen has to find bob in the contact list by name.
             return UserProfileViewController::initWithChannelUser(ChannelUser::initWithName("bob", 0), news);
         }, false, "talk"},
        {"a member who is no contact", [&] {
             return UserProfileViewController::initWithChannelUser(ChannelUser::initWithName("dora", 0), news);
         }, false, "add"},
        {"a member on a read-only channel", [&] {
             return UserProfileViewController::initWithChannelUser(ChannelUser::initWithName("dora", 0), news);
         }, true, ""},
        {"a contact request", [] {
             return UserProfileViewController::initWithContactRequest(
                 ContactRequestNotificationEvent::initWithName("erin", 0));
         }, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is set for each case, also to false, so the read-only case does not carry over
        // into the contact request after it.
        news->setReadOnly(c.readOnly);
        navigation->popToRootViewControllerAnimated(false);
        show(c.open());
        EXPECT_EQ(rightButton(*screen), c.button);
    }
    // The add button adds the found user, not authorized, and says so once.
    navigation->popToRootViewControllerAnimated(false);
    // The screens opened by the cases share this opener, so its results are emptied before the add
    // is counted.
    opener->results.clear();
    show(UserProfileViewController::initWithAddContact(User::initWithName("dora")));
    screen->navigationItem()->rightBarButtonItems().front()->press();
    // The second press must find the button still there and add no second result: the list below
    // holds exactly one.
    screen->navigationItem()->rightBarButtonItems().front()->press();
    EXPECT_EQ(opener->results, std::vector<int>{UserProfileResultAdded});
    // The contact may arrive later than the result, so the list is asked again and again, with the
    // screen pumped in between.
    EXPECT_TRUE(test::eventually([&] {
        ui.pump();
        return Tovik::getContactList()->getUser("dora") != nullptr;
    }));
}

TEST_F(UserProfileScreen, TheEchoUserHasItsOwnPictureAndTextAndNoReportOrVolume) {
    // echo is listed and authorized just as bob is in the other tests; its name is all that sets
    // it apart.
    show(UserProfileViewController::initWithContact(listed("echo", true)));
    EXPECT_EQ(screen->imageProfile->image, ThemeSettings::imageNamed("TovikIconRetina.png"));
    EXPECT_EQ(screen->textAbout->text, L("label_echo_description"));
    EXPECT_TRUE(screen->buttonFlag->hidden);
    for (const auto& row : screen->arrayValidRows) EXPECT_NE(row->rowType, UserProfileRowVolume);
    ui.saveScreen("user-profile-echo");
}

TEST_F(UserProfileScreen, AContactsProfileWithItsBarAboutTextAndQrCode) {
    auto bob = listed("bob", true);
    auto profile = UserProfile::initWithContactName("bob");
    profile->setUserFullName("Bob Builder");
    profile->setLocation("Vienna");
    profile->setWebsite("http://bob.example");
    std::string about;
    // Twelve times a sentence of 48 characters makes 576, enough for the text to pass the
    // collapsed height.
    for (int i = 0; i < 12; ++i) about += "Builds things that talk and things that listen. ";
    profile->setAbout(about);
    bob->setProfile(profile);
    show(UserProfileViewController::initWithContact(bob));
    // The profile's full name is "Bob Builder", but the title keeps to the contact's name.
    EXPECT_EQ(screen->navigationItem()->title, "bob") << "the name the contact is listed under";
    EXPECT_TRUE(screen->viewMenuHideTimer);
    EXPECT_FALSE(screen->buttonFlag->hidden);
    EXPECT_FALSE(screen->buttonReputation->hidden);
    EXPECT_TRUE(screen->buttonSms->hidden) << "no phone number known";
    // The buttons are compared with the screen's own table of positions, so a change of layout
    // passes as long as reputation keeps the first place, and report and QR code the fifth and
    // sixth.
    EXPECT_EQ(screen->buttonReputation->frame(), screen->arrayPositions[0]);
    EXPECT_EQ(screen->buttonFlag->frame(), screen->arrayPositions[4]);
    EXPECT_EQ(screen->buttonQrCode->frame(), screen->arrayPositions[5]);
    // A long about text is collapsed and expands on a tap.
    EXPECT_FALSE(screen->buttonExpand->hidden);
    EXPECT_EQ(screen->textAbout->frame().height(), UserProfileViewController::kCollapsedAboutHeight);
    ui.saveScreen("user-profile");
    screen->expandAbout();
    EXPECT_GT(screen->textAbout->frame().height(), UserProfileViewController::kCollapsedAboutHeight);
    // The table must start where the text ends, or the expanded text would run over the rows.
    EXPECT_EQ(screen->tablePublicInfo->frame().y(),
              screen->textAbout->frame().y() + screen->textAbout->frame().height());
    screen->expandAbout();

    // The bar hides five seconds after the screen came, and a tap on the picture brings it back.
    EXPECT_FALSE(screen->viewMenu->hidden);
    // The first step passes the five seconds of the timer, the second leaves time for the bar to
    // go before it is checked.
    ui.advance(5.5);
    ui.advance(0.5);
    EXPECT_TRUE(screen->viewMenu->hidden);
    ASSERT_TRUE(ui.tap(screen->buttonProfile));
    ui.advance(0.2);
    EXPECT_FALSE(screen->viewMenu->hidden);
    // The tap has to start the five seconds anew, or the bar would stay from here on.
    ui.advance(5.5);
    ui.advance(0.5);
    EXPECT_TRUE(screen->viewMenu->hidden);
    // Never while the screen reader runs.
    kit::ScreenReader::setRunning(true);
    screen->onButtonProfile();
    ui.advance(0.2);
    EXPECT_TRUE(screen->viewMenu->hidden) << "a hidden bar stays as it is";
    kit::ScreenReader::setRunning(false);
    // The bar is brought back with the reader off, so its time is already running when the reader
    // starts. The 6 seconds that follow outlast the five, and still the bar must stay.
    screen->onButtonProfile();
    ui.advance(0.2);
    kit::ScreenReader::setRunning(true);
    ui.advance(6);
    EXPECT_FALSE(screen->viewMenu->hidden);
    // The reader's state is set on the class, not on this screen, so it would outlive the test if
    // left on.
    kit::ScreenReader::setRunning(false);

    // The QR code carries the user's link.
    screen->onButtonQrCode();
    ASSERT_TRUE(screen->imageProfile->image);
    // The code is read from the picture itself, which proves that it can be scanned, not merely
    // that an image was set.
    const auto decoded = kit::QrCode::decode(*screen->imageProfile->image);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded.front(), screen->qrCodeText());
    // The line above shows that picture and text agree; this one shows that the text really names
    // bob.
    EXPECT_NE(decoded.front().find("/users/s?name=bob"), std::string::npos) << decoded.front();
    ui.saveScreen("user-profile-qrcode");
    screen->onButtonQrCode();
    EXPECT_TRUE(screen->showingPicture);

    // The reputation button opens the user's figures, with the channel when there is one.
    screen->onButtonReputation();
    ui.pump();
    const auto reputation = std::dynamic_pointer_cast<ReputationViewController>(navigation->topViewController());
    ASSERT_TRUE(reputation);
    EXPECT_EQ(reputation->user(), "bob");
    // The profile was opened from a contact, not from a channel's member, so there is no channel
    // to pass on.
    EXPECT_FALSE(reputation->channel());
}

TEST_F(UserProfileScreen, BackAndResultsReachTheOpenerOnce) {
    auto bob = listed("bob", true);
    struct Case {
        const char* name;
        // The flag decides who acts on Back: with it the opener gets a result and the screen
        // stays, without it the screen pops and the opener hears nothing.
        bool backToDelegate;
        std::function<void(UserProfileViewController&)> act;
        std::vector<int> results;
        bool popped;
    };
    const Case cases[] = {
        {"back to the opener", true, [](UserProfileViewController& s) { s.onBackPressed(); }, {UserProfileResultBack},
         false},
        {"back alone pops", false, [](UserProfileViewController& s) { s.onBackPressed(); }, {}, true},
        {"talk to the opener", true, [](UserProfileViewController& s) { s.talkToUser(); }, {UserProfileResultTalk},
         false},
        {"a report sent", false,
         [](UserProfileViewController&) { Tovik::getClient()->sendEvent(Event::initWithType(EVENT_USER_REPORTED)); },
         {UserProfileResultDone}, false},
        {"the user's info updated", false,
         [](UserProfileViewController&) { Tovik::getClient()->sendEvent(Event::initWithType(EVENT_USERINFO_UPDATED)); },
         {UserProfileResultDone}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        opener->results.clear();
        auto profile = UserProfileViewController::initWithContact(bob);
        // The flag is set before the screen is shown and acted on.
        profile->backToDelegate = c.backToDelegate;
        profile->slideMenuButtonHidden = true;
        show(profile);
        c.act(*screen);
        ui.advance(0.5);
        // The act is repeated and Back pressed after it, so anything reported twice would lengthen
        // the list. After a report is sent, for example, two events and a Back must leave one Done
        // and the screen still on top, though Back alone would pop it.
        c.act(*screen);
        screen->onBackPressed();
        ui.advance(0.5);
        EXPECT_EQ(opener->results, c.results);
        // The fixture still holds the screen after a pop, so it can be called above and compared
        // here with what is on top.
        EXPECT_EQ(navigation->topViewController() != screen, c.popped);
    }
    // The notice comes from the report case and must still be the visible one after the case that
    // follows it.
    EXPECT_EQ(Glimbar::sharedInstance().visibleText(), L("report_user_sent"));
}

}  // namespace
}  // namespace tovik
