#include "voice/UnFinishedMessageList.h"

#include "contacts/User.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tovik {
namespace {

// A kind whose failure and retry limit the test sets.
class TestMessage : public UnFinishedMessage {
public:
    TestMessage(int type, std::string guid, double timeSent = 0) : UnFinishedMessage(type) {
        setMessageGuid(std::move(guid));
        setTimeSent(timeSent);
    }
    bool hasFailed() const override { return failed; }
    bool isMaxRetries() const override { return false; }
    bool failed = false;
};

std::shared_ptr<TestMessage> message(int type, const std::string& guid, double timeSent = 0) {
    return std::make_shared<TestMessage>(type, guid, timeSent);
}

std::vector<std::string> guids(const UnFinishedMessageList::Records& records) {
    std::vector<std::string> result;
    for (const auto& record : records.getArray()) result.push_back(record->messageGuid());
    return result;
}

TEST(UnFinishedMessageList, KeepsOneRecordPerGuidInTypeThenSendTimeThenRetriesOrder) {
    UnFinishedMessageList list;
    auto retried = message(3, "c", 5);
    retried->setRetries(2);
    for (const auto& record : {message(3, "late", 10), message(3, "early", 1), message(2, "low", 50), retried,
                               message(3, "b", 5)}) {
        EXPECT_TRUE(list.add(record)) << record->messageGuid();
    }
    EXPECT_FALSE(list.add(message(1, "early")));
    EXPECT_FALSE(list.add(nullptr));
    EXPECT_EQ(guids(*list.getList()), (std::vector<std::string>{"low", "early", "b", "c", "late"}));
    EXPECT_EQ(list.get("early", 3)->type(), 3) << "the first record with the GUID stays";
}

TEST(UnFinishedMessageList, LookupsMatchTheGuidExactlyAndTheType) {
    UnFinishedMessageList list;
    const auto picture = message(3, "Guid-1");
    list.add(picture);
    EXPECT_EQ(list.indexFromGuid("Guid-1"), 0);
    EXPECT_EQ(list.indexFromGuid("guid-1"), kNotFound);
    EXPECT_EQ(list.get("Guid-1", 3), picture);
    kit::log::Capture capture;
    EXPECT_EQ(list.get("Guid-1", 2), nullptr);
    EXPECT_TRUE(capture.contains("[UFML] Wrong type !!!!"));
    EXPECT_EQ(list.get("other", 3), nullptr);
    EXPECT_FALSE(list.remove("other", 3));
    EXPECT_TRUE(list.remove("Guid-1", 2)) << "removal ignores the type";
    EXPECT_EQ(list.indexFromGuid("Guid-1"), kNotFound);
}

TEST(UnFinishedMessageList, ActiveRecordsAreFailedOrUntouchedWithTheirContactOnlineAndResetEmptiesAll) {
    const auto online = User::initWithName("ann");
    online->setStatus(2);
    const auto offline = User::initWithName("bob");
    struct Case {
        const char* guid;
        bool failed;
        int32_t flags;
        std::shared_ptr<Contact> contact;
        bool active;
    } cases[] = {
        {"untouched", false, 0, online, true},  {"failed", true, 4, online, true},
        {"under way", false, 4, online, false}, {"failed offline", true, 4, offline, false},
        {"no contact", false, 0, nullptr, false},
    };
    UnFinishedMessageList list;
    std::vector<std::string> active, failed;
    for (const auto& c : cases) {
        auto record = message(3, c.guid);
        record->failed = c.failed;
        record->setFlags(c.flags);
        record->setContact(c.contact);
        list.add(record);
    }
    for (const auto& record : list.getList()->getArray()) {
        for (const auto& c : cases) {
            if (record->messageGuid() != c.guid) continue;
            if (c.active) active.push_back(c.guid);
            if (c.failed) failed.push_back(c.guid);
        }
    }
    EXPECT_EQ(guids(*list.getActiveList()), active);
    EXPECT_EQ(guids(*list.getFailedList()), failed);

    list.reset();
    EXPECT_TRUE(guids(*list.getList()).empty());
    EXPECT_TRUE(guids(*list.getActiveList()).empty());
    EXPECT_EQ(list.get("untouched", 3), nullptr);
}

TEST(UnFinishedMessageList, TheHubMakesItsOneListEmpty) {
    TovikClient hub("device-1");
    ASSERT_NE(hub.unFinishedMessageList(), nullptr);
    EXPECT_EQ(hub.unFinishedMessageList()->getList()->size(), 0);
}

}  // namespace
}  // namespace tovik
