// A voice message heard on the Recents tab, in the client's window: bob, a voice peer
// of the test network, talks to alice while her Recents show. His row turns busy and
// its level meter draws its bars, lit from the middle, with the row showing between
// them: not one block of the meter's colour.
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/NetworkAddress.h"
#include "foundation/RsaKeys.h"
#include "hub/TovikClient.h"
#include "testnet/ClientRelays.h"
#include "testnet/VoicePeer.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"
#include "ui/contacts/RecentsViewController.h"
#include "voice/MessageManager.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowRecentsBusyRowTest : public WindowProgramFixture {
protected:
    // Three seconds of tone from bob, without its end: it plays while the test looks.
    void bobStartsTalking(int32_t id) {
        std::vector<int16_t> tone(16000 * 3);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * std::sin(double(i) * 0.2));
        testnet::VoicePeer::OutgoingMessage message;
        message.messageId = id;
        message.header = testnet::VoicePeer::opusHeader();
        message.recipientKey = Tovik::getClient()->getRSAKeyPair()->getKeyPublic();
        const NetworkAddress to(ui_->network()->relays().locationOf("alice"));
        bobsSide->sendMessage(to.host(), to.port(), message);
        ASSERT_TRUE(pumpWithTheClockHeldUntil(
            [&] { return Tovik::getClient()->getMessageManager()->findIncoming(id) != nullptr; }))
            << "the message begins";
        bobsSide->sendVoice(to.host(), to.port(), id, testnet::VoicePeer::encodeOpus(tone));
    }
    std::shared_ptr<RecentsBaseTableViewCell> bobsBusyRow() const {
        for (const auto& cell : ui_->findAll<RecentsBaseTableViewCell>())
            if (cell->contactName == "bob" && cell->window() && cell->isBusy()) return cell;
        return nullptr;
    }

    std::shared_ptr<testnet::VoicePeer> bobsSide;
};

TEST_F(WindowRecentsBusyRowTest, ABusyRowsLevelMeterDrawsBarsNotABlock) {
    bobsSide = ui_->network()->voicePeer("bob");
    ASSERT_NE(bobsSide, nullptr);
    ui_->network()->presence().addPeer("bob", bobsSide->location(20));
    const auto deck = signInToTheContacts("alice", R"({"clts":5,"contact_list":[{"name":"bob"}]})");
    ASSERT_NE(deck, nullptr);
    ASSERT_TRUE(pumpUntil([] {
        const auto bob = Tovik::getClient()->getContactList()->getUser("bob");
        return bob && bob->publicKey() != nullptr;
    })) << "bob's key";
    waitForPointer({160, 10});
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", "window-recents-before-bob-talks"));

    bobStartsTalking(7);
    if (HasFatalFailure()) return;
    std::shared_ptr<RecentsBaseTableViewCell> row;
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] {
        kit::Clock::advance(0.0625);
        row = bobsBusyRow();
        return row != nullptr && !row->levelMeter->hidden;
    })) << ui_->tree();
    // The meter polls the level a few times.
    for (int i = 0; i < 8; ++i) {
        kit::Clock::advance(0.0625);
        pumpWithTheClockHeldUntil([] { return false; }, 0.02);
    }
    ui_->saveScreen("window-recents-busy-row");

    const auto screen = ui_->screenshot();
    const kit::Rect meter = inWindow(*row->levelMeter);
    ASSERT_GT(meter.width(), 0);
    std::set<std::tuple<int, int, int>> colours;
    for (double y = meter.y() + 1; y < meter.y() + meter.height() - 1; y += 0.5)
        for (double x = meter.x() + 1; x < meter.x() + meter.width() - 1; x += 1.0 / screen->scale()) {
            const kit::Pixel p = screen->pixelAtPoint({x, y});
            colours.insert({p.red, p.green, p.blue});
        }
    EXPECT_GE(colours.size(), 2u) << "bars with the row between them, not one block";
    const kit::Pixel behind = screen->pixelAtPoint({meter.x() - 2, meter.y() + meter.height() / 2});
    EXPECT_TRUE(colours.count({behind.red, behind.green, behind.blue})) << "the row shows between the bars";
}

}  // namespace
}  // namespace tovik
