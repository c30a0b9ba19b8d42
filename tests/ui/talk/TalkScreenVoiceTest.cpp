// The talk screen signed in on the test network in the process: its held button
// sends a message from the virtual microphone to bob, a voice peer of the network,
// and the message bob sends back shows as receiving with its time running.
#include <gtest/gtest.h>

#include <cstdio>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "drivers/SpeechSample.h"
#include "TalkWithBobFixture.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/audio/AudioDevice.h"
#include "kit/audio/VirtualAudioBackend.h"
#include "foundation/RsaKeys.h"
#include "support/Eventually.h"
#include "testnet/ClientPresence.h"
#include "testnet/ContactPeer.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "testnet/VoicePeer.h"
#include "transport/Server.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"

namespace tovik {
namespace {

// Sends a voice message each way between the talk screen and bob's side of the test network, and
// watches the button image, the title's time and the level meter follow it. Before the screen
// opens, beforeTheTalkScreen() gives the virtual microphone a spoken phrase, and the same samples
// are encoded later as bob's answer. Pressing the button starts the message engine, whose packets
// arrive at bobsSide; the answer goes to the client's local port as a header, then voice, then an
// end. What the network causes comes with a delay, so it is awaited with until() and not checked
// at once.
class TalkScreenVoiceTest : public test::TalkWithBobFixture {
protected:
    void beforeTheTalkScreen() override {
        // The user let the client use the microphone, which hears a phrase.
        Tovik::setMicrophoneEnabled(true);
        // The rate asked for here must match the one given to setInput() below, or the phrase
        // would play at the wrong speed.
        phrase = test::speechSample(16000);
        ASSERT_FALSE(phrase.empty()) << "espeak-ng and sox make the phrase";
        kit::audio::AudioDevice::instance().virtualBackend()->setInput({16000, 1, phrase});
    }
    // The elapsed time in the title ("mm:ss.t"); -1 while it shows none.
    double shownSeconds() const {
        int minutes = 0;
        double seconds = 0;
        const std::string& title = talk->navigationItem()->title;
        // Both numbers must be read for a time to count: "01:02.5" gives 62.5, while an empty
        // title gives -1.
        return std::sscanf(title.c_str(), "%d:%lf", &minutes, &seconds) == 2 ? minutes * 60 + seconds : -1;
    }
    // The time shown goes on with the clock.
    void expectTimeRuns() {
        const double before = shownSeconds();
        ASSERT_GE(before, 0) << talk->navigationItem()->title;
        ui.advance(0.5);
        // The title shows tenths of a second, so two readings can be off by rounding. The
        // tolerance allows 0.35 to 0.65 s for an advance of 0.5 s.
        EXPECT_NEAR(shownSeconds() - before, 0.5, 0.15) << talk->navigationItem()->title;
    }
    std::shared_ptr<const kit::Image> talkButtonImage() const {
        return talk->layout()->buttonPressToTalk->imageForState(kit::ui::ControlState::Normal);
    }
    const std::shared_ptr<MessageManager>& engine() const { return Tovik::getClient()->getMessageManager(); }

    std::vector<int16_t> phrase;
};

TEST_F(TalkScreenVoiceTest, TheHeldButtonSendsToTheContactAndItsAnswerShowsAsReceiving) {
    ASSERT_TRUE(talk->layout()->buttonPressToTalk->enabled) << talk->layout()->labelUserDetails->text;
    ASSERT_TRUE(ui.press(talk->layout()->buttonPressToTalk));
    ASSERT_TRUE(until([&] { return engine()->isSending(); })) << "the press started a message";
    // Kept while the message is active, because its id is needed after the release to look up the
    // voice that bob received.
    const auto sent = engine()->getActiveMessageOut();
    ASSERT_NE(sent, nullptr);
    EXPECT_TRUE(until([&] { return talkButtonImage() == ThemeSettings::imageNamed("ts_talk_button_active.png"); }));
    EXPECT_TRUE(until([&] { return !bobsSide->messages().empty(); })) << "bob was asked to take the message";
    // Waits for a full second so that enough voice is on its way before the release.
    ASSERT_TRUE(until([&] { return shownSeconds() >= 1; })) << talk->navigationItem()->title;
    expectTimeRuns();
    EXPECT_TRUE(until([&] { return talk->layout()->levelMeterWide->level > 0; })) << "the meter shows the voice";
    ui.saveScreen("talk-sending");
    ui.release();
    EXPECT_TRUE(until([&] { return !engine()->isSending(); }));
    EXPECT_TRUE(until([&] { return talkButtonImage() == ThemeSettings::imageNamed("ts_talk_button_normal.png"); }));
    EXPECT_TRUE(until([&] { return !bobsSide->ends().empty(); })) << "bob heard the message's end";
    ASSERT_FALSE(bobsSide->voice(sent->messageId()).empty())
        << "the microphone's packets reached bob";

    // Bob answers.
    const int port = Server::get()->localPort();
    ASSERT_GT(port, 0);
    testnet::VoicePeer::OutgoingMessage answer;
    // The voice and the end sent below carry the same id, which ties them to this message.
    answer.messageId = 7;
    answer.header = testnet::VoicePeer::opusHeader();
    // The client's own public key, as this time the client is the recipient.
    answer.recipientKey = Tovik::getClient()->getRSAKeyPair()->getKeyPublic();
    bobsSide->sendMessage("127.0.0.1", port, answer);
    const auto packets = testnet::VoicePeer::encodeOpus(phrase);
    ASSERT_FALSE(packets.empty());
    // Sends only the first half of the packets and no end, so the screen stays in receiving while
    // it is checked.
    bobsSide->sendVoice("127.0.0.1", port, 7, {packets.begin(), packets.begin() + long(packets.size() / 2)});
    EXPECT_TRUE(
        until([&] { return talkButtonImage() == ThemeSettings::imageNamed("ts_talk_button_receiving.png"); }));
    EXPECT_EQ(talk->talkingUser(), nullptr) << "bob talks to this screen: no flip";
    expectTimeRuns();
    EXPECT_TRUE(until([&] { return talk->layout()->levelMeterWide->level > 0; })) << "the meter shows bob's voice";
    ui.saveScreen("talk-receiving-from-the-network");
    // The count must match what was sent: of 101 packets both places take 50, as the division
    // rounds down in each.
    bobsSide->sendEnd("127.0.0.1", port, 7, int32_t(packets.size() / 2));
    EXPECT_TRUE(until([&] { return talkButtonImage() == ThemeSettings::imageNamed("ts_talk_button_normal.png"); }));
    // With the message over, the title carries no time any more.
    EXPECT_EQ(talk->navigationItem()->title, "");
}

}  // namespace
}  // namespace tovik
