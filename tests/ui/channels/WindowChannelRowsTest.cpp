// The channels tab in the client's window, as its owner opens it from the menu: olga
// owns alicechat, whose profile on the network has a description and no adult mark,
// and cafe, which has no profile yet and so shows the mark. Her role's star stands in
// one column on both rows, and the description begins where the title does.

#include <memory>
#include <optional>
#include <string>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "kit/ui/NavigationController.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "wire/TovikProtocol.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowChannelRowsTest : public WindowProgramFixture {
protected:
    // The shown row of the channel on the channels tab; null while there is none.
    std::shared_ptr<ChannelTableViewCell> rowOf(const std::string& channel) const {
        for (const auto& cell : ui_->findAll<ChannelTableViewCell>())
            if (cell->contactName() == channel && cell->window()) return cell;
        return nullptr;
    }
};

TEST_F(WindowChannelRowsTest, TheOwnersStarsStandInOneColumnAndTheDescriptionBeginsUnderTheTitle) {
    ASSERT_TRUE(madeByTheNetwork(R"({"op":"channel","name":"alicechat","owner":"olga"})"));
    ASSERT_TRUE(madeByTheNetwork(R"({"op":"channel","name":"cafe","owner":"olga"})"));
    ui_->network()->profileServer().setProfile({{TovikProtocol::channel(), "alicechat"},
                                                {TovikProtocol::about(), "Alice and friends"},
                                                {TovikProtocol::explicitkey(), false}});
    const auto deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
    ASSERT_NE(deck, nullptr);
    for (const char* name : {"alicechat", "cafe"})
        EXPECT_EQ(send({{"op", "channeladd"}, {"channel", name}}).value("ok", false), true) << name;
    waitForPointer({160, 10});
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-channel-rows-opened"));
    // Both rows drawn, alicechat's with its description and without the adult mark.
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto alice = rowOf("alicechat"), cafe = rowOf("cafe");
        return alice && cafe && !alice->labelDescription->hidden && alice->imageOver18->hidden &&
               !alice->imageRole->hidden && !cafe->imageRole->hidden;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-rows");
    const auto alice = rowOf("alicechat"), cafe = rowOf("cafe");
    ASSERT_TRUE(alice && cafe) << ui_->tree();
    EXPECT_FALSE(cafe->imageOver18->hidden) << "a channel without a profile yet shows the adult mark";
    EXPECT_EQ(inWindow(*alice->imageRole).x(), inWindow(*cafe->imageRole).x()) << "the stars' column";
    EXPECT_EQ(inWindow(*alice->labelDescription).x(), inWindow(*alice->labelTitleText).x());
    EXPECT_TRUE(showsWhole(*alice->labelDescription));
}

}  // namespace
}  // namespace tovik
