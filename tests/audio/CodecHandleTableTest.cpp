/*
 * Checks the table that gives codec instances integer handles, and the Opus, Speex and AMR entry
 * points that work with such handles. Handles start at 1, 0 means that there is none, and a freed
 * handle is given out again, lowest first. The entry point tests use that last rule to find leaks:
 * they note a handle, close it, and expect a later open to return the same number. This works only
 * if each test closes what it opened.
 */
#include "audio/AmrCodec.h"
#include "audio/CodecHandleTable.h"
#include "audio/OpusCodec.h"
#include "audio/SpeexCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>
#include <vector>

namespace tovik {
namespace {

struct Item {
    int value = 0;
};

std::shared_ptr<Item> item(int value) { return std::make_shared<Item>(Item{value}); }

// count() is the number of places, not of instances: 0 for a new table and 10 after one add.
// Taking 2 out of 1, 2, 3 makes it the next handle. A null instance gets 0 and uses up no place,
// so the add after it returns 4.
TEST(CodecHandleTable, NamesFromOneAndReusesTheLowestFreeHandle) {
    CodecHandleTable<Item> table;
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.add(item(1)), 1);
    EXPECT_EQ(table.count(), 10);
    EXPECT_EQ(table.add(item(2)), 2);
    EXPECT_EQ(table.add(item(3)), 3);
    EXPECT_EQ(table.take(2)->value, 2);
    EXPECT_EQ(table.add(item(4)), 2);
    EXPECT_EQ(table.get(2)->value, 4);
    EXPECT_EQ(table.add(nullptr), 0);
    EXPECT_EQ(table.add(item(5)), 4);
}

TEST(CodecHandleTable, GrowsByTenAtTheEleventhInstance) {
    CodecHandleTable<Item> table;
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(table.add(item(i)), i);
    EXPECT_EQ(table.count(), 10);
    EXPECT_EQ(table.add(item(11)), 11);
    EXPECT_EQ(table.count(), 20);
    // Growing must not disturb handles already given out, so each one is looked up again.
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(table.get(i)->value, i) << "handle " << i;
    for (int i = 1; i <= 11; ++i) table.take(i);
    // The table keeps its size when it empties.
    EXPECT_EQ(table.count(), 20);
}

TEST(CodecHandleTable, HandlesThatNameNothingGiveNull) {
    CodecHandleTable<Item> table;
    EXPECT_EQ(table.get(1), nullptr);
    EXPECT_EQ(table.take(1), nullptr);
    table.add(item(1));
    // With one instance the table has 10 places. The values cover zero, a negative handle, one
    // past the end, the last place, and the first free one; the last two are within range but
    // empty.
    for (const int32_t handle : {0, -1, table.count() + 1, table.count(), 2}) {
        EXPECT_EQ(table.get(handle), nullptr) << handle;
        EXPECT_EQ(table.take(handle), nullptr) << handle;
    }
    // The failed calls above must not have touched the real instance. A second take of the same
    // handle then finds nothing.
    EXPECT_NE(table.get(1), nullptr);
    EXPECT_NE(table.take(1), nullptr);
    EXPECT_EQ(table.take(1), nullptr);
    EXPECT_EQ(table.get(1), nullptr);
}

// get() shares ownership, so a caller still working with an instance keeps it alive after another
// has taken it out. The count of 1 shows that the table holds no reference any more.
TEST(CodecHandleTable, AnInstanceInUseOutlivesItsTake) {
    CodecHandleTable<Item> table;
    const int32_t handle = table.add(item(7));
    const auto inUse = table.get(handle);
    table.take(handle).reset();
    EXPECT_EQ(inUse->value, 7);
    EXPECT_EQ(inUse.use_count(), 1);
}

TEST(CodecEntryPoints, AFailedOpenUsesNoHandle) {
    // The rate is stored low byte first, so these two bytes are 0x7D00. The good header below has
    // 0x3E80, which is 16000 Hz, with 1 frame of 20 ms.
    const uint8_t badHeader[4] = {0x00, 0x7D, 0x01, 0x14};  // 32000 Hz
    const uint8_t goodHeader[4] = {0x80, 0x3E, 0x01, 0x14};
    std::array<uint8_t, 2048> out{};
    // Each time the handle a good open got is given back, a bad open comes between,
    // and the next good open must get the same handle.
    const int32_t decoder = opusDecoderOpen(goodHeader, 4);
    opusDecoderClose(decoder);
    EXPECT_EQ(opusDecoderOpen(badHeader, 4), 0);
    EXPECT_EQ(opusDecoderOpen(goodHeader, 4), decoder);
    opusDecoderClose(decoder);

    const int32_t opus = opusEncoderOpen(16000, 1, 20, 0, 0);
    opusEncoderClose(opus, out.data());
    // Each encoder is refused through its sample rate: 32000 for Opus here, 0 for Speex and 16000
    // for AMR below.
    EXPECT_EQ(opusEncoderOpen(32000, 1, 20, 0, 0), 0);
    EXPECT_EQ(opusEncoderOpen(16000, 1, 20, 0, 0), opus);
    opusEncoderClose(opus, out.data());

    const int32_t speex = speexEncoderOpen(8000, 1, 0, 0);
    speexEncoderClose(speex, out.data());
    EXPECT_EQ(speexEncoderOpen(0, 1, 0, 0), 0);
    EXPECT_EQ(speexEncoderOpen(8000, 1, 0, 0), speex);
    speexEncoderClose(speex, out.data());

    const int32_t amr = amrEncoderOpen(8000, 1, 0, 0);
    amrEncoderClose(amr, out.data());
    EXPECT_EQ(amrEncoderOpen(16000, 1, 0, 0), 0);
    EXPECT_EQ(amrEncoderOpen(8000, 1, 0, 0), amr);
    amrEncoderClose(amr, out.data());
}

TEST(CodecEntryPoints, HandlesThatNameNothingDoNothing) {
    std::array<uint8_t, 2048> packet{};
    std::array<int16_t, 6400> pcm{};
    // Zero, a negative handle and one far above any opened here. The calls without a result only
    // have to return.
    for (const int32_t handle : {0, -1, 1000000}) {
        EXPECT_EQ(opusEncoderEncode(handle, pcm.data(), 320, packet.data(), 0), 0);
        EXPECT_EQ(opusEncoderClose(handle, packet.data()), 0);
        EXPECT_EQ(opusDecoderDecode(handle, packet.data(), 10, pcm.data()), 0);
        opusDecoderSetGain(handle, 6);
        opusDecoderClose(handle);
        EXPECT_EQ(opusDecoderSampleRate(handle), 0);
        EXPECT_EQ(opusDecoderFramesPerPacket(handle), 0);
        EXPECT_EQ(opusDecoderFrameSize(handle), 0);
        EXPECT_EQ(speexEncoderEncode(handle, pcm.data(), 320, packet.data(), 0), 0);
        EXPECT_EQ(speexEncoderClose(handle, packet.data()), 0);
        EXPECT_EQ(speexDecoderDecode(handle, nullptr, 0, pcm.data(), 0), 0);
        speexDecoderClose(handle);
        EXPECT_EQ(speexDecoderSampleRate(handle), 0);
        EXPECT_EQ(speexDecoderFramesPerPacket(handle), 0);
        EXPECT_EQ(amrEncoderEncode(handle, pcm.data(), 160, packet.data(), 0), 0);
        EXPECT_EQ(amrEncoderClose(handle, packet.data()), 0);
        EXPECT_EQ(amrDecoderDecode(handle, packet.data(), 1, pcm.data(), 0), 0);
        amrDecoderClose(handle);
        EXPECT_EQ(amrDecoderSampleRate(handle), 0);
    }
}

// Six threads open, use and close one encoder of each codec at the same time, which tests both the
// handing out of handles and the separation of the instances.
TEST(CodecEntryPoints, OpenEncodeAndCloseFromSeveralThreads) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 15;
    std::array<uint8_t, 2048> scratch{};
    // Notes the lowest free handle of each codec while no threads run. Closing them again before
    // the threads start makes them available for the comparison at the end.
    const int32_t firstOpus = opusEncoderOpen(16000, 1, 20, 0, 0);
    const int32_t firstSpeex = speexEncoderOpen(16000, 1, 0, 0);
    const int32_t firstAmr = amrEncoderOpen(8000, 1, 0, 0);
    opusEncoderClose(firstOpus, scratch.data());
    speexEncoderClose(firstSpeex, scratch.data());
    amrEncoderClose(firstAmr, scratch.data());
    std::vector<std::thread> threads;
    std::array<int, kThreads> packets{};
    for (int t = 0; t < kThreads; ++t) {
        // Each thread writes only its own element of packets, so no lock is needed.
        threads.emplace_back([t, &packets] {
            std::array<int16_t, 320> pcm{};
            // Gives each thread different samples between -1000 and 999; the first sample of
            // thread 1 is 13 - 1000 = -987.
            for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i * 97 + t * 13) % 2000 - 1000);
            std::array<uint8_t, 2048> out{};
            for (int round = 0; round < kRounds; ++round) {
                const int32_t opus = opusEncoderOpen(16000, 1, 20, 0, 0);
                const int32_t speex = speexEncoderOpen(16000, 1, 0, 0);
                // Two AMR frames of 160 samples make one packet, so the same 320 samples fill
                // exactly one packet for each of the three codecs.
                const int32_t amr = amrEncoderOpen(8000, 2, 0, 0);
                // A failed open ends the thread early, and its total then falls short in the check
                // after the join.
                if (opus == 0 || speex == 0 || amr == 0) return;
                packets[t] += opusEncoderEncode(opus, pcm.data(), 320, out.data(), 0) > 0;
                packets[t] += speexEncoderEncode(speex, pcm.data(), 320, out.data(), 0) > 0;
                packets[t] += amrEncoderEncode(amr, pcm.data(), 320, out.data(), 0) > 0;
                opusEncoderClose(opus, out.data());
                speexEncoderClose(speex, out.data());
                amrEncoderClose(amr, out.data());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Three packets in each of 15 rounds give 45 per thread. The totals are read only after the
    // join, when no thread can still be writing.
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(packets[t], 3 * kRounds) << "thread " << t;
    // Every handle was given back: the lowest free handles are those before the threads.
    EXPECT_EQ(opusEncoderOpen(16000, 1, 20, 0, 0), firstOpus);
    EXPECT_EQ(speexEncoderOpen(16000, 1, 0, 0), firstSpeex);
    EXPECT_EQ(amrEncoderOpen(8000, 1, 0, 0), firstAmr);
    opusEncoderClose(firstOpus, scratch.data());
    speexEncoderClose(firstSpeex, scratch.data());
    amrEncoderClose(firstAmr, scratch.data());
}

}  // namespace
}  // namespace tovik
