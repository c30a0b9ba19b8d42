// A channel owner edits the profile of the protected channel she made in the client's
// window with the mouse and the keys: the profile opened from the talk screen's eye
// offers no Save while nothing was touched; a new web path typed into its editor,
// checked and taken back is all that changes, and after Save, and on the profile
// opened again, every other field reads as it did before. An owner who makes her
// open channel protected finds its Trusted users button after Save.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/ProfileServer.h"
#include "ui/profile/ChannelProfileEditPathViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/ChannelProfileOptions.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowChannelProfileEditTest : public WindowProgramFixture {
protected:
    bool saveShown(const kit::ui::NavigationController& stack) const {
        return centreOfBarButton(*stack.navigationBar(), SystemHelper::localize("button_save")).has_value();
    }
    // The shown value of the profile's row titled by the key.
    std::string valueOfRow(ChannelProfileViewController& profile, int row) const {
        const auto cell = profile.cellForType(row);
        return cell && cell->labelRight ? cell->labelRight->text : std::string();
    }
    // The profile's tab, once it is in edit mode with its rows filled in.
    std::shared_ptr<kit::ui::NavigationController> editableProfileTab(
        kit::ui::TabBarController& tabs, std::shared_ptr<ChannelProfileViewController>& profile) {
        return channelProfileTab(tabs, profile, [&](const ChannelProfileViewController& shown) {
            return shown.mode() == ChannelProfileViewController::kModeEdit && !ui_->isBusy() &&
                   !valueOfRow(*profile, ChannelInfoRowType).empty();
        });
    }
};

TEST_F(WindowChannelProfileEditTest, AnOwnerChangesOnlyTheWebPathOfHerProtectedChannelAndTheRestStaysAsItWas) {
    const auto olga = olgaOnHerChannel("news", "hill-top", 2, "news.example.org");
    ASSERT_NE(olga.talk, nullptr);
    const auto& deck = olga.deck;
    const auto& news = olga.channel;
    auto& profiles = ui_->network()->profileServer();
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    std::shared_ptr<ChannelProfileViewController> profile;
    const auto stack = editableProfileTab(*tabs, profile);
    ASSERT_NE(stack, nullptr) << (profile ? profile->mode() : -1) << ui_->tree();
    settle();
    const std::string typeBefore = valueOfRow(*profile, ChannelInfoRowType);
    const std::string imagesBefore = valueOfRow(*profile, ChannelInfoRowImageSupport);
    EXPECT_EQ(typeBefore, SystemHelper::localize(ChannelProfileOptions::channelTypeKeys().at(2)));
    EXPECT_EQ(imagesBefore, SystemHelper::localize(ChannelProfileOptions::imageSelectionKeys().at(1)));
    ui_->saveScreen("window-channel-profile-edit-untouched");
    EXPECT_FALSE(saveShown(*stack)) << "nothing was touched";

    // The web path row, its editor: a new path typed, checked and taken back.
    ASSERT_TRUE(wheelToText(centreOf(profile->scrollEx), SystemHelper::localize("label_tovik_url"),
                            inWindow(*tabs->tabBar()).y() - 20))
        << ui_->tree();
    const auto editor = clickTextFor<ChannelProfileEditPathViewController>(*stack, SystemHelper::localize("label_tovik_url"));
    ASSERT_NE(editor, nullptr) << ui_->tree();
    ASSERT_TRUE(clickView(editor->pathText())) << ui_->tree();
    typeKeys("newsdesk");
    ASSERT_TRUE(clickBarButtonTitled(*stack->navigationBar(), SystemHelper::localize("button_check"))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return centreOfText(SystemHelper::localize("url_available")).has_value(); }))
        << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        if (!centreOfText(SystemHelper::localize("url_available"))) return true;
        if (const auto ok = centreOfText(SystemHelper::localize("button_ok"))) click(*ok);
        return false;
    })) << ui_->tree();
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(ui_->findByIdentifier("button_back")); },
                           [&] { return stack->topViewController() == profile && profile->isVisible(); }))
        << ui_->tree();
    settle();
    ASSERT_TRUE(saveShown(*stack)) << ui_->tree();

    // Save: the path is new on the service, everything else as it was.
    ASSERT_TRUE(clickBarButtonTitled(*stack->navigationBar(), SystemHelper::localize("button_save"))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto stored = profiles.profile("news", true);
        return stored && stored->value("path", "") == "newsdesk" && !ui_->isBusy();
    })) << ui_->tree();
    const auto stored = *profiles.profile("news", true);
    EXPECT_EQ(stored.value("type", ""), "protected") << stored.dump();
    EXPECT_EQ(stored.value("img", ""), "open") << stored.dump();
    EXPECT_EQ(stored.value("website", ""), "news.example.org") << stored.dump();
    const auto listed = ui_->network()->loginServers().channels()->find("news");
    EXPECT_EQ(listed->type, "protected");
    EXPECT_EQ(listed->passhash, StringHelper::md5hex("hill-top")) << "the untouched password stays";
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return !saveShown(*stack) && valueOfRow(*profile, ChannelInfoRowType) == typeBefore &&
               valueOfRow(*profile, ChannelInfoRowImageSupport) == imagesBefore;
    })) << "type \"" << valueOfRow(*profile, ChannelInfoRowType) << "\", images \""
        << valueOfRow(*profile, ChannelInfoRowImageSupport) << "\"\n"
        << ui_->tree();
    EXPECT_TRUE(news->isKurat()) << "the channel stays protected";
    ui_->saveScreen("window-channel-profile-edit-saved");

    // Back from the profile, the talk screen, then the profile again: as it was saved.
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(ui_->findByIdentifier("button_back")); },
                           [&] { return deck->rootViewController()->topViewController() != tabs; }))
        << ui_->tree();
    ASSERT_NE(talkScreenOf(deck, "news"), nullptr) << ui_->tree();
    const auto again = tabsFromTheEye(deck);
    ASSERT_NE(again, nullptr) << ui_->tree();
    ASSERT_NE(clickTabOf<ChannelProfileViewController>(*again,
                                                       [&](const kit::ui::NavigationController& tab) {
                                                           profile = std::dynamic_pointer_cast<ChannelProfileViewController>(
                                                               tab.topViewController());
                                                           return profile && profile->isVisible() && !ui_->isBusy();
                                                       }),
              nullptr)
        << ui_->tree();
    settle();
    EXPECT_EQ(valueOfRow(*profile, ChannelInfoRowType), typeBefore);
    EXPECT_EQ(valueOfRow(*profile, ChannelInfoRowImageSupport), imagesBefore);
}

TEST_F(WindowChannelProfileEditTest, AnOwnerWhoMakesHerOpenChannelProtectedFindsItsTrustedUsersAfterSave) {
    const auto olga = olgaOnHerChannel("club", "", 0);
    ASSERT_NE(olga.talk, nullptr);
    const auto& deck = olga.deck;
    const auto& club = olga.channel;
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    std::shared_ptr<ChannelProfileViewController> profile;
    const auto stack = editableProfileTab(*tabs, profile);
    ASSERT_NE(stack, nullptr) << ui_->tree();
    settle();
    ASSERT_EQ(profile->buttonTrustedUsers, nullptr) << "an open channel has no trusted users";

    // The type row, then "Protected" in its choices.
    const std::string protectedType = SystemHelper::localize(ChannelProfileOptions::channelTypeKeys().at(2));
    ASSERT_TRUE(wheelToText(centreOf(profile->scrollEx), SystemHelper::localize("channel_type_title"),
                            inWindow(*tabs->tabBar()).y() - 20))
        << ui_->tree();
    ASSERT_TRUE(clickUntil([&]() -> std::optional<kit::Point> {
        if (stack->topViewController() != profile) return std::nullopt;
        return centreOfText(SystemHelper::localize("channel_type_title"));
    },
                           [&] { return stack->topViewController() != profile && centreOfText(protectedType); }))
        << ui_->tree();
    ASSERT_TRUE(clickUntil([&]() -> std::optional<kit::Point> {
        if (stack->topViewController() == profile) return std::nullopt;
        return centreOfText(protectedType);
    },
                           [&] {
                               kit::Clock::advance(0.1);
                               return stack->topViewController() == profile && profile->isVisible() &&
                                      valueOfRow(*profile, ChannelInfoRowType) == protectedType;
                           }))
        << ui_->tree();
    settle();
    ASSERT_TRUE(clickBarButtonTitled(*stack->navigationBar(), SystemHelper::localize("button_save"))) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto listed = ui_->network()->loginServers().channels()->find("club");
        return listed && listed->type == "protected" && !ui_->isBusy();
    })) << ui_->tree();

    // The channel runs protected now, and its staff buttons say so.
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return club->isKurat() && profile->buttonTrustedUsers != nullptr;
    })) << "kurat " << club->isKurat() << "\n"
        << ui_->tree();
    const auto scrollMiddle = centreOf(profile->scrollEx);
    for (int notch = 0; notch < 30; ++notch) wheelNotch(scrollMiddle, false);
    settle();
    ui_->saveScreen("window-channel-made-protected-staff-buttons");
}

}  // namespace
}  // namespace tovik
