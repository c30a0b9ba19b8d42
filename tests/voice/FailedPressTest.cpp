// A press on a channel whose begin is not answered while the button is held: the
// user learns it did not go. Its entry is filed as failed, without audio and never
// resent, the failure is reported as that of any failed message, and a notice names
// the channel unless the channel's own refusal already says why.
#include "OutgoingVoiceSupport.h"

#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "testnet/ContactPeer.h"

#include <functional>

namespace tovik {
namespace {

using testnet::ContactPeer;
using testnet::VoicePeer;

// Drives presses on one channel through the client's messageStart and messageEnd, then compares
// what the event log and the history gained. Both keep growing over the cases of the loop, so a
// case first notes their sizes, and the helpers that end in Since look only past such a count. The
// channel is built anew for each case around the peer of that case and leaves the contact list at
// the end, so the next one starts with its own.
class FailedPress : public test::OutgoingVoiceTest {
protected:
    // The channel news served from the peer's location.
    std::shared_ptr<Channel> newsAt(const std::shared_ptr<ContactPeer>& at) {
        auto news = Channel::initWithName("news", false, true);
        news->setStatus(ContactStatusOnline);
        news->setPublicKey(at->publicKey());
        news->setLocations(locationsOf({at}, 10));
        news->setCodecs(7);
        client_->getContactList()->add(news);
        return news;
    }
    // The ready texts of the notices shown since the count given.
    std::vector<std::string> noticesSince(size_t before) const {
        // Toasts of other kinds are passed over, so a press refused with TT_CHANNEL_BUSY yields an
        // empty list here.
        std::vector<std::string> texts;
        const auto toasts = eventLog->of<ToastEvent>();
        for (size_t i = before; i < toasts.size(); ++i)
            if (toasts[i]->toastType() == ToastEvent::TT_TEXT_30) texts.push_back(toasts[i]->strObject());
        return texts;
    }
    // Unlike the texts above, nothing is filtered, so an extra notice of whatever kind makes the
    // comparison fail.
    std::vector<int> toastKindsSince(size_t before) const {
        std::vector<int> kinds;
        const auto toasts = eventLog->of<ToastEvent>();
        for (size_t i = before; i < toasts.size(); ++i) kinds.push_back(toasts[i]->toastType());
        return kinds;
    }
    // The count must come from an earlier look at the same log: with 2 codes before and 3 now, the
    // last one is returned, and with no new code the range is empty.
    std::vector<int> codesSince(size_t before) const {
        const auto codes = eventLog->errorCodes();
        return {codes.begin() + long(before), codes.end()};
    }
};

TEST_F(FailedPress, AChannelThatDoesNotAnswerInTimeLeavesAFailedEntryAndTellsTheUser) {
    useSpeech(16000);
    const std::string notice = SystemHelper::localize("voice_message_not_sent", "%name%", "news");
    struct Case {
        const char* what;
        // A function rather than a peer, so each location joins the network only when its own case
        // runs.
        std::function<std::shared_ptr<ContactPeer>()> location;
        // Let go after a second's hold, or held until the engine gives the message up.
        bool letGo;
        int32_t status;
        std::vector<int> codes;
        std::vector<int> toasts;
    };
    const Case cases[] = {
        {"answered at once", [&] { return add<VoicePeer>("news"); }, true, DeliveryStatus::Delivered, {}, {}},
        {"let go before the answer",
         [&] {
             auto late = add<VoicePeer>("news");
             // The answer is set to come after the button is let go, which happens about a second
             // into the press.
             late->setAnswerDelay(5);
             return late;
         },
         true, DeliveryStatus::Failed, {CLIENT_ERROR_MESSAGE_FAILED}, {ToastEvent::TT_TEXT_30}},
        {"no answer while held",
         [&] {
             auto silent = add<ContactPeer>("news");
             // Nothing ever comes back, so only the engine's own giving up can end this press
             // while it is held.
             silent->setBehaviour(ContactPeer::Behaviour::Nothing);
             return silent;
         },
         false, DeliveryStatus::Failed, {CLIENT_ERROR_MESSAGE_FAILED}, {ToastEvent::TT_TEXT_30}},
        {"refused by the channel",
         [&] {
             auto busy = add<ContactPeer>("news");
             // The channel's own refusal brings its busy toast, and the expected list has no
             // TT_TEXT_30 beside it: two notices for one press would fail.
             busy->setReplyBody({{"error", "channel busy"}});
             return busy;
         },
         false, DeliveryStatus::Failed, {CLIENT_ERROR_MESSAGE_FAILED}, {ToastEvent::TT_CHANNEL_BUSY}},
    };
    for (const Case& c : cases) {
        const auto news = newsAt(c.location());
        // These four counts must be taken before the start, since the checks below measure only
        // this press.
        const size_t codes = eventLog->errorCodes().size();
        const size_t toasts = eventLog->of<ToastEvent>().size();
        const size_t resends = history->resendList().size();
        const size_t added = history->addedCount();
        client_->messageStart(news, nullptr, std::nullopt, 0);
        if (c.letGo) {
            ASSERT_TRUE(run([&] { return engine()->getActiveMessageOut() != nullptr; })) << c.what;
            // A condition that is never true simply lets the time pass; the result is of no
            // interest.
            run([] { return false; }, 1.0);
        } else {
            // The button is still down here, as messageEnd comes only afterwards: the new error
            // code has to come from the engine, not from the release.
            ASSERT_TRUE(run([&] { return eventLog->errorCodes().size() > codes; }, 40, 0.1))
                << c.what << ": never gave up";
        }
        client_->messageEnd();
        // After the release a message may still be working in the background, so both places must
        // be empty before its outcome is read.
        ASSERT_TRUE(run([&] {
            return !engine()->getActiveMessageOut() && engine()->getBackgroundMessagesOut().empty();
        }, 20, 0.1)) << c.what;
        // Half a second more lets a late second code or notice arrive, which the exact comparisons
        // below would then catch.
        run([] { return false; }, 0.5, 0.1);

        ASSERT_GT(history->addedCount(), added) << c.what << ": the press is in the history";
        // The newest entry belongs to this press; the cast gives null if something other than
        // outgoing voice was filed last.
        const auto item = std::dynamic_pointer_cast<HistoryItemAudioOut>(history->added.back());
        ASSERT_NE(item, nullptr) << c.what;
        EXPECT_EQ(item->getStatus(), c.status) << c.what;
        EXPECT_EQ(codesSince(codes), c.codes) << c.what;
        EXPECT_EQ(toastKindsSince(toasts), c.toasts) << c.what;
        if (c.status == DeliveryStatus::Failed) {
            EXPECT_EQ(item->duration(), 0) << c.what << ": nothing was recorded";
            EXPECT_FALSE(item->willRetry()) << c.what;
        }
        // Only the general notice carries the localized text with the channel's name, so the other
        // cases have no text to compare.
        if (c.toasts == std::vector<int>{ToastEvent::TT_TEXT_30}) {
            EXPECT_EQ(noticesSince(toasts), std::vector<std::string>{notice}) << c.what;
        }
        EXPECT_EQ(history->resendList().size(), resends) << c.what << ": a channel message is not resent";
        client_->getContactList()->remove(news);
    }
}

}  // namespace
}  // namespace tovik
