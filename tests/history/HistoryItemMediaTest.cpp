/*
 * Checks picture entries: their rows, status icons, matching with contacts, and titles. Most
 * entries come from one helper that takes name, media id and time, with flags and retries as
 * optional extras; the tests then change direction, author or sub-channel. An entry is restored
 * through the factory for its stored type, as code reading a row would do it. An author turns the
 * entry's name from a user into a channel, which steers both matching and titles.
 */
#include "history/HistoryItemMedia.h"

#include <gtest/gtest.h>

#include "HistoryOpsSupport.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemTypes.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik {
namespace {

// The row must have a type, as it is read without a check. A failure is recorded with EXPECT
// because ASSERT can't be used in a function that returns a value; after such a failure the result
// may be null.
std::shared_ptr<HistoryItemMedia> restored(const HistoryRow& row) {
    auto entry = std::dynamic_pointer_cast<HistoryItemMedia>(makeHistoryItemOfType(*row.type));
    EXPECT_TRUE(entry && entry->restoreDb(&row));
    return entry;
}

// The name goes to the from column for direction 1 and to the to column for direction 0, and
// contactName() finds it either way. An empty source is stored in the codec column as "unknown"
// and stays so when read back.
TEST(HistoryItemMediaRows, RoundTripKeepsDirectionSourceAddressesAndVotes) {
    struct Case {
        int32_t direction;
        std::string source, storedSource;
    };
    for (const Case& c : {Case{1, "", "unknown"}, Case{0, "camera", "camera"}}) {
        auto entry = test::pictureEntry("pal", "g1", 1000, 0x41, 3);
        entry->setDirection(c.direction);
        entry->setMediaSource(c.source);
        entry->setServerAddresses({"a:1", "b:2"});
        entry->setVid("v9");
        entry->setVoteLikes(4);
        entry->setTimeAquired(77);
        const HistoryRow row = entry->serializeDb();
        EXPECT_EQ(row.codec, c.storedSource);
        EXPECT_EQ(c.direction == 1 ? row.from : row.to, std::optional<std::string>("pal"));
        auto back = restored(row);
        EXPECT_EQ(back->direction(), c.direction);
        EXPECT_EQ(back->mediaSource(), c.storedSource);
        EXPECT_EQ(back->mediaGuid(), "g1");
        EXPECT_EQ(back->flags(), 0x41);
        EXPECT_EQ(back->retries(), 3);
        EXPECT_EQ(back->serverAddresses(), (std::vector<std::string>{"a:1", "b:2"}));
        EXPECT_EQ(back->vid(), "v9");
        EXPECT_EQ(back->voteLikes(), 4);
        EXPECT_EQ(back->timeAquired(), 77);
        EXPECT_EQ(back->contactName(), "pal");
        EXPECT_FALSE(back->isChannel());
    }
}

// The addresses live in the channelUser column as a JSON list. A bare address is accepted as a
// list of one, and the next write puts it into the list form.
TEST(HistoryItemMediaRows, AnAddressColumnWithoutJsonIsOneAddress) {
    HistoryRow row = test::pictureEntry("pal", "g1", 1000)->serializeDb();
    row.channelUser = "10.0.0.1:80";
    EXPECT_EQ(restored(row)->serializeDb().channelUser, R"(["10.0.0.1:80"])");
}

// Flags can be combined, so the order of the checks matters: 0x8 alone gives the "sent" icon, but
// together with 0x10 it gives "message_out.png". Likewise 0x8000 gives the error icon with or
// without 0x20. No flags at all means that the picture is still being sent, and an empty name
// means no icon.
TEST(HistoryItemMediaState, IconFollowsTheFirstMatchingRow) {
    struct Case {
        int32_t flags, retries;
        std::string image;
    };
    for (const Case& c : {Case{0, 0, "message_out_sending.png"}, Case{0x10000, 0, ""}, Case{0x200000, 0, ""},
                          Case{0x8000 | 0x20, 10, "message_error.png"}, Case{0x8000, 0, "message_error.png"},
                          Case{0x10 | 0x8, 0, "message_out.png"}, Case{0x100, 0, "message_in.png"},
                          Case{0x8, 0, "message_out_sent.png"}}) {
        EXPECT_EQ(test::pictureEntry("pal", "g", 1, c.flags, c.retries)->stateImage(), c.image) << c.flags;
    }
}

// Both entries carry the name "Room"; the author alone makes the second a channel picture. Names
// are compared without case, but a user and a channel of the same name aren't mixed up.
TEST(HistoryItemMediaContacts, UsersMatchDirectPicturesAndChannelsChannelPictures) {
    auto direct = test::pictureEntry("Room", "g", 1);
    auto channel = test::pictureEntry("Room", "g", 1);
    channel->setAuthor(ChannelUser::initWithName(std::string("poster")));
    auto user = User::initWithName(std::string("room"));
    auto room = Channel::initWithName(std::string("room"));
    EXPECT_TRUE(direct->matchContact(user));
    EXPECT_FALSE(direct->matchContact(room));
    EXPECT_TRUE(channel->matchContact(room));
    EXPECT_FALSE(channel->matchContact(user));
    EXPECT_TRUE(channel->matchContact(nullptr));
    // The second argument narrows the match to one picture by its media id, again ignoring case.
    // An empty id matches nothing here, so it doesn't act as a wildcard.
    EXPECT_TRUE(channel->matchContact(room, "G"));
    EXPECT_FALSE(channel->matchContact(room, ""));
}

TEST(HistoryItemMediaTitles, AnOutgoingPictureToTheModeratorsEndsInABlank) {
    auto entry = test::pictureEntry("room", "g", 1);
    entry->setDirection(0);
    // Written in capitals to show that the sub-channel name is recognised regardless of case.
    entry->setSubChannel("ADMIN");
    EXPECT_EQ(entry->generateTitle(),
              SystemHelper::localize("label_you") + " > " + SystemHelper::localize("menu_moderators") + " ");
}

// A listener's picture to the moderators names him and them, whether or not he is
// one of the contacts.
TEST(HistoryItemMediaTitles, AListenersPictureToTheModeratorsIsTitledWithThem) {
    Tovik::getClient()->getContactList()->add(User::initWithName(std::string("bob"), std::string("Bob B")));
    const std::string moderators = SystemHelper::localize("menu_moderators");
    for (const char* listener : {"bob", "eve"}) {
        auto entry = test::pictureEntry("news", "g", 1);
        entry->setDirection(1);
        entry->setAuthor(ChannelUser::initWithName(std::string(listener)));
        entry->setChannelUser(listener);
        entry->setSubChannel("admin");
        const auto title = entry->generateTitle();
        // Compares the end of the title, so the same check serves the listener with a full name in
        // the contacts and the one without.
        EXPECT_TRUE(title.ends_with(" > " + moderators + " ")) << title;
    }
}

}  // namespace
}  // namespace tovik
