// Pushed block updates: each kind's change of the channel, the own flags, the
// incoming history entry, the toast, the notice and event 54.
#include "PushedUpdatesFixture.h"

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemChannelAction.h"
#include "history/HistoryItemKind.h"
#include "history/HistoryItemMedia.h"
#include "history/HistoryRow.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "ptt/PTTController.h"
#include "support/RecordingPttHub.h"

#include <functional>

namespace tovik::test {
namespace {

// Pushes signed block updates at one listed channel and reads the results back from the channel,
// the history, the event log and the push-to-talk state. BlockUpdates prepares the channel, and
// the parameterised EachKind runs one pushed key per KindCase with the same checks for each. The
// remaining tests cover bodies with several keys, updates that name the user herself, durations,
// picture removal and signatures. Channel state is read directly after a push, while history
// entries arrive later and are waited for.
struct KindCase {
    const char* key;
    // Evaluated once, straight after the push and before the wait for the history entry.
    std::function<bool(const Channel&)> changed;
    int historyKind, toast;
    // True expects exactly one EVENT_CONTACTS_CHANGED, false expects none.
    bool notice;
};

// GoogleTest finds this by argument-dependent lookup and prints the key for a failing case.
// Without it the parameter would be dumped as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.key; }

// Returns the role bits of an online user, or -1 for a name that is not online. Since -1 has every
// bit set, the mute checks in kKinds need amy and ben to be on the online list, as SetUp arranges.
int roleOf(const Channel& channel, const std::string& name) {
    for (const auto& user : channel.onlineUsers()->getArray())
        if (user->name() == name) return user->role();
    return -1;
}

class BlockUpdates : public PushedUpdatesTest {
protected:
    void SetUp() override {
        PushedUpdatesTest::SetUp();
        // Updates pushed with clubPair_ are accepted only while the channel holds the matching
        // public key. A push signed with another pair is dropped, as the last test shows.
        club_->setPublicKey(clubPair_->getKeyPublic());
        const std::vector<std::shared_ptr<ChannelUser>> online = {ChannelUser::initWithName("amy"),
                                                                  ChannelUser::initWithName("ben")};
        club_->setOnlineUserList(&online);
        // From here amy is made moderator, admin, trusted, muted and blocked, so that each remove
        // or un- key has something to take away. Ben gets none of it, so whatever an add key gives
        // him must come from the push.
        club_->addModerator("amy");
        club_->addAdmin("amy");
        club_->addTrusted("amy");
        club_->addMutedChannelUser("amy");
        club_->addBlockedUserEx(BlockedUserEntry::initWithUser("amy", "olga", 1));
        list_->add(club_);
    }
    // Filters the queue of items handed to the store, not items(), where pictureBy puts its
    // picture. Other item types fail the cast and are skipped. The result is a snapshot, so a
    // later push needs a new call.
    std::vector<std::shared_ptr<HistoryItemChannelAction>> entries() const {
        std::vector<std::shared_ptr<HistoryItemChannelAction>> actions;
        for (const auto& item : history_->storeItems().queue())
            if (auto action = std::dynamic_pointer_cast<HistoryItemChannelAction>(item)) actions.push_back(action);
        return actions;
    }
    // Puts a picture straight into the history without a push. The fields are filled in before
    // insertSorted, because a sorted insert places the item by the values it has at that moment.
    // The returned pointer is what the caller later looks up with contains().
    std::shared_ptr<HistoryItemMedia> pictureBy(const std::string& author, double time) {
        auto picture = std::make_shared<HistoryItemMedia>();
        picture->setImageMessage(std::make_shared<ImageMessage>("g" + std::to_string(time)));
        picture->setContactName(std::string("club"));
        picture->setTimestamp(time);
        picture->setItemId(History::generateId());
        picture->setAuthor(ChannelUser::initWithName(author));
        history_->items().insertSorted(picture, HistoryItem::getCompareBlockTime());
        return picture;
    }

    std::shared_ptr<Channel> club_ = Channel::initWithName("club");
    const std::shared_ptr<RsaKeyPairImpl> clubPair_ = std::make_shared<RsaKeyPairImpl>(1024);
};

class EachKind : public BlockUpdates, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EachKind, ChangesTheChannelRecordsToastsAndAnnounces) {
    const auto& c = GetParam();
    // rfind(prefix, 0) == 0 is a starts-with test: "remove_admin" and "unmuted" aim at amy, while
    // "add_admin", "muted" and "kicked" aim at ben.
    const std::string target = std::string(c.key).rfind("remove", 0) == 0 || std::string(c.key).rfind("un", 0) == 0
                                   ? "amy"
                                   : "ben";
    push(clubPair_.get(), "club", Pushes::blockUpdate({{c.key, target}, {"on_behalf", "olga"}}));
    // There is no polling here: the channel must already be changed when push returns.
    EXPECT_TRUE(c.changed(*club_));
    ASSERT_TRUE(eventually([&] { return !entries().empty(); }));
    const auto recorded = entries();
    // Fatal on purpose, since the checks below index recorded[0]. It also catches an update that
    // is recorded twice.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]->type(), c.historyKind);
    EXPECT_EQ(recorded[0]->channelName(), "club");
    const auto toasts = eventsOf<ToastEvent>();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->toastType(), c.toast);
    EXPECT_EQ(toasts[0]->subject(), "club");
    EXPECT_EQ(toasts[0]->strObject(), target);
    EXPECT_EQ(toasts[0]->strObject2(), "olga");
    EXPECT_EQ(count(EVENT_CONTACTS_CHANGED), c.notice ? 1u : 0u);
    // Expected for each kind, "kicked" included, unlike the contacts notice above.
    EXPECT_EQ(count(EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED), 1u);
}

// The predicates also fix how the two staff roles hang together: add_admin makes ben a moderator
// too, add_moderator does not make him an admin, and removing either role from amy takes both. A
// kick has no channel state to check, so its predicate is simply true.
const KindCase kKinds[] = {
    {"add_admin", [](const Channel& ch) { return ch.isUserAdmin("ben") && ch.isUserModerator("ben"); },
     HistoryItemKindAddAdmin, ToastEvent::TT_ADD_ADMIN, true},
    {"remove_admin", [](const Channel& ch) { return !ch.isUserAdmin("amy") && !ch.isUserModerator("amy"); },
     HistoryItemKindRemoveAdmin, ToastEvent::TT_REMOVE_ADMIN, true},
    {"add_moderator", [](const Channel& ch) { return ch.isUserModerator("ben") && !ch.isUserAdmin("ben"); },
     HistoryItemKindAddModerator, ToastEvent::TT_ADD_MODERATOR, true},
    {"remove_moderator", [](const Channel& ch) { return !ch.isUserModerator("amy") && !ch.isUserAdmin("amy"); },
     HistoryItemKindRemoveModerator, ToastEvent::TT_REMOVE_MODERATOR, true},
    {"blocked", [](const Channel& ch) { return ch.isUserBlockedEx("ben"); }, HistoryItemKindBlock,
     ToastEvent::TT_USER_BLOCKED, true},
    {"unblocked", [](const Channel& ch) { return !ch.isUserBlockedEx("amy"); }, HistoryItemKindUnblock,
     ToastEvent::TT_USER_UNBLOCKED, true},
    {"muted", [](const Channel& ch) { return roleOf(ch, "ben") & ChannelRoleMuted; }, HistoryItemKindMute,
     ToastEvent::TT_USER_MUTED, true},
    {"unmuted", [](const Channel& ch) { return !(roleOf(ch, "amy") & ChannelRoleMuted); }, HistoryItemKindUnMute,
     ToastEvent::TT_USER_UNMUTED, true},
    {"kicked", [](const Channel&) { return true; }, HistoryItemKindKick, ToastEvent::TT_KICKED_FROM_CHANNEL, false},
    {"add_trusted", [](const Channel& ch) { return ch.isUserTrusted("ben"); }, HistoryItemKindAddTrust,
     ToastEvent::TT_ADD_TRUSTED, true},
    {"remove_trusted",
     [](const Channel& ch) {
         // Kept in a local so that both iterators passed to find belong to the same container.
         const auto trusted = ch.getTrustedUsers();
         return std::find(trusted.begin(), trusted.end(), "amy") == trusted.end();
     }, HistoryItemKindRemoveTrust,
     ToastEvent::TT_REMOVE_TRUSTED, true},
};

// The key becomes the last part of the test name. GoogleTest accepts only letters, digits and
// underscores there and wants each name unique, so a new key must fit that.
INSTANTIATE_TEST_SUITE_P(Kinds, EachKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.key); });

// The rows share one channel and run in order; the third works because amy is still blocked from
// SetUp. In the first row "add_moderator" comes first both as written and alphabetically, so
// remove_admin does not win by its position. The last row spells the own name "Ann" to show that
// case does not matter.
TEST_F(BlockUpdates, TheFirstKindNamingAUserIsActedOnAndTheOwnBlockIsPassedOver) {
    struct Case {
        const char* what;
        json body;
        int toast;  // 0: nothing happens
    };
    const std::vector<Case> cases = {
        {"remove_admin before add_moderator", {{"add_moderator", "ben"}, {"remove_admin", "amy"}},
         ToastEvent::TT_REMOVE_ADMIN},
        {"an empty name is passed over", {{"add_admin", ""}, {"add_trusted", "ben"}}, ToastEvent::TT_ADD_TRUSTED},
        {"the own block with an unblock", {{"blocked", "ann"}, {"unblocked", "amy"}}, ToastEvent::TT_USER_UNBLOCKED},
        {"the own block alone", {{"blocked", "Ann"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Toasts pile up over the rows, so each row is judged by the difference from this count.
        const size_t before = eventsOf<ToastEvent>().size();
        push(clubPair_.get(), "club", Pushes::blockUpdate(c.body));
        const auto toasts = eventsOf<ToastEvent>();
        ASSERT_EQ(toasts.size() - before, c.toast ? 1u : 0u);
        // For a row that expects nothing, back() would still be the toast of an earlier row.
        if (c.toast) {
            EXPECT_EQ(toasts.back()->toastType(), c.toast);
        }
    }
    EXPECT_FALSE(club_->isUserBlockedEx("ann"));
}

TEST_F(BlockUpdates, OwnFlagsFollowTheOwnPromotionsAndMutes) {
    const auto pttHub = RecordingPttHub::install();
    pttHub->list(club_);
    PTTController::instance().activateContact(club_);
    settlePtt();
    hub_->setUsername("ann");  // the name the channel knows the user by
    push(clubPair_.get(), "club", Pushes::blockUpdate({{"add_admin", "ann"}}));
    EXPECT_TRUE(club_->isAdmin());
    EXPECT_TRUE(club_->isUserModerator("ann")) << "listed among the moderators";
    EXPECT_FALSE(club_->isModerator()) << "the own moderator flag is the moderator role alone";
    // Only the moderator role is named, yet the admin flag must go as well, as for amy in kKinds.
    push(clubPair_.get(), "club", Pushes::blockUpdate({{"remove_moderator", "ann"}}));
    EXPECT_FALSE(club_->isAdmin());
    EXPECT_FALSE(club_->isModerator());

    club_->setStatus(ContactStatusOnline);
    PTTController::instance().pttDown("test", nullptr);
    settlePtt();
    // Makes sure she is really talking; otherwise the released button checked after the mute would
    // prove nothing.
    ASSERT_TRUE(PTTController::instance().inputPttDown());
    push(clubPair_.get(), "club", Pushes::blockUpdate({{"muted", "ann"}, {"duration", 600}}));
    settlePtt();
    EXPECT_TRUE(club_->amIMuted());
    EXPECT_FALSE(PTTController::instance().inputPttDown());
    push(clubPair_.get(), "club", Pushes::blockUpdate({{"unmuted", "ann"}}));
    EXPECT_FALSE(club_->amIMuted());
}

// A duration of 600 is stored as 600.0, and an update without one is stored as -1.0. Waiting for
// both entries first makes indexes 0 and 1 valid, in the order of the pushes.
TEST_F(BlockUpdates, DurationsReachTheHistoryAsSeconds) {
    push(clubPair_.get(), "club", Pushes::blockUpdate({{"blocked", "ben"}, {"duration", 600}}));
    push(clubPair_.get(), "club", Pushes::blockUpdate({{"muted", "ben"}}));
    ASSERT_TRUE(eventually([&] { return entries().size() == 2; }));
    EXPECT_EQ(entries()[0]->serializeDb().duration, 600.0);
    EXPECT_EQ(entries()[1]->serializeDb().duration, -1.0);
}

TEST_F(BlockUpdates, ABlockRemovesTheLastPictureForThoseWhoCannotModerate) {
    struct Case {
        const char* what;
        bool moderator, voiceAfter, removed;
    };
    const std::vector<Case> cases = {
        {"a listener", false, false, true},
        {"a voice message follows", false, true, false},
        {"a moderator keeps it", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the history so that a picture or voice message of an earlier row cannot
        // influence this one.
        history_->items().reset();
        // Ownership is what lets the user moderate in the third row.
        club_->setIsMine(c.moderator);
        const auto picture = pictureBy("ben", 10);
        // The voice message at 11 follows the picture at 10 from the same author, so the picture
        // is no longer ben's last item and stays.
        if (c.voiceAfter) {
            auto voice = std::make_shared<HistoryItemAudioIn>();
            voice->setTimestamp(11);
            voice->setItemId(History::generateId());
            voice->setAuthor(ChannelUser::initWithName(std::string("ben")));
            voice->setFrom(std::string("club"));
            history_->items().insertSorted(voice, HistoryItem::getCompareBlockTime());
        }
        push(clubPair_.get(), "club", Pushes::blockUpdate({{"blocked", "ben"}}));
        EXPECT_EQ(!history_->items().contains(picture), c.removed);
    }
}

TEST_F(BlockUpdates, AnUnverifiableUpdateChangesNothing) {
    // Has to exist before the push, or the log line would be missed.
    kit::log::Capture capture;
    push(otherPair_.get(), "club", Pushes::blockUpdate({{"blocked", "ben"}}));
    EXPECT_TRUE(capture.contains("[QC]onChannelBlockUpdate invalid signature club"));
    // The supernode's word needs its signature; "channel" then names the channel.
    forged(Pushes::blockUpdate({{"channel", "club"}, {"blocked", "ben"}}));
    EXPECT_FALSE(club_->isUserBlockedEx("ben"));
    // A rejected update is silent towards listeners: no toast, no notice and no error event.
    EXPECT_TRUE(events_->types().empty());
    // The same body as the forged one, now properly signed. That it takes effect shows that the
    // signature alone made the difference.
    fromSupernode(Pushes::blockUpdate({{"channel", "club"}, {"blocked", "ben"}}));
    EXPECT_TRUE(club_->isUserBlockedEx("ben"));
}

}  // namespace
}  // namespace tovik::test
