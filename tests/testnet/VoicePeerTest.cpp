// testnet's voice peer takes the end of a message whose id comes as a number, as its
// own peers send it, as well as in the text clients send.
#include "testnet/VoicePeer.h"

#include "support/Eventually.h"
#include "wire/TovikProtocol.h"

#include <gtest/gtest.h>

namespace tovik::testnet {
namespace {

TEST(VoicePeerEnds, AnEndWithANumericIdIsTakenWithItsId) {
    VoicePeer ben("ben");
    VoicePeer olga("olga");
    ASSERT_TRUE(ben.start());
    ASSERT_TRUE(olga.start());
    olga.sendEnd("127.0.0.1", ben.port(), 7, 0);
    ASSERT_TRUE(test::eventually([&] { return ben.ends().size() == 1; }));
    EXPECT_EQ(ben.ends()[0].value(TovikProtocol::messageId(), 0), 7);
    // Still answering: a second end, after the first, is taken too.
    olga.sendEnd("127.0.0.1", ben.port(), 8, 0);
    EXPECT_TRUE(test::eventually([&] { return ben.ends().size() == 2; }));
    olga.stop();
    ben.stop();
}

}  // namespace
}  // namespace tovik::testnet
