// Voice messages from two peers of the test network, one after the other: the
// recents tab and panel put the speaker's row on top in the busy look while the
// message plays, the other rows newest first.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "foundation/NetworkAddress.h"
#include "foundation/RsaKeys.h"
#include "testnet/ClientRelays.h"
#include "testnet/LoginServer.h"
#include "testnet/TestNetwork.h"
#include "testnet/VoicePeer.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/contacts/RecentsFixture.h"
#include "ui/contacts/RecentsSlideViewController.h"
#include "ui/contacts/RecentsViewController.h"

namespace tovik {
namespace {

class RecentsLive : public test::RecentsFixture {
protected:
    void SetUp() override {
        bobSide = ui->network()->voicePeer("bob");
        ASSERT_NE(bobSide, nullptr);
        // A second speaker the network knows as it knows its own voice peer.
        carolSide = std::make_shared<testnet::VoicePeer>("carol");
        const auto key = carolSide->publicKey()->serialize();
        ASSERT_TRUE(key && carolSide->start());
        for (size_t i = 0; i < ui->network()->loginServers().size(); ++i)
            ui->network()->loginServers().at(i).setUserKey("carol", *key);
        ui->network()->presence().addPeer("carol", carolSide->location(10));
        signIn();
        for (const auto& side : {bobSide, carolSide}) {
            ASSERT_TRUE(test::eventually([&] {
                ui->pump();
                const auto peer = user(side->username());
                return peer->publicKey() != nullptr;
            }, 10.0)) << side->username() << "'s key";
        }
        navigation = SafeNavigationController::initWithRootViewController(tab);
        ui->setRootViewController(navigation);
        ui->pump();
    }
    void TearDown() override { carolSide->stop(); }

    // Three seconds of tone from the peer, without its end: it plays while the test looks.
    void startTalking(testnet::VoicePeer& side, int32_t id) {
        std::vector<int16_t> tone(16000 * 3);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * std::sin(double(i) * 0.2));
        const auto packets = testnet::VoicePeer::encodeOpus(tone);
        testnet::VoicePeer::OutgoingMessage message;
        message.messageId = id;
        message.header = testnet::VoicePeer::opusHeader();
        message.recipientKey = hub()->getRSAKeyPair()->getKeyPublic();
        const auto to = alicesRelay();
        side.sendMessage(to.host(), to.port(), message);
        ASSERT_TRUE(test::eventually([&] {
            ui->pump();
            return hub()->getMessageManager()->findIncoming(id) != nullptr;
        }, 10.0)) << "the message begins";
        side.sendVoice(to.host(), to.port(), id, packets);
        sent[id] = packets.size();
    }
    void stopTalking(testnet::VoicePeer& side, int32_t id) {
        const auto to = alicesRelay();
        side.sendEnd(to.host(), to.port(), id, int32_t(sent[id]));
    }
    // The client talks to the network over TCP only: peers reach it through its relay.
    NetworkAddress alicesRelay() const { return NetworkAddress(ui->network()->relays().locationOf("alice")); }
    // Until the screen shows the named speaker's row busy ("" for nobody).
    template <class Screen>
    bool speakerIs(const Screen& screen, const std::string& name) {
        return test::eventually([&] {
            ui->advance(0.05);
            const auto& speaker = screen->activeContact();
            return speaker ? speaker->name() == name : name.empty();
        }, 20.0);
    }
    static std::shared_ptr<RecentsBaseTableViewCell> cellAt(const std::shared_ptr<kit::ui::TableView>& table,
                                                            int64_t row) {
        return std::dynamic_pointer_cast<RecentsBaseTableViewCell>(table->cellForRowAtIndexPath({0, row}));
    }

    std::shared_ptr<testnet::VoicePeer> bobSide;
    std::shared_ptr<testnet::VoicePeer> carolSide;
    std::map<int32_t, size_t> sent;
    std::shared_ptr<RecentsViewController> tab = std::make_shared<RecentsViewController>();
    std::shared_ptr<RecentsSlideViewController> panel = std::make_shared<RecentsSlideViewController>();
    std::shared_ptr<SafeNavigationController> navigation;
};

TEST_F(RecentsLive, TwoContactsTalkInTurnAndEachSpeakerIsOnTopWhileHeard) {
    // Earlier exchanges with all three; dave's is the latest.
    addRow(user("bob"));
    addRow(user("carol"));
    addRow(user("dave"));
    send(EVENT_LOAD_RECENTS);
    ASSERT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"dave", "carol", "bob"}));

    // bob speaks while the tab shows.
    startTalking(*bobSide, 1);
    ASSERT_TRUE(speakerIs(tab, "bob"));
    EXPECT_EQ(names(tab->arrayRecents()), (std::vector<std::string>{"bob", "dave", "carol"}));
    ASSERT_NE(cellAt(tab->tableRecents(), 0), nullptr);
    EXPECT_TRUE(cellAt(tab->tableRecents(), 0)->isBusy());
    ui->saveScreen("recents-tab-live");
    stopTalking(*bobSide, 1);
    ASSERT_TRUE(speakerIs(tab, ""));
    EXPECT_FALSE(cellAt(tab->tableRecents(), 0)->isBusy());

    // Then carol, while the panel shows.
    ui->setRootViewController(panel);
    ui->pump();
    startTalking(*carolSide, 2);
    ASSERT_TRUE(speakerIs(panel, "carol"));
    EXPECT_EQ(names(panel->rows()), (std::vector<std::string>{"carol", "dave", "bob"}));
    ASSERT_NE(cellAt(panel->tableRecents(), 0), nullptr);
    EXPECT_TRUE(cellAt(panel->tableRecents(), 0)->isBusy());
    EXPECT_FALSE(cellAt(panel->tableRecents(), 2)->isBusy());
    stopTalking(*carolSide, 2);
    ASSERT_TRUE(speakerIs(panel, ""));
}

}  // namespace
}  // namespace tovik
