/*
 * Checks how a conversation names itself, tracks its members and builds its combined picture, and
 * how conversation users are sorted. The base fixture signs in as "me", because display names
 * leave the own user out. The picture fixture adds a manual clock, a local HTTP server for
 * thumbnails and an event listener. Generating a picture draws cached thumbnails or placeholders,
 * puts the result in the shared image cache and starts the downloads that are needed; their
 * completion shows up as events once the main run loop turns. Client, profile list and image cache
 * are shared objects, so what one step stores there is seen by the next.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>

#include "config/ThemeSettings.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/ConversationUser.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Color.h"
#include "kit/runloop/RunLoop.h"
#include "media/Pixstash.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"
#include "support/Eventually.h"
#include "support/LocalHttpServer.h"

namespace tovik {
namespace {

using nlohmann::json;
using Names = Conversation::Names;

class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::activateStoredAccount(std::make_shared<AccountEntry>("me", "", false));
        Tovik::getClient()->setUsername("me");
    }
    // Each conversation made here has the id "c##1", which is also the key of its picture in the
    // image cache. Two of them in one test would share a cached picture unless one is renamed with
    // setName. The inviter is "alice", which the clone test reads back.
    static std::shared_ptr<Conversation> make(std::optional<Names> participants, int count, std::string name = "") {
        return Conversation::initWithId("c##1", std::move(name), std::move(participants), count, "alice", 5);
    }
};

// The own user is dropped from the names without regard to case, and the suffix counts the people
// not shown: total minus the own user minus the names shown. With "alice", "bob", "Me" and a total
// of 5 that is 5 - 1 - 2, hence "+2". A 40-character name leaves no room for "bob", so a total of
// 3 gives 3 - 1 - 1, hence "+1", while a total of 2 leaves no suffix.
TEST_F(ConversationTest, DisplayNames) {
    struct Case {
        std::optional<Names> participants;
        int count;
        std::string shown;
    } cases[] = {
        {Names{"alice", "bob", "me"}, 3, "alice, bob"},
        {Names{"alice", "bob", "Me"}, 5, "alice, bob +2"},
        {Names{std::string(40, 'x'), "bob"}, 2, std::string(40, 'x')},
        {Names{std::string(40, 'x'), "bob"}, 3, std::string(40, 'x') + " +1"},
        {Names{"me"}, 1, "me"},
    };
    for (const auto& c : cases) EXPECT_EQ(make(c.participants, c.count)->displayName(), c.shown) << c.shown;
    // A name given to the conversation wins over the participant list, and no count is appended to
    // it.
    EXPECT_EQ(make(Names{"alice"}, 2, "Trip")->displayName(), "Trip");
    EXPECT_FALSE(make(std::nullopt, 2)->displayName().empty());  // the localized placeholder
    EXPECT_EQ(make(std::nullopt, 2)->cType(), ContactTypeConversation);
}

TEST_F(ConversationTest, WithoutOtherParticipantsTheOwnDisplayNameShows) {
    EXPECT_EQ(make(Names{"me"}, 1)->displayName(), "me");
    auto own = UserProfile::initWithContactName("me");
    own->setUserFullName("Me Myself");
    // The name is looked up when displayName() is called, so the profile has to be in the client's
    // list first. Before this line the bare username is the fallback.
    Tovik::getProfileList()->addProfile(own, false);
    EXPECT_EQ(make(Names{"me"}, 1)->displayName(), "Me Myself");
    Version::setMesh(true);  // the enterprise edition asks the contact list instead
    EXPECT_EQ(make(Names{"me"}, 1)->displayName(), "me");
    Tovik::getClient()->getContactList()->setMeshFullName(std::string("Boss"));
    EXPECT_EQ(make(Names{"me"}, 1)->displayName(), "Boss");
    // The edition switch is static. It has to be turned back here, or later tests in the same
    // process would run under the enterprise rules.
    Version::setMesh(false);
}

// What counts as a change depends on whether the conversation has a name. A named one ignores
// different participants, since they don't show, but reports a new total (3 to 4). An unnamed one
// is displayed by its participants, so replacing "a" with "b" is a change even at the same total.
TEST_F(ConversationTest, UpdateNameAndParticipants) {
    auto named = make(Names{"a"}, 3, "Trip");
    EXPECT_FALSE(named->updateConversationName("Trip", Names{"b"}, 3));
    EXPECT_TRUE(named->updateConversationName("Trip", Names{"b"}, 4));
    auto unnamed = make(Names{"a"}, 3);
    EXPECT_FALSE(unnamed->updateConversationName("", Names{"a"}, 3));
    EXPECT_TRUE(unnamed->updateConversationName("", Names{"b"}, 3));
    EXPECT_EQ(unnamed->participants(), Names{"b"});
}

TEST_F(ConversationTest, OfflineAndConnectedMembers) {
    auto conversation = make(Names{"a", "b"}, 3);
    // Members arrive either as objects with the name under "n" or as plain strings. The removal
    // further down mixes both forms in one array.
    conversation->addConnectedUsers(json::array({{{"n", "ann"}, {"r", 0}}}));
    // The flag decides whether connected members are skipped. With true only "bob" is added; with
    // false "ann" is added as well although she is connected, and "bob" is recognized as already
    // listed, which makes two.
    conversation->addOfflineUsers(json::array({"ann", "bob"}), true);
    EXPECT_EQ(conversation->offlineUsers()->size(), 1);  // ann is connected
    conversation->addOfflineUsers(json::array({"ann", "bob"}), false);
    EXPECT_EQ(conversation->offlineUsers()->size(), 2);  // bob not twice
    conversation->removeOfflineUsers(json::array({"ann", {{"n", "bob"}}}));
    EXPECT_EQ(conversation->offlineUsers()->size(), 0);

    // Disconnecting and leaving are different steps. A disconnected member is no longer online but
    // stays subscribed until onUsersLeft names her. A name that was never a member is ignored and
    // doesn't become subscribed.
    conversation->removeDisconnectedUsers(json::array({"ann", "nobody"}));
    EXPECT_FALSE(conversation->isUserOnline("ann"));
    EXPECT_TRUE(conversation->isUserSubscribed("ann"));
    EXPECT_FALSE(conversation->isUserSubscribed("nobody"));
    conversation->onUsersLeft(json::array({"ann"}));
    EXPECT_FALSE(conversation->isUserSubscribed("ann"));

    conversation->setRemoved(true);
    // The offline list was emptied above, so "carl" is its sole entry and the clone's size of 1
    // shows that the list was carried over.
    conversation->addOfflineUsers(json::array({"carl"}), false);
    auto copy = std::dynamic_pointer_cast<Conversation>(conversation->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->removed());
    EXPECT_EQ(copy->offlineUsers()->size(), 1);
    EXPECT_EQ(copy->invitedBy(), "alice");
    EXPECT_EQ(copy->totalCount(), 3);
}

// Records the conversations of the cached-image events on the main thread.
class ImageEvents : public EventListener {
public:
    // Events of other types are ignored, as are those whose data isn't a contact. The shared
    // pointers keep the announced conversations alive and let a test compare them by identity.
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (event->type() != EVENT_CACHED_IMAGE_AVAILABLE) return;
        if (auto conversation = event->eventDataAs<std::shared_ptr<Contact>>()) conversations.push_back(conversation);
    }
    std::vector<std::shared_ptr<Contact>> conversations;
};

class ConversationPictureTest : public ConversationTest {
protected:
    // The base set-up runs first so that the account and username exist before the client queue is
    // made. The listener is added before a test generates a picture, otherwise the picture's own
    // event would be missed and the event counts would be one short.
    void SetUp() override {
        ConversationTest::SetUp();
        kit::Clock::useManualTime(1800000000);
        // The route answers every name with the same tile, so a test can't tell two users'
        // thumbnails apart but can count the requests. The handler runs on a server thread while
        // the test reads the counter, which is why the counter is atomic.
        server.server().Get(R"(/(\w+)\.png)", [this](const httplib::Request&, httplib::Response& response) {
            ++downloads;
            auto bytes = tile->pngData();
            response.set_content(std::string(bytes.begin(), bytes.end()), "image/png");
        });
        Tovik::getClient()->makeClientQueue();
        Tovik::getClient()->addListener(events);
    }
    // A cached profile of the user whose thumbnail the test server serves.
    void cacheProfile(const std::string& name) {
        auto profile = UserProfile::initWithContactName(name);
        profile->setTimeStamp(kit::Clock::now());
        profile->setPictureThumbnailUrl(thumbnailOf(name));
        Tovik::getProfileList()->addProfile(profile, false);
    }
    std::string thumbnailOf(const std::string& name) const { return server.url("/" + name + ".png"); }
    // Builds the expected picture with the helper that combines tiles, then encodes it as PNG.
    // Tests compare bytes because the generated picture is a different object. The total is the
    // number of subscribers, which may be larger than the number of tiles.
    static std::vector<uint8_t> combined(std::vector<std::shared_ptr<const kit::Image>> tiles, int64_t total) {
        return SystemHelper::imageByCombiningImages(tiles, {47, 47}, total)->pngData();
    }
    static std::shared_ptr<const kit::Image> placeholder() { return ThemeSettings::imageNamed("UserPlaceholder.png"); }
    // Runs the main loop until the recorder holds at least this many events and returns whether
    // that happened. The recorder is never cleared, so the count covers the whole test and not
    // just the events since the last call.
    bool eventsFor(size_t count) {
        return kit::RunLoop::main()->runUntil([&] { return events->conversations.size() >= count; });
    }

    test::LocalHttpServer server;
    std::shared_ptr<const kit::Image> tile = kit::Image::filled({8, 8}, kit::Color::rgb255(200, 0, 0));
    std::atomic<int> downloads{0};
    std::shared_ptr<ImageEvents> events = std::make_shared<ImageEvents>();
};

TEST_F(ConversationPictureTest, MissingThumbnailsArePlaceholdersAndAreDownloaded) {
    cacheProfile("ann");
    cacheProfile("bob");
    auto conversation = make(Names{"ann", "bob"}, 3);
    // Thumbnails are not waited for: the call returns a picture with a placeholder for each of the
    // two uncached users. The total passed to the tiles is the two subscribers, not the
    // conversation's own total of 3.
    auto picture = conversation->generateConversationImage(json::array({"ann", "bob"}));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pngData(), combined({placeholder(), placeholder()}, 2));
    EXPECT_EQ(Pixstash::sharedImageCache()->imageFromKey(std::string("c##1")), picture);

    // The picture's own event, then one per finished download.
    ASSERT_TRUE(eventsFor(3));
    EXPECT_EQ(downloads.load(), 2);
    for (const auto& announced : events->conversations) EXPECT_EQ(announced, conversation);
    // Since the server sends one tile for every name, this image also stands for bob's thumbnail
    // in the comparison below.
    auto ann = Pixstash::sharedImageCache()->imageFromKey(thumbnailOf("ann"));
    ASSERT_NE(ann, nullptr);

    // With the thumbnails cached the next picture shows them and downloads nothing.
    auto next = conversation->generateConversationImage(nullptr);
    // The null argument keeps the subscriber list of the previous call, so ann and bob are drawn
    // again.
    EXPECT_EQ(next->pngData(), combined({ann, ann}, 2));
    EXPECT_EQ(downloads.load(), 2);
}

TEST_F(ConversationPictureTest, TilesForManyAndForNoSubscribers) {
    auto conversation = make(Names{"a"}, 6);
    Names six{"u1", "u2", "u3", "u4", "u5", "u6"};
    // With six subscribers and room for four tiles, three are shown as users and the last one
    // stands for the remaining 6 - 3. The helper is still given four images.
    auto picture = conversation->generateConversationImage(six);
    // Three placeholders and a "+3" tile; nobody has a cached profile, so nothing is fetched.
    EXPECT_EQ(picture->pngData(), combined({placeholder(), placeholder(), placeholder(), placeholder()}, 6));
    EXPECT_EQ(conversation->arraySubscribers(), six);
    EXPECT_EQ(downloads.load(), 0);

    auto empty = make(Names{"a"}, 1);
    // A new name gives a new cache key. Under "c##1" the lookup below would find the picture
    // generated above instead of showing that nothing was stored.
    empty->setName(std::string("c##empty"));
    // An empty list yields the shared placeholder itself, and it is neither cached nor remembered
    // as a subscriber list.
    auto none = empty->generateConversationImage(json::array());
    EXPECT_EQ(none, ThemeSettings::imageNamed("ChannelPlaceholder.png"));
    EXPECT_EQ(Pixstash::sharedImageCache()->imageFromKey(std::string("c##empty")), nullptr);
    EXPECT_EQ(empty->arraySubscribers(), std::nullopt);
}

// The list comparison is strict: a different order, length or letter case counts as a change, and
// so does null. The membership test is looser and finds "bob" when asked for "BOB". Comparing
// doesn't store the new list, so each case is measured against "ann", "bob".
TEST_F(ConversationPictureTest, SubscriberListComparisons) {
    auto conversation = make(Names{"a"}, 2);
    EXPECT_TRUE(conversation->subscribersChanged(json::array({"ann"})));  // no picture yet
    EXPECT_FALSE(conversation->containsSubscriber("ann"));
    conversation->generateConversationImage(json::array({"ann", "bob"}));
    struct Case {
        json subscribers;
        bool changed;
    } cases[] = {
        {json::array({"ann", "bob"}), false},
        {json::array({"bob", "ann"}), true},
        {json::array({"ann"}), true},
        {json::array({"ann", "bob", "cy"}), true},
        {json::array({"Ann", "bob"}), true},
        {nullptr, true},
    };
    for (const auto& c : cases) EXPECT_EQ(conversation->subscribersChanged(c.subscribers), c.changed) << c.subscribers;
    EXPECT_TRUE(conversation->containsSubscriber("BOB"));
    EXPECT_FALSE(conversation->containsSubscriber("cy"));
    auto copy = std::dynamic_pointer_cast<Conversation>(conversation->clone());
    EXPECT_EQ(copy->arraySubscribers(), std::nullopt);  // not copied
}

TEST_F(ConversationPictureTest, ProfileImageAndChangedUsers) {
    auto conversation = make(Names{"ann"}, 2);
    conversation->setName(std::string("c##pic"));
    EXPECT_EQ(conversation->profileImage(), ThemeSettings::imageNamed("ChannelPlaceholder.png"));
    // This call is made to have the subscribers remembered. Its picture is thrown out of the cache
    // on the next line, so profileImage() has to decide whether to draw a new one.
    conversation->generateConversationImage(json::array({"ann"}));
    Pixstash::sharedImageCache()->removeImageForKey(std::string("c##pic"));
    EXPECT_EQ(conversation->profileImage(), ThemeSettings::imageNamed("ChannelPlaceholder.png"));  // offline
    // An online conversation with remembered subscribers draws its picture on demand and caches
    // it; while offline it just returned the placeholder.
    conversation->setStatus(ContactStatusOnline);
    auto generated = conversation->profileImage();
    EXPECT_NE(generated, ThemeSettings::imageNamed("ChannelPlaceholder.png"));
    EXPECT_EQ(conversation->profileImage(), generated);  // now from the cache

    ContactList list;
    list.addConversation(conversation, 1);
    // With the cache entry gone, a picture under this key proves that a redraw took place. A
    // change to "bob" causes none because he isn't a subscriber, while "ANN" matches "ann"
    // regardless of case.
    Pixstash::sharedImageCache()->removeImageForKey(std::string("c##pic"));
    list.updateConversationImageForChangedUser("bob");
    EXPECT_EQ(Pixstash::sharedImageCache()->imageFromKey(std::string("c##pic")), nullptr);
    list.updateConversationImageForChangedUser("ANN");
    EXPECT_NE(Pixstash::sharedImageCache()->imageFromKey(std::string("c##pic")), nullptr);
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

// A result of 1 puts the first user after the second. The names are picked against the status
// order: "bob" on standby sorts after "zed" online, and "abe" offline after "bob", so status must
// be compared before the name.
TEST(ConversationUserTest, Order) {
    auto make = [](const char* name, int status, bool supported) {
        auto wrapped = ConversationUser::initWithUser(User::initWithName(std::string(name)));
        wrapped->user()->setStatus(status);
        wrapped->setSupported(supported);
        return wrapped;
    };
    auto compare = ConversationUser::getCompareBlock();
    auto online = make("zed", ContactStatusOnline, false);
    auto away = make("amy", ContactStatusAway, true);
    auto standby = make("bob", ContactStatusStandby, true);
    auto offline = make("abe", ContactStatusOffline, true);
    EXPECT_EQ(compare(online, away), 1);  // other statuses count as equal: names decide
    EXPECT_EQ(compare(standby, online), 1);
    EXPECT_EQ(compare(offline, standby), 1);
    EXPECT_EQ(compare(online, offline), -1);
    EXPECT_FALSE(online->selected());
    Version::setMesh(true);
    EXPECT_EQ(compare(online, away), 1);
    EXPECT_EQ(compare(offline, online), -1);  // supported first in the enterprise edition
    Version::setMesh(false);
}

}  // namespace
}  // namespace tovik
