/*
 * Checks how a hub groups profile names into metadata requests, remembers which names were asked
 * for, and reports the outcome. A test gives names to the hub, moves the clock with advance() so
 * that the 5 second profile timer fires, and waits in requests() or events() until the work has
 * arrived. It then compares the user and channel lists the server read. The waits take a running
 * total, so their numbers grow within a test.
 */
#include "foundation/Version.h"
#include "hub/events/ErrorEvent.h"

#include "ProfileHubFixture.h"

#include <string>

namespace tovik {
namespace {

using Names = std::vector<std::string>;

// The range is half open: numbered("u", 50, 50) gives u50 to u99, and a count of 0 gives an empty
// list.
Names numbered(const std::string& prefix, int from, int count) {
    Names names;
    for (int i = from; i < from + count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

// A missing key gives an empty list, so a request without "channels" compares equal to Names{}.
Names listOf(const nlohmann::json& body, const char* key) {
    Names names;
    if (body.contains(key))
        for (const auto& name : body[key]) names.push_back(name.get<std::string>());
    return names;
}

class HubProfileFetch : public test::ProfileHubFixture {
protected:
    // The users and channels of each "get_metadata" the server has read.
    std::vector<std::pair<Names, Names>> fetches() const {
        std::vector<std::pair<Names, Names>> result;
        for (const auto& request : server.requests())
            result.emplace_back(listOf(request.body, "users"), listOf(request.body, "channels"));
        return result;
    }
    // Fires the profile timer and waits for the fetch it starts.
    void fireTimerAndWaitFor(size_t fetchCount) {
        advance(5);
        // Waiting here puts one batch at the server before the next step of the clock can start
        // another.
        requests(fetchCount);
    }
};

TEST_F(HubProfileFetch, NeededProfilesAreFetchedFiftyAtATimeWhileAnyRemain) {
    for (const auto& name : numbered("u", 0, 120)) hub->addProfileNeeded(ProfileRequest::initWithName(name, 0));
    // Just short of the 5 second interval: until then names are only collected.
    advance(4.9);
    EXPECT_TRUE(server.requests().empty());
    fireTimerAndWaitFor(1);
    fireTimerAndWaitFor(2);
    fireTimerAndWaitFor(3);
    // A further interval without a wait, since no request is expected: 120 names make 50 + 50 +
    // 20.
    advance(5);
    const auto seen = fetches();
    ASSERT_EQ(seen.size(), 3u) << "no fourth run of the timer";
    EXPECT_EQ(seen[0].first, numbered("u", 0, 50));
    EXPECT_EQ(seen[1].first, numbered("u", 50, 50));
    EXPECT_EQ(seen[2].first, numbered("u", 100, 20));
    EXPECT_TRUE(hub->profilesNeeded().empty());
}

TEST_F(HubProfileFetch, NamesBeyondOneFetchsHundredWaitForTheTimer) {
    // The first 100 users go out at once, without the timer. Of the 50 users and 10 channels left
    // over, the users fill a whole timer batch of 50, so the channels come in a third request.
    hub->getProfileMetaData(numbered("u", 0, 150), numbered("c", 0, 10));
    requests(1);
    fireTimerAndWaitFor(2);
    fireTimerAndWaitFor(3);
    const auto seen = fetches();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(numbered("u", 0, 100), Names{}));
    EXPECT_EQ(seen[1], std::make_pair(numbered("u", 100, 50), Names{}));
    EXPECT_EQ(seen[2], std::make_pair(Names{}, numbered("c", 0, 10)));
}

TEST_F(HubProfileFetch, ASecondRequestForTheSameUserFindsNothingToDo) {
    server.setProfile({{"user", "bob"}, {"name", "Bob"}});
    hub->getUserProfileMetaData("bob");
    hub->getUserProfileMetaData("bob");
    const auto seen = events(2);
    ASSERT_EQ(seen.size(), 2u);
    // The two events may come in either order, so the one without data is counted, not looked for
    // at a fixed index.
    int empty = 0;
    for (const auto& event : seen) {
        EXPECT_EQ(event->type(), EVENT_PROFILELIST_UPATED);
        if (!event->eventData().has_value()) {
            ++empty;
        } else {
            const auto profiles = event->eventDataAs<std::vector<std::shared_ptr<Profile>>>();
            ASSERT_EQ(profiles.size(), 1u);
            EXPECT_EQ(profiles[0]->contactName(), "bob");
        }
    }
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_NE(Tovik::getProfileList()->getUserProfile("bob"), nullptr);
    EXPECT_TRUE(hub->profileListDirty());
}

TEST_F(HubProfileFetch, AFailedFetchMakesTheNamesRequestableAgain) {
    server.stop();
    hub->getProfileMetaData(Names{"bob"}, Names{"news"});
    ASSERT_EQ(eventTypes(1), std::vector<int>{EVENT_ERROR});
    EXPECT_EQ(recorder->events.values()[0]->errorCode(), CLIENT_ERROR_PROFILE_METADATA_FAILED);
    // The second argument tells the kinds apart: 0 for the user, 1 for the channel. Both marks
    // must be gone, or a later request for these names would find nothing to do.
    EXPECT_FALSE(Tovik::getProfileList()->profileWasRequested("bob", 0));
    EXPECT_FALSE(Tovik::getProfileList()->profileWasRequested("news", 1));
    EXPECT_FALSE(hub->profileListDirty());
}

TEST_F(HubProfileFetch, RequestsThatCannotGoOutAreRefusedOnTheCallersThread) {
    hub->getProfileMetaData(std::nullopt, Names{});
    EXPECT_EQ(eventTypes(1), std::vector<int>{EVENT_ERROR});
    EXPECT_EQ(recorder->events.values()[0]->errorCode(), CLIENT_ERROR_PROFILE_METADATA_NOT_POSSIBLE);

    // No name, no channel in the enterprise edition, no network: nothing at all.
    hub->getUserProfileMetaData("");
    // The edition is a process-wide setting, so it is put back right after the call.
    Version::setMesh(true);
    hub->getChannelProfileMetaData("news");
    Version::setMesh(false);
    kit::net::Reachability::setStatusForTesting(kit::net::Reachability::Status::NotReachable);
    // This client is made once the network counts as down; no command may stay queued in it.
    auto offline = std::make_shared<TovikClient>("device-2");
    offline->getUserProfileMetaData("bob");
    EXPECT_EQ(offline->waitingCommandsCount(), 0);
    advance(1);
    // Still the one event of the first call: the three refusals after it are silent.
    EXPECT_EQ(eventTypes(1).size(), 1u);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HubProfileFetch, UsersStillFetchInTheEnterpriseEdition) {
    Version::setMesh(true);
    hub->getUserProfileMetaData("bob");
    // The wait comes before the edition is put back, so the request is made under the enterprise
    // setting.
    requests(1);
    Version::setMesh(false);
    EXPECT_EQ(fetches()[0].first, Names{"bob"});
}

}  // namespace
}  // namespace tovik
