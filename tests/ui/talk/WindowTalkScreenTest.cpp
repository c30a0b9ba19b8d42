// The talk screen in the client's window, as a person uses it with the mouse: with
// the status set Busy from the left menu, the talk screen's busy banner lies clear
// of the contact's header; a drag across the header's name or status line swipes
// to the next recent contact.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/Recents.h"
#include "foundation/SystemHelper.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/TextView.h"
#include "testnet/ClientPresence.h"
#include "testnet/VoicePeer.h"
#include "ui/common/SelectionViewController.h"
#include "ui/common/ToastView.h"
#include "ui/talk/AlertMessageViewController.h"
#include "ui/talk/TalkViewController.h"
#include "ui/talk/TalkViewLayout.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

// Where the trial clicks of waitForPointer land: the status bar, which takes none.
constexpr kit::Point kNeutral{160, 10};

class WindowTalkScreenTest : public WindowProgramFixture {
protected:
    // ann signed in with bob, a peer of the network, online in her list; the steps
    // given run next, then her talk screen of bob, once it shows (null, with the
    // failure recorded, when a step failed).
    std::shared_ptr<TalkViewController> annTalksToBob(const std::function<void()>& beforeTheTalkScreen = nullptr) {
        bobsSide = ui_->network()->voicePeer("bob");
        if (!bobsSide) {
            ADD_FAILURE() << "no voice peer";
            return nullptr;
        }
        ui_->network()->presence().addPeer("bob", bobsSide->location(20));
        deck = signInToTheContacts("ann", contactList);
        if (!deck) return nullptr;
        if (!pumpUntil([&] {
                const auto bob = Tovik::getClient()->getContactList()->getUser("bob");
                return bob && bob->isOnline();
            })) {
            ADD_FAILURE() << "bob is not online\n" << ui_->tree();
            return nullptr;
        }
        waitForPointer(kNeutral);
        if (HasFatalFailure()) return nullptr;
        if (beforeTheTalkScreen) beforeTheTalkScreen();
        if (HasFatalFailure()) return nullptr;
        if (clickTheRow) {
            EXPECT_TRUE(clickView(ui_->findByText("bob"))) << ui_->tree();
        } else {
            EXPECT_EQ(send({{"op", "select"}, {"user", "bob"}}).value("ok", false), true);
        }
        std::shared_ptr<TalkViewController> talk;
        const bool shown = pumpUntil([&] {
            kit::Clock::advance(kFastSeconds);
            talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
            return talk && talk->isVisible() && Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
        });
        if (!shown) ADD_FAILURE() << "no talk screen\n" << ui_->tree();
        return shown ? talk : nullptr;
    }
    // The rectangle of the view in the window's points.
    static kit::Rect inWindow(const std::shared_ptr<kit::ui::View>& view) {
        return view->convertRectToView(view->bounds(), nullptr);
    }
    static bool overlap(const kit::Rect& a, const kit::Rect& b) {
        return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
               b.y() < a.y() + a.height();
    }

    std::shared_ptr<testnet::VoicePeer> bobsSide;
    std::shared_ptr<Slydeck> deck;
    std::string contactList = R"({"clts":5,"contact_list":[{"name":"bob"}]})";
    bool clickTheRow = false;
};

TEST_F(WindowTalkScreenTest, TheBusyBannerLiesClearOfTheContactsHeader) {
    // Busy, chosen from the menu's status row before the talk screen opens.
    const auto talk = annTalksToBob([&] {
        ASSERT_TRUE(revealMenu(deck)) << ui_->tree();
        ASSERT_TRUE(clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (deck->presentedViewController()) return std::nullopt;
                return centreOfText(SystemHelper::localize("menu_change_status"));
            },
            [&] {
                const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
                return stack && std::dynamic_pointer_cast<SelectionViewController>(stack->topViewController()) &&
                       stack->topViewController()->isVisible() &&
                       centreOfText(SystemHelper::localize("status_busy"));
            }))
            << ui_->tree();
        click(*centreOfText(SystemHelper::localize("status_busy")));
        ASSERT_TRUE(pumpUntil([&] {
            kit::Clock::advance(0.1);
            return Tovik::getClient()->getOnlineStatus() == ContactStatusBusy && !deck->presentedViewController();
        })) << ui_->tree();
    });
    ASSERT_NE(talk, nullptr);
    settle();
    ui_->saveScreen("window-talk-busy");
    const auto& l = *talk->layout();
    ASSERT_FALSE(l.labelOnlineStatus->hidden);
    EXPECT_EQ(l.labelOnlineStatus->text, SystemHelper::localize("status_busy"));
    const auto banner = inWindow(l.labelOnlineStatus);
    for (const std::shared_ptr<kit::ui::View>& part :
         std::vector<std::shared_ptr<kit::ui::View>>{l.viewDefault, l.labelTitle, l.imageProfile, l.labelUserDetails})
        EXPECT_FALSE(overlap(banner, inWindow(part))) << part->accessibilityIdentifier << "\n" << ui_->tree();
}

TEST_F(WindowTalkScreenTest, ADragAcrossTheHeadersNameOrStatusLineSwipesToTheNextRecentContact) {
    // bob and the channel news both spoke to ann lately: the ring holds both, and a
    // swipe goes from one's screen to the other's.
    ASSERT_NE(serveChannel("news", "olga", 0), nullptr);
    clickTheRow = true;
    const auto talk = annTalksToBob([&] {
        EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "news"}}).value("ok", false), true);
        const auto list = Tovik::getClient()->getContactList();
        std::shared_ptr<Channel> news;
        ASSERT_TRUE(pumpUntil([&] {
            news = list->getChannel("news");
            return news && news->isOnline();
        })) << ui_->tree();
        Recents::addEntry(list->getUser("bob"), "hi", true, "", "", "", false);
        Recents::addEntry(news, "hi", true, "", "", "", false);
    });
    ASSERT_NE(talk, nullptr);
    settle();
    const auto& l = *talk->layout();
    const struct {
        const char* line;
        std::shared_ptr<kit::ui::View> view;
    } lines[] = {{"bob's name", l.labelTitle},
                 {"the channel's name", l.labelTitle},
                 {"bob's status", l.labelUserDetails},
                 {"the channel's user count", l.labelChannelUserCount}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.line);
        const auto before = talk->contact()->name().value_or("");
        ASSERT_FALSE(line.view->hidden) << ui_->tree();
        const double y = centreOf(line.view).y;
        // A drag leftwards from the right half across the line, as a person swipes.
        ASSERT_TRUE(test::eventually([&] {
            drag({260, y}, {60, y}, 5);
            return pumpUntil(
                [&] {
                    kit::Clock::advance(0.1);
                    return talk->contact()->name().value_or("") != before;
                },
                3);
        })) << "the contact stayed " << before << "\n" << ui_->tree();
        settle();
    }
    ui_->saveScreen("window-talk-swiped-on-the-status-line");
}

TEST_F(WindowTalkScreenTest, TheToastOfAnEmptyChannelAlertLiesClearOfTheComposersControls) {
    const auto olga = olgaOnHerChannel("club", "", 0);
    ASSERT_NE(olga.talk, nullptr);
    // With history on, five recent texts fill their table: the toast finds its room below them.
    ASSERT_EQ(send({{"op", "history"}, {"enable", true}}).value("enabled", false), true) << ui_->tree();
    TovikConfig::get()->setRecentAlertMsgsList({"one", "two", "three", "four", "five"});
    const auto composer = composerFromTheAlertButton(olga.deck, *olga.talk);
    ASSERT_TRUE(composer) << ui_->tree();
    settle();
    // Send with nothing written.
    ASSERT_TRUE(clickBarButtonTitled(*composer->layout().navBar, SystemHelper::localize("button_send"))) << ui_->tree();
    const auto& toast = *composer->toastView();
    ASSERT_TRUE(pumpUntil([&] { return toast.superview() != nullptr; }, 5)) << ui_->tree();
    EXPECT_EQ(toast.getMessage(), SystemHelper::localize("missing_channel_alert_text"));
    settle();
    ui_->saveScreen("window-alert-composer-missing-text");

    // Nothing of the composer but its empty field lies under the translucent box, where
    // it would show through: the box lies in the field, below its placeholder.
    const auto box = inWindow(toast.contentView());
    const auto& l = composer->layout();
    std::vector<std::shared_ptr<kit::ui::View>> parts{l.navBar,         l.imageTo,          l.labelTo,
                                                      l.labelStatus,    l.tableAlertLevel,  l.imageShowHideMsgs,
                                                      l.labelCharacterCount, l.labelAlertInfo};
    for (const auto& cell : l.tableRecentMsgs->visibleCells()) parts.push_back(cell);
    EXPECT_EQ(l.tableRecentMsgs->visibleCells().size(), 5u) << ui_->tree();
    for (const auto& part : parts) {
        if (part->hidden || !part->window()) continue;
        EXPECT_FALSE(overlap(box, inWindow(part)))
            << "the toast at " << box.y() << "-" << box.y() + box.height() << " covers a part at "
            << inWindow(part).y() << "-" << inWindow(part).y() + inWindow(part).height() << "\n"
            << ui_->tree();
    }
    const auto field = inWindow(l.textMessage);
    const double placeholderLine = kit::TextLayout::measure(l.textMessage->placeholder, l.textMessage->font, 0,
                                                            kit::TextLayout::Lines::Single)
                                       .height;
    EXPECT_GE(box.y(), field.y() + kit::ui::TextView::kTextInset + placeholderLine) << "over the placeholder";
    EXPECT_LE(box.y() + box.height(), field.y() + field.height());
    EXPECT_GE(box.x(), field.x());
    EXPECT_LE(box.x() + box.width(), field.x() + field.width());
    EXPECT_TRUE(composer->isVisible()) << "the composer stays open";
}

}  // namespace
}  // namespace tovik
