#include "transport/SocketDataBuffer.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(DataBufferTest, KeepsItsOwnCopyOfAllTheBytes) {
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
    NetworkAddress sender("UDP 192.0.2.7:5000 40");
    SocketDataBuffer buffer(bytes, 10, 20, sender);
    bytes[10] = 0xFF;
    sender.setPort(1);
    EXPECT_EQ(buffer.getData()->size(), 100u);
    EXPECT_EQ((*buffer.getData())[buffer.offset()], 10);
    EXPECT_EQ(buffer.length(), 20);
    EXPECT_EQ(buffer.address().port(), 5000);
    buffer.reset();
    EXPECT_FALSE(buffer.getData());
    EXPECT_EQ(buffer.offset(), 0);
    EXPECT_EQ(buffer.length(), 0);
}

}  // namespace
}  // namespace tovik
