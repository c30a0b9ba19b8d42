/*
 * Checks that the packet queue keeps packets and gaps in their slots through adding, replacing,
 * copying and resetting, and while another thread appends. Contents are compared through queue(),
 * which gives all slots, getAtIndex(), which gives one, and read(), which passes views to a
 * callback. A slot is an optional byte vector, so a gap (nullopt) and a packet of no bytes are
 * different values and must stay so.
 */
#include <gtest/gtest.h>

#include "history/AudioPacketQueue.h"

#include <thread>

namespace tovik {
namespace {

std::vector<uint8_t> bytes(std::initializer_list<uint8_t> list) { return list; }

// The slots as read() hands them over, copied out.
std::vector<AudioPacket> readInPlace(const AudioPacketQueue& queue) {
    std::vector<AudioPacket> seen;
    queue.read([&](const AudioPacketQueue::Packets& packets) {
        for (const AudioPacketQueue::Bytes packet : packets)
            seen.push_back(packet ? AudioPacket(std::in_place, packet->begin(), packet->end()) : std::nullopt);
    });
    return seen;
}

TEST(AudioPacketQueue, KeepsPacketsAndGapsInOrder) {
    AudioPacketQueue queue;
    EXPECT_TRUE(queue.empty());
    queue.add(bytes({1, 2, 3}));
    queue.add(std::nullopt);
    // An empty packet right after a gap: both hold no bytes, yet the first must come back as a
    // vector and the second as nullopt.
    queue.add(bytes({}));
    queue.add(bytes({4}));
    const std::vector<AudioPacket> expected{bytes({1, 2, 3}), std::nullopt, bytes({}), bytes({4})};
    EXPECT_EQ(queue.size(), 4);
    EXPECT_EQ(queue.queue(), expected);
    EXPECT_EQ(readInPlace(queue), expected);
    EXPECT_EQ(queue.getAtIndex(0), AudioPacket(bytes({1, 2, 3})));
    EXPECT_EQ(queue.getAtIndex(1), std::optional<AudioPacket>(AudioPacket()));  // a gap
    EXPECT_EQ(queue.getAtIndex(-1), std::nullopt);  // no slot
    EXPECT_EQ(queue.getAtIndex(4), std::nullopt);
}

TEST(AudioPacketQueue, ReplacesASlotWithoutTouchingTheOthers) {
    struct Case {
        const char* name;
        int64_t index;
        AudioPacket packet;
        std::vector<AudioPacket> expected;
    };
    const Case cases[] = {
        {"shorter, in place", 0, bytes({7}), {bytes({7}), std::nullopt, bytes({4, 5})}},
        {"as long", 2, bytes({8, 9}), {bytes({1, 2, 3}), std::nullopt, bytes({8, 9})}},
        {"longer, at the end", 0, bytes({6, 6, 6, 6}), {bytes({6, 6, 6, 6}), std::nullopt, bytes({4, 5})}},
        {"a gap filled", 1, bytes({5, 5}), {bytes({1, 2, 3}), bytes({5, 5}), bytes({4, 5})}},
        {"a packet made a gap", 2, std::nullopt, {bytes({1, 2, 3}), std::nullopt, std::nullopt}},
        {"an index past the end", 3, bytes({1}), {bytes({1, 2, 3}), std::nullopt, bytes({4, 5})}},
        {"a negative index", -1, bytes({1}), {bytes({1, 2, 3}), std::nullopt, bytes({4, 5})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioPacketQueue queue;
        queue.setQueue({bytes({1, 2, 3}), std::nullopt, bytes({4, 5})});
        // With three slots, indexes 3 and -1 name none, so the last two cases expect the contents
        // unchanged.
        queue.setObject(c.packet, c.index);
        EXPECT_EQ(queue.queue(), c.expected);
        // A packet added after the replacement lands behind every slot's bytes.
        queue.add(bytes({0xAA}));
        // Index 3 holds the new packet in every case, which also shows that replacing at index 3
        // did not append a slot of its own.
        EXPECT_EQ(queue.getAtIndex(3), AudioPacket(bytes({0xAA})));
        EXPECT_EQ(readInPlace(queue).front(), c.expected.front());
    }
}

TEST(AudioPacketQueue, CopiesAreIndependentAndResetEmpties) {
    AudioPacketQueue original;
    original.setQueue({bytes({1}), std::nullopt, bytes({2, 2})});
    AudioPacketQueue copy;
    // The copy starts with a packet of its own, so the comparison below also proves that
    // copyFrom() replaces the contents and does not append to them.
    copy.add(bytes({9}));
    copy.copyFrom(&original);
    original.setObject(bytes({3}), 0);
    original.add(bytes({4}));
    EXPECT_EQ(copy.queue(), (std::vector<AudioPacket>{bytes({1}), std::nullopt, bytes({2, 2})}));
    // Copying a queue onto itself must keep its three slots, while copying from null empties it.
    copy.copyFrom(&copy);
    EXPECT_EQ(copy.size(), 3);
    copy.copyFrom(nullptr);
    EXPECT_TRUE(copy.empty());
    original.reset();
    EXPECT_TRUE(original.empty());
    EXPECT_EQ(original.getAtIndex(0), std::nullopt);
}

// A sender reads packets while the recorder appends them (the buffer moves as it grows).
TEST(AudioPacketQueue, ReadsWhileAnotherThreadAppends) {
    AudioPacketQueue queue;
    constexpr int kPackets = 2000;
    std::thread writer([&] {
        // The fill byte is the packet's number modulo 256: packet 255 is filled with 255 and
        // packet 256 with 0 again.
        for (int i = 0; i < kPackets; ++i) queue.add(std::vector<uint8_t>(60, uint8_t(i)));
    });
    for (int64_t next = 0; next < kPackets;) {
        // The outer optional is empty until the writer has added this slot, so the loop asks for
        // the same index again and moves on only after checking the packet. The inner optional
        // must hold bytes, as the writer adds no gaps.
        if (const auto packet = queue.getAtIndex(next)) {
            ASSERT_TRUE(*packet);
            ASSERT_EQ(**packet, std::vector<uint8_t>(60, uint8_t(next)));
            ++next;
        }
    }
    writer.join();
}

}  // namespace
}  // namespace tovik
