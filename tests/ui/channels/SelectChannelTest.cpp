/*
 * Tests the screen that offers the ways to add a channel: search, trending, scanning a QR code and
 * creating one. A test usually taps a row by its localized title, answers the screen that opens,
 * and then checks what the chooser passed on to the opener and how the opened screen was popped.
 * The chooser itself stays on the stack after a report, because popping it is left to the opener.
 * The edition, trending type, cameras and language are shared settings, so a test that changes
 * them calls show() afterwards to get a chooser built from the new values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "kit/camera/CaptureDevice.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TransitionLog.h"
#include "support/Eventually.h"
#include "ui/channels/AddChannelViewController.h"
#include "ui/channels/QrCodeScannerViewController.h"
#include "ui/channels/SelectChannelViewController.h"
#include "ui/channels/TrendingViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {
namespace {

// Looks the key up at each call, so expected texts follow the language table in use and don't
// depend on its wording.
std::string text(const std::string& key) { return SystemHelper::localize(key); }

// The fixture's constructor passes this to the harness, since the network is chosen when the
// harness is built.
test::UiHarness::Setup onTestnet() {
    test::UiHarness::Setup setup;
    setup.network = true;
    return setup;
}

// What the chooser reported, one "name user|channel" a report.
class Opener : public SelectChannelViewDelegate {
public:
    void selectChannelViewController(SelectChannelViewController&, const std::string& name, bool isUser) override {
        reports.push_back(name + (isUser ? " user" : " channel"));
    }
    std::vector<std::string> reports;
};

// The chooser pushed over a first screen, ann signed in on the test network with
// the channel "news" and the contact "bob" in her list.
class SelectChannel : public testing::Test {
protected:
    SelectChannel() : ui(onTestnet()) {}
    void SetUp() override {
        ASSERT_TRUE(ui.signIn("ann", "pw"));
        // The server's list replaces the held one: it must have come first.
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return Tovik::getContactList()->getTimeStamp() == 1;
        }));
        // "news" and "bob" are the listed names; tests use others, such as "faraway" and "carol",
        // for what ann does not have.
        auto channel = std::make_shared<Channel>();
        channel->setName("news");
        Tovik::getContactList()->add(channel);
        Tovik::getContactList()->add(User::initWithName("bob"));
        // Trending type 0 together with the default cameras gives the full set of four rows. Both
        // are shared settings that tests change, so they are set before the first chooser is
        // built.
        TovikConfig::get()->setTrendingType(0);
        kit::CaptureDevice::resetCameras();
        navigation = SafeNavigationController::initWithRootViewController(std::make_shared<EmptyViewController>());
        ui.setRootViewController(navigation);
        show();
    }
    // A new chooser each time: the rows follow the settings as they are.
    void show() {
        // Clears whatever an earlier chooser left open, so the stack is the root plus one chooser.
        // This pop is recorded too, which is why lastPopAnimated() has to be asked after the
        // answer under test.
        navigation->popToRootViewControllerAnimated(false);
        chooser = std::make_shared<SelectChannelViewController>();
        chooser->delegate = opener;
        chooser->title = text("button_add_channel");
        navigation->pushViewController(chooser, false);
        ui.pump();
    }
    // Gives null when the screen on top is of another class, so a result that is not null also
    // proves which screen opened.
    template <class Screen>
    std::shared_ptr<Screen> top() {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    // Takes the key of a title and not the title itself. The row is found by its visible text, so
    // the chooser must be on top. A failed ASSERT ends this helper but not the test.
    void tapWay(const std::string& titleKey) {
        ASSERT_TRUE(ui.tapText(text(titleKey)));
        ui.pump();
    }
    // Stands in for the camera by calling the scanner's report directly, with type 1 for a channel
    // and 0 for a user. Returns whatever is on top afterwards: the profile that opened, or the
    // chooser itself when the scan led nowhere. Null means the scanner never opened.
    std::shared_ptr<kit::ui::ViewController> scan(const std::string& name, int type) {
        tapWay("scan_qrcode");
        auto scanner = top<QrCodeScannerViewController>();
        if (!scanner) return nullptr;
        scanner->callDelegate(name, type);
        ui.pump();
        return navigation->topViewController();
    }
    bool lastPopAnimated() {
        for (auto it = kit::ui::TransitionLog::records().rbegin(); it != kit::ui::TransitionLog::records().rend();
             ++it)
            if (it->kind == kit::ui::TransitionRecord::Kind::Pop) return it->animated;
        // Having no pop at all counts as a failure here; the false returned next could otherwise
        // pass for an unanimated pop.
        ADD_FAILURE() << "no pop";
        return false;
    }

    test::UiHarness ui;
    std::shared_ptr<SafeNavigationController> navigation;
    std::shared_ptr<SelectChannelViewController> chooser;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

TEST_F(SelectChannel, TheRowsFollowTheEditionTheTrendingTypeAndTheCamera) {
    EXPECT_EQ(chooser->title, text("button_add_channel"));
    EXPECT_EQ(ui.visibleScreen(), SelectChannelViewController::kScreenCode);
    const auto search = text("channel_search"), trending = text("channel_trending"), scan = text("scan_qrcode"),
               create = text("channel_create");
    struct Case {
        bool enterprise;
        int trendingType;
        bool camera;
        std::vector<std::string> rows;
    };
    // Search and create are in every case. Trending goes when its type is 2 or when the edition is
    // enterprise, whatever the type; scan goes when there is no camera. So enterprise with type 1
    // and no camera leaves just search and create.
    const Case cases[] = {
        {false, 0, true, {search, trending, scan, create}},
        {false, 1, false, {search, trending, create}},
        {false, 2, true, {search, scan, create}},
        {false, 2, false, {search, create}},
        {true, 0, true, {search, scan, create}},
        {true, 1, false, {search, create}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "enterprise " << c.enterprise << " trendingType " << c.trendingType
                                        << " camera " << c.camera);
        Version::setMesh(c.enterprise);
        TovikConfig::get()->setTrendingType(c.trendingType);
        if (c.camera) {
            kit::CaptureDevice::resetCameras();
        } else {
            // An empty list stands for a device without a camera.
            kit::CaptureDevice::setCameras({});
        }
        show();
        EXPECT_EQ(chooser->arrayTitles(), c.rows);
        // Titles, details and table rows are matched by index, so their counts have to agree in
        // each setting.
        EXPECT_EQ(chooser->tableSelection()->numberOfRowsInSection(0), static_cast<int64_t>(c.rows.size()));
        EXPECT_EQ(chooser->arrayDetails().size(), c.rows.size());
    }
}

TEST_F(SelectChannel, ARowIsAsHighAsItsTitleAndDetailWithTheirImage) {
    auto& table = *chooser->tableSelection();
    const std::vector<std::string> images{"search.png", "trending.png", "qrcode.png", "create.png"};
    EXPECT_EQ(chooser->arrayImages(), images);
    // Four rows, because the fixture's settings offer all the ways.
    for (int64_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const auto& title = chooser->arrayTitles()[static_cast<size_t>(row)];
        const auto& detail = chooser->arrayDetails()[static_cast<size_t>(row)];
        const kit::Size within{chooser->textWidth(), 960};
        // Each text height is cut to a whole number before the sum, and 24 is added. Heights of
        // 20.3 and 14.9 give 20 + 14 + 24 = 58; cutting after adding would give 59.
        const double expected = static_cast<int>(SystemHelper::sizeWithFont(title, 17, within).height) +
                                static_cast<int>(SystemHelper::sizeWithFont(detail, 12, within).height) + 24;
        EXPECT_DOUBLE_EQ(table.rectForRowAtIndexPath({0, row}).height(), expected);
        auto cell = table.cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->textLabel->text, title);
        EXPECT_EQ(cell->detailTextLabel->text, detail);
        EXPECT_EQ(cell->detailTextLabel->numberOfLines, 0);
        EXPECT_EQ(cell->selectionStyle, kit::ui::TableViewCellSelectionStyle::None);
    }
    ui.saveScreen("channel_chooser");
}

TEST_F(SelectChannel, EachWayOpensItsScreen) {
    tapWay("channel_search");
    auto search = top<AddChannelViewController>();
    ASSERT_TRUE(search);
    // The chooser makes itself the delegate, so the search's answer comes to it first and not to
    // the opener. The link is weak, hence the lock().
    EXPECT_EQ(search->delegate.lock(), chooser);
    // The opened screen has to go before the next tap, as the rows belong to the chooser
    // underneath.
    navigation->popViewControllerAnimated(false);
    ui.pump();

    tapWay("channel_create");
    auto create = top<ChannelProfileViewController>();
    ASSERT_TRUE(create);
    // Mode 4 is the profile for creating. It comes with a channel object already in place whose
    // name is missing or empty; value_or accepts both.
    EXPECT_EQ(create->mode(), 4);
    ASSERT_TRUE(create->aChannel());
    EXPECT_EQ(create->aChannel()->name().value_or(""), "");
    EXPECT_FALSE(create->fromTalkScreen);
    EXPECT_TRUE(create->slideMenuButtonHidden);
    EXPECT_EQ(create->title, text("channel_create"));
    navigation->popViewControllerAnimated(false);
    ui.pump();

    tapWay("channel_trending");
    auto trending = top<TrendingViewController>();
    ASSERT_TRUE(trending);
    EXPECT_EQ(trending->title, text("channel_trending"));
    EXPECT_EQ(trending->delegate.lock(), chooser);
    navigation->popViewControllerAnimated(false);
    ui.pump();

    tapWay("scan_qrcode");
    ASSERT_TRUE(top<QrCodeScannerViewController>());
    // Opening the screens is not an answer, so nothing may have been reported by now.
    EXPECT_TRUE(opener->reports.empty());
}

// Titles made equal, ignoring case, in a table of the test's own: a tap on either
// row goes to the first way in the order search, create, scan, trending.
TEST_F(SelectChannel, EqualTitlesGoToTheFirstWayInTheTapOrder) {
    // The table is rewritten in place, so the directory must be one the test may change. The
    // variable has to be set, since a path can't be built from a null pointer.
    const auto table = std::filesystem::path(std::getenv("TOVIK_RESOURCES")) / "en.lproj" / "tovik.po";
    std::stringstream shipped;
    shipped << std::ifstream(table).rdbuf();
    std::string entries = shipped.str();
    // Replaces the msgstr on the line right after the key's msgid. The key goes into the pattern
    // and the value into the replacement unescaped, so both must be free of special characters. A
    // key that is not found changes nothing; the check of the titles below would show that.
    const auto setText = [&](const std::string& key, const std::string& value) {
        entries = std::regex_replace(entries, std::regex("msgid \"" + key + "\"\nmsgstr \"[^\"]*\""),
                                     "msgid \"" + key + "\"\nmsgstr \"" + value + "\"");
    };
    setText("channel_trending", "MAKE ONE");
    setText("channel_create", "make one");
    setText("scan_qrcode", "Find");
    setText("channel_search", "find");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the language is loaded again.
    std::ofstream(table) << entries;
    ASSERT_TRUE(SystemHelper::setLanguage("en"));
    show();
    ASSERT_EQ(chooser->arrayTitles(), (std::vector<std::string>{"find", "MAKE ONE", "Find", "make one"}));

    struct Case {
        int64_t row;
        bool opensSearch;
    };
    // Row 1 is trending, "MAKE ONE", but create's "make one" matches it earlier in the tap order,
    // so the profile opens. Row 2 is scan, "Find", and search's "find" wins in the same way. Rows
    // 0 and 3 open their own screens.
    for (const Case c : {Case{1, false}, Case{3, false}, Case{0, true}, Case{2, true}}) {
        SCOPED_TRACE(c.row);
        // Chosen by index, because the titles no longer tell the rows apart.
        chooser->didSelectRowAtIndexPath(*chooser->tableSelection(), {0, c.row});
        ui.pump();
        if (c.opensSearch) {
            EXPECT_TRUE(top<AddChannelViewController>());
        } else {
            auto profile = top<ChannelProfileViewController>();
            ASSERT_TRUE(profile);
            EXPECT_EQ(profile->mode(), 4);
        }
        navigation->popViewControllerAnimated(false);
        ui.pump();
    }
}

// Each answer pops its screen; an added channel or a chosen user goes to the opener.
TEST_F(SelectChannel, TheAnswersTable) {
    struct Case {
        const char* name;
        std::function<void()> answer;
        bool popAnimated;
        std::vector<std::string> reports;
    };
    // Result 1 means that the channel was added and 2 that the search was left; the name is handed
    // over in both cases, but just the first may be reported.
    const auto searchAnswers = [&](int result) {
        tapWay("channel_search");
        top<AddChannelViewController>()->closeWindow(result, "hikers");
    };
    const auto createAnswers = [&](int result) {
        tapWay("channel_create");
        auto profile = top<ChannelProfileViewController>();
        // Puts a named channel into the profile in place of typing the name, so the answer has
        // something to report.
        profile->setAChannel(Channel::initWithName("made"));
        profile->answer(result);
    };
    // "news" is in ann's list, so this is the profile of a channel she already has, and answer 4
    // asks to talk in it.
    const auto scannedChannelAnswers = [&](int result) {
        std::dynamic_pointer_cast<ChannelProfileViewController>(scan("news", 1))->answer(result);
    };
    // Answer 1 talks to the user and is reported; answer 5 adds the user as a contact and ends at
    // the chooser.
    const auto scannedUserAnswers = [&](int result) {
        std::dynamic_pointer_cast<UserProfileViewController>(scan("carol", 0))->answer(result);
    };
    // An answer that is reported pops its screen without animation. Of those that report nothing,
    // leaving the search is unanimated too, while leaving create and adding a user are animated.
    const Case cases[] = {
        {"search added", [&] { searchAnswers(1); }, false, {"hikers channel"}},
        {"search left", [&] { searchAnswers(2); }, false, {}},
        {"trending added",
         [&] {
             tapWay("channel_trending");
             // The trending screen's choice is delivered by calling the chooser's delegate method
             // with the channel's name.
             chooser->trendingViewController(*top<TrendingViewController>(), "loud");
         },
         false,
         {"loud channel"}},
        {"created", [&] { createAnswers(1); }, false, {"made channel"}},
        {"create left", [&] { createAnswers(2); }, true, {}},
        {"listed channel talk", [&] { scannedChannelAnswers(4); }, false, {"news channel"}},
        {"user talk", [&] { scannedUserAnswers(1); }, false, {"carol user"}},
        {"user added", [&] { scannedUserAnswers(5); }, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The opener outlives the cases, so its reports are emptied by hand; the chooser's
        // returningToDelegate() starts fresh because show() builds a new one.
        opener->reports.clear();
        show();
        c.answer();
        ui.pump();
        EXPECT_EQ(navigation->topViewController(), chooser) << "the chooser stays for its opener to pop";
        // After a scan both the scanner and the profile have been opened, and the newest pop is
        // the profile's, which is the one the table describes.
        EXPECT_EQ(lastPopAnimated(), c.popAnimated);
        EXPECT_EQ(opener->reports, c.reports);
        // The chooser counts as returning exactly when it has reported something, be it a channel
        // or a user.
        EXPECT_EQ(chooser->returningToDelegate(), !c.reports.empty());
    }
}

TEST_F(SelectChannel, AChannelIsReportedOnceAndAUserWheneverChosen) {
    tapWay("channel_search");
    top<AddChannelViewController>()->closeWindow(1, "hikers");
    ui.pump();
    tapWay("channel_trending");
    // The same chooser is still in use and has already reported "hikers", so "loud" is dropped and
    // the reports keep one entry.
    chooser->trendingViewController(*top<TrendingViewController>(), "loud");
    ui.pump();
    EXPECT_EQ(opener->reports, std::vector<std::string>{"hikers channel"});
    // A user is not held back by the earlier channel report, so "bob user" is added as the second
    // entry.
    std::dynamic_pointer_cast<UserProfileViewController>(scan("bob", 0))->answer(1);
    ui.pump();
    EXPECT_EQ(opener->reports, (std::vector<std::string>{"hikers channel", "bob user"}));
    // Back after a report leaves the popping to the opener.
    chooser->onBackPressed();
    ui.pump();
    EXPECT_EQ(navigation->topViewController(), chooser);
}

TEST_F(SelectChannel, AScannedCodeOpensTheProfileOfWhatItNames) {
    struct Case {
        const char* name;
        int type;
        int channelMode;  // 0: a user's profile
        bool listed;
    };
    // A listed channel opens in mode 1 and an unknown one in mode 2. Mode 0 marks the user cases
    // and selects the other branch of the loop.
    const Case cases[] = {
        {"news", 1, 1, true},
        {"faraway", 1, 2, false},
        {"bob", 0, 0, true},
        {"carol", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        const auto opened = scan(c.name, c.type);
        if (c.channelMode != 0) {
            auto profile = std::dynamic_pointer_cast<ChannelProfileViewController>(opened);
            ASSERT_TRUE(profile);
            EXPECT_EQ(profile->mode(), c.channelMode);
            ASSERT_TRUE(profile->aChannel());
            EXPECT_EQ(profile->aChannel()->name(), c.name);
            // Compares the objects and not the names: for "news" the profile must work on the
            // contact list's own channel, while "faraway" gets a channel object that the list does
            // not hold.
            EXPECT_EQ(profile->aChannel() == Tovik::getContactList()->getChannel(c.name), c.listed);
            EXPECT_TRUE(profile->fromTalkScreen);
            EXPECT_TRUE(profile->slideMenuButtonHidden);
            EXPECT_EQ(profile->title, text("add_channel"));
        } else {
            auto profile = std::dynamic_pointer_cast<UserProfileViewController>(opened);
            ASSERT_TRUE(profile);
            ASSERT_TRUE(profile->contact());
            EXPECT_EQ(profile->contact()->name(), c.name);
            // "carol" is not a contact, so her profile opens as a request to add her; "bob" opens
            // as an ordinary contact.
            EXPECT_EQ(profile->isContactAddRequest(), !c.listed);
            // A user's profile is marked to go back to its delegate and not as coming from the
            // talk screen, whereas the channel profile above has fromTalkScreen set.
            EXPECT_TRUE(profile->backToDelegate);
            EXPECT_FALSE(profile->fromTalkScreen);
            EXPECT_TRUE(profile->slideMenuButtonHidden);
            EXPECT_EQ(profile->title, text("menu_add_contact"));
        }
    }
}

TEST_F(SelectChannel, AScanWithoutANameOrOfAnotherKindOnlyClosesTheScanner) {
    // Type 1 is a channel, scanned here with an empty name. Type 7 is neither a channel nor a
    // user, so its name "thing" does not help.
    for (int type : {1, 7}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(scan(type == 1 ? "" : "thing", type), chooser);
        // Both end at the chooser but by different pops: animated for the missing name, unanimated
        // for the unknown kind.
        EXPECT_EQ(lastPopAnimated(), type == 1);
    }
    EXPECT_TRUE(opener->reports.empty());
    EXPECT_FALSE(chooser->returningToDelegate());
}

TEST_F(SelectChannel, BackPopsTheChooserOnceWithoutAReport) {
    chooser->onBackPressed();
    // The second press comes before the first has been pumped and must not start another pop.
    chooser->onBackPressed();
    ui.pump();
    EXPECT_TRUE(top<EmptyViewController>());
    // Looks at the newest record of whatever kind, so a push following the pop would fail here.
    EXPECT_EQ(kit::ui::TransitionLog::records().back().kind, kit::ui::TransitionRecord::Kind::Pop);
    EXPECT_TRUE(opener->reports.empty());
}

}  // namespace
}  // namespace tovik
