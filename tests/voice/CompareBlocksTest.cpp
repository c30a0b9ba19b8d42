#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/ThreeWayOrder.h"
#include "voice/UnFinishedMessage.h"

namespace tovik {
namespace {

class UnfinishedRecord : public UnFinishedMessage {
public:
    UnfinishedRecord(const char* guid, int type, double sent) : UnFinishedMessage(type) {
        setMessageGuid(guid);
        setTimeSent(sent);
    }
    bool hasFailed() const override { return false; }
    bool isMaxRetries() const override { return false; }
};

std::shared_ptr<UnFinishedMessage> unfinishedRecord(const char* guid, int type, double sent) {
    return std::make_shared<UnfinishedRecord>(guid, type, sent);
}

// The order of the unfinished messages, over one GUID with other kinds and times,
// equal kinds and times, an empty GUID and missing records: one GUID answered "the
// same" whatever the rest, which left the kind's and time's order not carried over.
TEST(CompareBlocks, TheUnfinishedMessageOrderIsAStrictWeakOrder) {
    EXPECT_TRUE(test::isThreeWayOrder(UnFinishedMessage::getCompareBlock(),
                                      {unfinishedRecord("g1", 1, 10), unfinishedRecord("g1", 0, 10),
                                       unfinishedRecord("g2", 0, 20), unfinishedRecord("g3", 0, 20),
                                       unfinishedRecord("", 1, 5), nullptr, nullptr}));
}

}  // namespace
}  // namespace tovik
