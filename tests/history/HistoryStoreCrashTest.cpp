/*
 * Kills a process in the middle of storing messages and checks that what it had reported as stored
 * is still there and readable. One child fills the ring with older messages, the parent moves the
 * ring's pointer back, and a second child writes over them, sending each cycle's number through a
 * pipe until it is killed. The parent then checks the database, reopens the store, looks up the
 * reported ids and reads the voice messages back. Ids, packet sizes and packet bytes follow from a
 * message's number, so the parent can work out what to expect by itself.
 */
#include "history/History.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <set>

#include "HistoryStoreSupport.h"
#include "RingFileSupport.h"
#include "history/HistoryDataStorage.h"
#include "history/HistoryEvents.h"

namespace tovik {
namespace {

constexpr int kPackets = 10;
constexpr int kOlder = 15;         // messages already in the ring, just ahead of its pointer
constexpr int kWrittenAtKill = 10;  // by then the writer overwrites the older ones

// A letter and 31 digits make an id of 32 characters; the final check gets the number back from
// the digits.
std::string voiceId(int i) { return fmt::format("V{:031d}", i); }
char alertLetter(int i) { return char('a' + i % 26); }
std::string alertId(int i) { return fmt::format("A{:031d}", i); }
// From 3000 to 3049 bytes, different for neighbouring messages, so that packets of the next
// message do not pass for this one's.
size_t packetSize(int i) { return size_t(3000 + i % 50); }

// The writer: a voice message and a text alert a cycle, each cycle's number sent
// over the pipe once the store reported its entries. Runs until it is killed.
[[noreturn]] void writeMessages(int reportFd) {
    test::OpenHistory open("crash");
    for (int i = kOlder;; ++i) {
        auto alert = test::alertAt(1000 + i, alertLetter(i));
        alert->setItemId(alertId(i));
        // Taken before queueing: the pump may report the change before queue() returns, and a
        // count read after that would wait for one change too many.
        const size_t before = open.changeCount();
        open.queue({test::voiceAt(1000 + i, voiceId(i), kPackets, packetSize(i)), alert});
        // _exit skips the exit handlers and static destructors copied from the parent. The parent
        // recognizes either code as an end that no signal caused.
        if (!open.delegate->waitFor([&] { return open.delegate->changes.size() > before; })) _exit(3);
        if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
    }
}

std::string integrity(const std::string& database) {
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open(database.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // Comes before the close, as sqlite3_close refuses a connection that still has a
        // statement.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return answer;
}

// Collects what a voice read answered.
struct Reader : HistoryAudioEventsDelegate {
    std::mutex mutex;
    std::map<std::string, std::vector<AudioPacket>> packets;
    bool onHistoryItemAudioCheck(const std::shared_ptr<HistoryAudioEvents>&,
                                 const std::shared_ptr<HistoryItemAudio>&) override {
        return true;
    }
    void onHistoryItemAudioReady(const std::shared_ptr<HistoryAudioEvents>&,
                                 const std::shared_ptr<HistoryItemAudio>& message, std::optional<std::vector<uint8_t>>,
                                 int32_t, std::shared_ptr<AudioPacketQueue> data) override {
        std::lock_guard guard(mutex);
        // A read without data is noted as an empty list, so the wait still ends and the packet
        // count then names the message that failed.
        packets[message->itemId().value_or("")] = data ? data->queue() : std::vector<AudioPacket>{};
    }
};

TEST(HistoryStoreCrash, AKilledWriterLosesNothingItReportedStored) {
    // A full ring: older messages just ahead of the pointer, which the writer
    // overwrites, and the end of the file, which it wraps over.
    const std::string folder =
        test::historyBase() + "/" + History::createUsernameHash(std::string("crash"), std::nullopt) + "/";
    // Message 0 takes 4 + 1 + 10 * (4 + 3000) = 30045 bytes, so fifteen of about that size run
    // past the end of the file and go on at its start.
    constexpr uint32_t kOlderStart = HistoryDataStorage::kFileSize - 300000;
    test::makeRingFile(folder, HistoryDataStorage::kFileSize, kOlderStart);
    // Each writer runs in a process of its own, as the parent starts no thread before them.
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        test::OpenHistory older("crash");
        for (int i = 0; i < kOlder; ++i) older.queue({test::voiceAt(i, voiceId(i), kPackets, packetSize(i))});
        // _exit runs no destructors, so the store must have closed its files before it.
        older.stopAndWait();
        _exit(0);
    }
    int firstStatus = 1;
    waitpid(first, &firstStatus, 0);
    ASSERT_EQ(firstStatus, 0);
    {
        // The stream closes with this block, which writes the pointer out before the second child
        // opens the ring.
        std::fstream ring(folder + "data", std::ios::binary | std::ios::in | std::ios::out);
        // The first four bytes of the file hold the pointer, lowest byte first. From 40000 bytes
        // back, message 15 (30195 bytes) still fits ahead of the older ones, and message 16 runs
        // into message 0.
        const uint32_t behind = kOlderStart - 40000;
        const char pointer[4] = {char(behind), char(behind >> 8), char(behind >> 16), char(behind >> 24)};
        ring.write(pointer, 4);
    }
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        writeMessages(report[1]);
    }
    // If the parent kept its copy of the write end, read() would block and not see the end of the
    // pipe once the writer is gone.
    close(report[1]);
    int reported = -1;
    int number = 0;
    // Ends at number 25, or earlier if the writer stops. Messages stored between the last read and
    // the kill may exist too, but are not required below.
    while (reported < kOlder + kWrittenAtKill && read(report[0], &number, sizeof number) == sizeof number)
        reported = number;
    // SIGKILL cannot be caught, so the writer gets no chance to flush or close anything.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(report[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own: " << status;
    ASSERT_EQ(reported, kOlder + kWrittenAtKill);

    EXPECT_EQ(integrity(folder + "tovik.sqlite"), "ok");
    test::OpenHistory open("crash");
    std::set<std::string> stored;
    std::vector<std::shared_ptr<HistoryItemAudio>> voices;
    for (const auto& item : open.history->items().queue()) {
        stored.insert(item->itemId().value_or(""));
        if (auto voice = std::dynamic_pointer_cast<HistoryItemAudio>(item)) voices.push_back(voice);
    }
    for (int i = kOlder; i <= reported; ++i) {
        EXPECT_TRUE(stored.count(alertId(i))) << "alert " << i << " was lost";
        EXPECT_TRUE(stored.count(voiceId(i))) << "voice " << i << " was lost";
    }
    EXPECT_FALSE(stored.count(voiceId(0))) << "the oldest message was overwritten";

    auto reader = std::make_shared<Reader>();
    // Surviving older messages and those stored after the last report are read as well: a voice
    // row that is present must have its audio whole.
    for (const auto& voice : voices)
        open.history->readAudioMessage(voice,
                                       std::make_shared<HistoryAudioEvents>(reader, open.history, nullptr, nullptr));
    ASSERT_TRUE(test::eventually([&] {
        std::lock_guard guard(reader->mutex);
        return reader->packets.size() == voices.size();
    }));
    std::lock_guard guard(reader->mutex);
    for (const auto& [id, packets] : reader->packets) {
        const int i = std::stoi(id.substr(1));
        ASSERT_EQ(packets.size(), size_t(kPackets)) << id;
        for (int j = 0; j < kPackets; ++j)
            EXPECT_EQ(packets[size_t(j)], std::vector<uint8_t>(packetSize(i), uint8_t(j))) << id << " packet " << j;
    }
}

}  // namespace
}  // namespace tovik
