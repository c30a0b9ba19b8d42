/*
 * Checks how text alerts and shared locations behave as history items, first as database rows and
 * then through the answers they give about status, retry, contacts and texts. Row tests serialize
 * an item, look at the columns and restore them into an empty item. The tests on shared behaviour
 * put the same values into one alert and one location and expect equal answers, save where the two
 * kinds are meant to differ. The contact and title tests work on the contact list of the
 * process-wide client, so what they add stays there for tests that run later.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemLocation.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"

namespace tovik {
namespace {

// An author with a crosslink, whose full name ("Bob Full") and crosslink sender name ("Bobby")
// differ on purpose, so that a check can tell which of the two survived a trip through the row.
std::shared_ptr<ChannelUser> linkedAuthor() {
    return ChannelUser::initWithName(std::string("bob"), std::string("Bob Full"), 0, 0, std::string("link1"),
                                     std::string("Acme"), std::string("http://logo"), std::string("Bobby"));
}

// Writes the item to a row and reads it into a default-constructed one, so the values checked
// afterwards come from the row and not from the source item. The caller can get a copy of the row
// through written. It uses EXPECT because the ASSERT macros need a function that returns void.
template <class Item>
std::shared_ptr<Item> roundTrip(const Item& item, HistoryRow* written = nullptr) {
    HistoryRow row = item.serializeDb();
    if (written) *written = row;
    auto restored = std::make_shared<Item>();
    EXPECT_TRUE(restored->restoreDb(&row));
    return restored;
}

TEST(HistoryItemAlertRow, ColumnsAndRoundTrip) {
    // An outgoing alert. The numbers differ from each other (level 3, retry count 4, recipients 9,
    // flags 0x21), so two swapped columns would show up.
    auto sent = HistoryItemAlert::initWithTimestamp(1700000000, "A0000000000000000000000000000001", false,
                                                    std::string("pal"), false, std::string("hello"), 3,
                                                    nullptr, true);
    sent->setRetryCount(4);
    sent->setRecipients(9);
    sent->setFlags(0x21);
    sent->setVoteId("vote-1");
    HistoryRow row;
    auto back = roundTrip(*sent, &row);
    EXPECT_EQ(row.type, "am");
    EXPECT_EQ(row.alertMessage, "hello");
    // The direction has no check of its own here: an outgoing item puts the contact name in "to"
    // and leaves "from" null, and a received one does the reverse.
    EXPECT_EQ(row.to, "pal");
    EXPECT_EQ(row.from, std::nullopt);
    EXPECT_EQ(row.int2, 4);
    EXPECT_EQ(row.int3, 3);
    EXPECT_EQ(row.int4, 9);
    EXPECT_EQ(row.int8, 1);
    EXPECT_EQ(row.duration, 0x21);
    EXPECT_EQ(row.string1, "A0000000000000000000000000000001");

    EXPECT_FALSE(back->isIncoming());
    EXPECT_EQ(back->contactName(), "pal");
    EXPECT_EQ(back->alertMessage(), "hello");
    EXPECT_EQ(back->getRetryCount(), 4);
    EXPECT_EQ(back->level(), 3);
    EXPECT_EQ(back->recipients(), 9);
    EXPECT_EQ(back->flags(), 0x21);
    EXPECT_TRUE(back->sendingLocation());
    EXPECT_EQ(back->messageGuid(), sent->messageGuid());
    EXPECT_EQ(back->voteId(), std::nullopt);  // kept in memory only
    // Comparing whole rows also covers the columns that are not checked one by one above. It holds
    // although the vote id is lost, because that id never reaches the row.
    EXPECT_EQ(back->serializeDb(), row);

    // The same trip for an alert received on a channel, where the contact name is that of the
    // channel and the person who wrote it is the author.
    auto received = HistoryItemAlert::initWithTimestamp(1700000000, "A0000000000000000000000000000002", true,
                                                        std::string("room"), true, std::string("hi"), 0,
                                                        linkedAuthor(), false);
    auto in = roundTrip(*received, &row);
    EXPECT_EQ(row.from, "room");
    EXPECT_EQ(row.to, std::nullopt);
    EXPECT_TRUE(in->isIncoming());
    EXPECT_TRUE(in->contactChannel());
    // An alert keeps the crosslink sender name in its row; the location test below expects it to
    // be gone.
    EXPECT_EQ(in->author()->getCrosslinkSenderName(), "Bobby");
}

// The channel flag is read from int7 or from int1, and either being nonzero is enough: 0/1 and 1/0
// both give a channel, 0/0 does not. Reading int7 alone would turn older channel alerts into
// direct ones.
TEST(HistoryItemAlertRow, OlderRowsKeptTheChannelFlagInInt1) {
    struct Case {
        int32_t int7, int1;
        bool channel;
    };
    for (const Case& c : std::vector<Case>{{0, 0, false}, {0, 1, true}, {1, 0, true}, {1, 7, true}}) {
        HistoryRow row;
        row.type = "am";
        row.int7 = c.int7;
        row.int1 = c.int1;
        HistoryItemAlert alert;
        ASSERT_TRUE(alert.restoreDb(&row));
        EXPECT_EQ(alert.contactChannel(), c.channel) << c.int7 << "/" << c.int1;
    }
}

TEST(HistoryItemLocationRow, ColumnsAndRoundTrip) {
    auto item = HistoryItemLocation::initWithTimestamp(1700000000, "L0000000000000000000000000000001", true,
                                                       std::string("room"), true, linkedAuthor(), 52.520008,
                                                       -13.404954, std::string("  Alexanderplatz\n"), 17.25);
    item->setServerId("srv-7");
    item->setRetryCount(2);
    HistoryRow row;
    auto back = roundTrip(*item, &row);
    EXPECT_EQ(row.type, "loc");
    EXPECT_EQ(row.from, "room");
    // The retry count sits in int1 here, while an alert has it in int2. A location therefore can't
    // use int1 as a fallback for the channel flag as alerts do.
    EXPECT_EQ(row.int1, 2);
    // string4 holds the address, the column the base class uses for the server id; that is why the
    // server id moves to string10.
    EXPECT_EQ(row.string4, "  Alexanderplatz\n");
    EXPECT_EQ(row.string10, "srv-7");
    // The full name is checked in string6 because string2, where the base writes it as well, is
    // taken by a coordinate in a location row.
    EXPECT_EQ(row.string6, "Bob Full");

    // Coordinates are compared without a tolerance, so their stored form must carry enough digits
    // to give back the identical double.
    EXPECT_EQ(back->latitude(), 52.520008);
    EXPECT_EQ(back->longitude(), -13.404954);
    EXPECT_EQ(back->accuracy(), 17.25);
    // The address is stored and restored with its blanks and line break; trimming happens only
    // when the description is made.
    EXPECT_EQ(back->reverseGeocodedLocation(), "  Alexanderplatz\n");
    EXPECT_EQ(back->generateDescription(), "Alexanderplatz");
    EXPECT_EQ(back->getRetryCount(), 2);
    EXPECT_TRUE(back->isIncoming());
    // The columns the location reuses do not leak into the server id and the author.
    EXPECT_EQ(back->getServerId(), "srv-7");
    ASSERT_TRUE(back->author());
    EXPECT_EQ(back->author()->fullName(), "Bob Full");
    // The row of a location has no room for the crosslink sender name, so the author comes back
    // with the full name but without "Bobby".
    EXPECT_EQ(back->author()->getCrosslinkSenderName(), std::nullopt);
    EXPECT_EQ(back->serializeDb(), row);
}

TEST(HistoryItemLocationRow, UnreadableAndEmptyColumns) {
    HistoryRow row;
    row.type = "loc";
    // The coordinates are kept as text. Text that is no number and empty text both read as 0, and
    // the restore still succeeds.
    row.string2 = "abc";
    row.string3 = "";
    // Both name columns are present but empty. The item then counts as received, so an empty
    // "from" still decides the direction, and the contact name is empty rather than missing.
    row.from = "";
    row.to = "";
    HistoryItemLocation item;
    ASSERT_TRUE(item.restoreDb(&row));
    EXPECT_EQ(item.latitude(), 0);
    EXPECT_EQ(item.longitude(), 0);
    EXPECT_TRUE(item.isIncoming());
    EXPECT_EQ(item.contactName(), "");
    EXPECT_EQ(item.generateDescription(), SystemHelper::localize("send_location_default"));
}

TEST(HistoryItemMessageCreation, StartingStatus) {
    // Fixes the clock at a time with a fraction, so the checks can tell whole seconds from the
    // exact time.
    kit::Clock::useManualTime(1700000000.75);
    // A timestamp of 0 stands for the current time. This path drops the fraction: 1700000000.75
    // becomes 1700000000.0, for both the timestamp and the status time.
    auto location = HistoryItemLocation::initWithTimestamp(0, false, std::string("pal"), false, nullptr, 1, 2,
                                                           std::nullopt, 3);
    EXPECT_EQ(location->getTimestamp(), 1700000000.0);
    EXPECT_EQ(location->getStatus(), DeliveryStatus::Sent);
    EXPECT_EQ(location->getStatusTime(), 1700000000.0);
    EXPECT_TRUE(location->read());
    // A generated id needs exactly 32 characters, since restoring a row replaces an id of another
    // length.
    EXPECT_EQ(location->itemId()->size(), 32u);
    EXPECT_EQ(location->messageGuid(), location->itemId());

    // An outgoing alert to a channel starts as sent and can't be retried, while the one to a user
    // below starts without a status and waits to be sent. Created this way, an alert keeps the
    // fraction of the clock.
    auto toChannel = HistoryItemAlert::initWithIncoming(false, std::string("room"), true, std::string("x"), 0, 1,
                                                        nullptr, false);
    EXPECT_EQ(toChannel->getStatus(), DeliveryStatus::Sent);
    EXPECT_EQ(toChannel->getTimestamp(), 1700000000.75);
    EXPECT_FALSE(toChannel->canRetry());
    auto toUser = HistoryItemAlert::initWithIncoming(false, std::string("pal"), false, std::string("x"), 0, 1,
                                                     nullptr, false);
    EXPECT_EQ(toUser->getStatus(), DeliveryStatus::None);
    EXPECT_TRUE(toUser->isPendingSend());
    // The clock stands still between the two calls, so ids must not depend on the time alone.
    EXPECT_NE(toUser->itemId(), toChannel->itemId());
}

// The retry answers, which text alerts and locations share.
TEST(HistoryItemMessageRetry, Answers) {
    struct Case {
        std::string name;
        bool incoming, channel;
        int32_t status;
        double statusTime;
        std::optional<std::string> serverId;
        int32_t retryCount;
        bool live;
        bool canRetry, willRetry, pendingSend, pendingOffline;
    };
    // The largest retry count marks an item that is not to be sent again by itself. It turns off
    // isPendingSend but leaves canRetry and willRetry as they are.
    constexpr int32_t kNever = std::numeric_limits<int32_t>::max();
    // Reading the rows: canRetry needs a direct contact and a status time other than 0, and for a
    // received item also a server id. willRetry fails in addition once the status is 3
    // (delivered). isPendingSend further needs an outgoing item that is not live and whose count
    // is not kNever. isPendingOffline looks at less: an outgoing item with status 0 has it, even
    // on a channel or without a status time.
    const std::vector<Case> cases = {
        {"sent, waiting", false, false, 0, 5, std::nullopt, 0, false, true, true, true, true},
        {"sent, live", false, false, 0, 5, std::nullopt, 0, true, true, true, false, true},
        {"sent, never again", false, false, 0, 5, std::nullopt, kNever, false, true, true, false, true},
        {"sent, delivered", false, false, 3, 5, std::nullopt, 0, false, true, false, false, false},
        {"sent, no status time", false, false, 0, 0, std::nullopt, 0, false, false, false, false, true},
        {"sent to a channel", false, true, 0, 5, std::nullopt, 0, false, false, false, false, true},
        {"received without server id", true, false, 0, 5, std::nullopt, 0, false, false, false, false, false},
        {"received with server id", true, false, 0, 5, std::string("s"), 0, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto alert = HistoryItemAlert::initWithTimestamp(10, "A0000000000000000000000000000003", c.incoming,
                                                         std::string("pal"), c.channel, std::string("t"), 0,
                                                         nullptr, false);
        auto location = HistoryItemLocation::initWithTimestamp(10, "L0000000000000000000000000000003", c.incoming,
                                                               std::string("pal"), c.channel, nullptr, 0, 0,
                                                               std::nullopt, 0);
        for (HistoryItem* item : {static_cast<HistoryItem*>(alert.get()), static_cast<HistoryItem*>(location.get())}) {
            // Set after creation, because the factory functions pick a starting status and time of
            // their own.
            item->setStatus(c.status, c.statusTime);
            item->setServerId(c.serverId);
            item->setRetryCount(c.retryCount);
            item->setLive(c.live);
            EXPECT_EQ(item->canRetry(), c.canRetry) << item->type();
            EXPECT_EQ(item->willRetry(), c.willRetry) << item->type();
            EXPECT_EQ(item->isPendingSend(), c.pendingSend) << item->type();
            EXPECT_EQ(item->isPendingOffline(), c.pendingOffline) << item->type();
        }
    }
}

TEST(HistoryItemMessageState, Images) {
    struct Case {
        bool incoming, channel;
        int32_t status;
        double statusTime;
        std::string image;
    };
    // A received item has one image whatever its status. An outgoing one with status 0 shows
    // message_out.png while its status time is 0 and uploaded_light.png once that time is set,
    // here to 9. Status 2 gives message_out_sent.png for a user but message_out.png for a channel.
    // An unknown code such as 7 gives an empty name.
    const std::vector<Case> cases = {
        {true, false, 3, 1, "message_in.png"},      {false, false, 0, 0, "message_out.png"},
        {false, false, 0, 9, "uploaded_light.png"}, {false, false, 1, 9, "message_error.png"},
        {false, false, 2, 9, "message_out_sent.png"}, {false, true, 2, 9, "message_out.png"},
        {false, false, 5, 9, "message_out_sent.png"}, {false, false, 3, 9, "message_out.png"},
        {false, false, 4, 9, "message_out.png"},    {false, false, 6, 9, "uploaded_light.png"},
        {false, false, 7, 9, ""},
    };
    for (const Case& c : cases) {
        HistoryItemAlert alert;
        alert.setDirection(c.incoming ? 1 : 0);
        alert.setContactChannel(c.channel);
        alert.setStatus(c.status, c.statusTime);
        HistoryItemLocation location;
        location.setDirection(c.incoming ? 1 : 0);
        location.setContactChannel(c.channel);
        location.setStatus(c.status, c.statusTime);
        EXPECT_EQ(alert.stateImage(), c.image) << c.status << " " << c.statusTime;
        EXPECT_EQ(location.stateImage(), c.image) << c.status << " " << c.statusTime;
    }
}

TEST(HistoryItemMessageContacts, MatchAndLookup) {
    auto contacts = Tovik::getClient()->getContactList();
    contacts->add(User::initWithName(std::string("pal"), std::string("Pal Friend")));
    contacts->add(Channel::initWithName(std::string("room")));
    // Fetched back from the list, so that the getContact checks below compare with the very
    // objects the list hands out.
    auto user = contacts->getUser("pal");
    auto channel = contacts->getChannel("room");
    ASSERT_TRUE(user && channel);

    HistoryItemAlert alert;
    // Names match without regard to case. An alert matches a null contact and also a channel while
    // its own channel flag is not set; a location does neither, as the checks below show.
    alert.setContactName(std::string("ROOM"));
    EXPECT_TRUE(alert.matchContact(nullptr));
    EXPECT_TRUE(alert.matchContact(channel));
    EXPECT_FALSE(alert.matchContact(user));
    // An empty contact name matches no channel, although the alert before matched by name alone.
    alert.setContactName(std::string());
    EXPECT_FALSE(alert.matchContact(channel));

    HistoryItemLocation location;
    location.setContactName(std::string("PAL"));
    EXPECT_FALSE(location.matchContact(nullptr));
    EXPECT_TRUE(location.matchContact(user));
    // The name fits, but the location is still marked as direct, so the channel is refused.
    location.setContactName(std::string("room"));
    EXPECT_FALSE(location.matchContact(channel));

    // The channel flag chooses where getContact looks: "room" is found among the channels once it
    // is set, and "pal" among the users while it is not.
    location.setContactChannel(true);
    EXPECT_EQ(location.getContact(), channel);
    alert.setContactName(std::string("pal"));
    EXPECT_EQ(alert.getContact(), user);
    alert.setContactName(std::nullopt);
    EXPECT_EQ(alert.getContact(), nullptr);
}

TEST(HistoryItemMessageTexts, TitlesAndDescriptions) {
    // Added here too, so that the test also passes when it runs alone.
    Tovik::getClient()->getContactList()->add(User::initWithName(std::string("pal"), std::string("Pal Friend")));
    struct Case {
        std::string name;
        bool incoming, channel;
        std::optional<std::string> contactName;
        std::shared_ptr<ChannelUser> author;
        std::string alertTitle, locationTitle;
    };
    // An outgoing item is titled "you". A received one takes the full name from the contact list,
    // or the bare name if the user is unknown. On a channel the author comes first and the channel
    // name is the fallback. The kinds differ for a crosslinked author: the alert appends the
    // company, giving "Bob Full @Acme", and the location shows just "Bob Full".
    const std::vector<Case> cases = {
        {"sent", false, false, std::string("pal"), nullptr, SystemHelper::localize("label_you"),
         SystemHelper::localize("label_you")},
        {"from a known user", true, false, std::string("pal"), nullptr, "Pal Friend", "Pal Friend"},
        {"from an unknown user", true, false, std::string("stranger"), nullptr, "stranger", "stranger"},
        {"on a channel by a known user", true, true, std::string("room"),
         ChannelUser::initWithName(std::string("pal")), "Pal Friend", "Pal Friend"},
        {"on a channel without author", true, true, std::string("room"), nullptr, "room", "room"},
        {"on a channel by a crosslinked user", true, true, std::string("room"), linkedAuthor(), "Bob Full @Acme",
         "Bob Full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text consists of blanks and a line break only, which counts as no text, so the
        // description falls back to the localized default.
        auto alert = HistoryItemAlert::initWithTimestamp(10, "A0000000000000000000000000000004", c.incoming,
                                                         c.contactName, c.channel, std::string(" \n "), 0,
                                                         c.author, false);
        auto location = HistoryItemLocation::initWithTimestamp(10, "L0000000000000000000000000000004", c.incoming,
                                                               c.contactName, c.channel, c.author, 0, 0,
                                                               std::nullopt, 0);
        // Clears the author explicitly, so that these cases don't depend on what the factory
        // functions set up for a null author.
        if (!c.author) {
            alert->setAuthor(nullptr);
            location->setAuthor(nullptr);
        }
        EXPECT_EQ(alert->generateTitle(), c.alertTitle);
        EXPECT_EQ(location->generateTitle(), c.locationTitle);
        EXPECT_EQ(alert->generateDescription(), SystemHelper::localize("tovik_me"));
        EXPECT_EQ(location->generateDescription(), SystemHelper::localize("send_location_default"));
    }
}

}  // namespace
}  // namespace tovik
