// The command record, its names, the growing ring of waiting commands and the rule
// that drops a repeat of the head.
#include "hub/Command.h"
#include "hub/CommandsQueue.h"
#include "hub/HeadDuplicateRule.h"

#include "contacts/Contact.h"
#include "kit/log/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tovik {
namespace {

using Id = InternalCommandId;
using Dictionary = CommandValue::Dictionary;

// Checks command values, the command record, the ring queue and the head rule directly, with no
// hub or network behind them. Values are built from literals, wrapped into commands, and the
// commands are then queued or compared, so a fault in value equality also shows in the sameData
// and head rule tests further down. The wider tests walk a table of cases and print the case's
// name or numbers on failure, which makes the failing row easy to find.
TEST(CommandNameTable, NamesTheIdsUpTo140Only) {
    // 141 and 142 lie just past the last named id and -1 below the first, so both ends of the
    // table are probed. There toString must answer with no text.
    const std::vector<std::pair<int, std::optional<std::string>>> cases = {
        {0, "SIGN_IN"},       {1, "SIGN_OUT"}, {73, "THEME_CHANGE"}, {138, "EXIT"},
        {140, "RE_LOGIN"},    {141, std::nullopt}, {142, std::nullopt}, {-1, std::nullopt},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(Command(id).toString(), name) << id;
    }
    // Reached through the enumerator instead of a number, this ties the enum to the table: a name
    // inserted or lost before it would shift the answer.
    EXPECT_EQ(Command(Id::GET_USER_REPUTATION).toString(), "GET_USER_REPUTATION");
}

TEST(CommandValue, ReadsMissingKeysAndOtherKindsAsNilFalseZeroOrNoText) {
    const CommandValue data = Dictionary{{"name", "ops"}, {"readOnly", true}, {"type", 3}, {"release", 2.5}};
    EXPECT_EQ(data["name"].asText(), "ops");
    EXPECT_TRUE(data["readOnly"].asBool());
    EXPECT_EQ(data["type"].asInteger(), 3);
    EXPECT_EQ(data["release"].asDouble(), 2.5);
    // Reading a fractional number as an integer gives its whole part here: 2.5 becomes 2, not 0 as
    // for a text.
    EXPECT_EQ(data["release"].asInteger(), 2);
    EXPECT_TRUE(data["missing"].isNil());
    EXPECT_FALSE(data["missing"].asBool());
    EXPECT_EQ(data["missing"].asInteger(), 0);
    EXPECT_EQ(data["name"].asInteger(), 0);
    // Numbers are not turned into text. The answer is no text at all rather than "3", so a caller
    // can tell a wrong kind from a real string.
    EXPECT_EQ(data["type"].asText(), std::nullopt);
    // Indexing works on a value that is no dictionary too and gives nil, so callers can chain
    // lookups without checking the kind first.
    EXPECT_TRUE(CommandValue("text")["name"].isNil());
    EXPECT_TRUE(data["name"].asList().empty());

    const auto contact = Contact::initWithName("bob", ContactTypeUser);
    const CommandValue holding = Dictionary{{"contact", contact}};
    EXPECT_EQ(holding["contact"].asObject<Contact>(), contact);
    // The held object remembers its type: asking for another one gives null instead of a pointer
    // cast to the wrong class.
    EXPECT_EQ(holding["contact"].asObject<std::string>(), nullptr);
    // A null pointer is stored as nil, not as an object, so isNil is enough to find out that
    // nothing is held.
    EXPECT_TRUE(CommandValue(std::shared_ptr<Contact>()).isNil());
}

TEST(CommandValue, AMissingKeyStaysReadableFromAThreadThatReadsItWhileTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts a thread
    // The body runs in a child process, and only an exit with code 0 passes. While std::exit
    // destroys static objects, the detached thread keeps reading; if a missing key answered with a
    // static that gets destroyed, the thread would touch a dead object and could crash the child.
    EXPECT_EXIT(
        {
            const CommandValue empty;
            (void)empty["key"];  // made before the thread starts
            std::thread([] {
                // The thread has a value of its own, so it doesn't depend on the lifetime of the
                // one in the main thread.
                const CommandValue value;
                for (;;) (void)value["key"].asInteger();
            }).detach();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(CommandValue, EqualityByValueKeyByKeyAndObjectsByIdentity) {
    const auto bob = Contact::initWithName("bob", ContactTypeUser);
    const auto otherBob = Contact::initWithName("bob", ContactTypeUser);
    struct Case {
        const char* name;
        CommandValue a, b;
        bool equal;
    };
    // Two integers compare exactly, but an integer and a double compare as doubles:
    // 9007199254740993 has no double of its own and rounds to 9007199254740992.0, so that pair is
    // equal while the two integers differ. The hash has to follow this, giving the same result for
    // true and 1, for 0 and -0.0, and for dictionaries filled in another order.
    const std::vector<Case> cases = {
        {"nil", {}, {}, true},
        {"nil and a flag", {}, false, false},
        {"flag and integer", true, 1, true},
        {"integer and double", 2, 2.0, true},
        {"integers", 2, 3, false},
        {"large integers", int64_t{9007199254740993}, int64_t{9007199254740992}, false},
        {"a large integer and the double it rounds to", int64_t{9007199254740993}, 9007199254740992.0, true},
        {"zero and minus zero", 0, -0.0, true},
        {"texts", "ops", "ops", true},
        {"texts differ in case", "ops", "OPS", false},
        {"text and number", "1", 1, false},
        {"dictionaries", Dictionary{{"soft", true}, {"user", "bob"}}, Dictionary{{"user", "bob"}, {"soft", 1}}, true},
        {"dictionaries differ in a value", Dictionary{{"soft", true}}, Dictionary{{"soft", false}}, false},
        {"dictionaries differ in a key", Dictionary{{"soft", true}}, Dictionary{{"soft", true}, {"x", 1}}, false},
        {"lists", CommandValue::List{"a", "b"}, CommandValue::List{"a", "b"}, true},
        {"lists in another order", CommandValue::List{"a", "b"}, CommandValue::List{"b", "a"}, false},
        {"the same object", bob, bob, true},
        {"equal objects", bob, otherBob, false},
    };
    for (const auto& c : cases) {
        // Asked both ways round, because mixed kinds such as a flag and an integer could take
        // different branches depending on which stands on the left.
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(c.b == c.a, c.equal) << c.name;
        // Commands compare their data's hashes first: equal values must never differ there.
        if (c.equal) {
            EXPECT_EQ(c.a.hash(), c.b.hash()) << c.name;
        }
    }
}

TEST(Command, DataIsReplacedAndCleared) {
    Command command(Id::SIGN_OUT, Dictionary{{"soft", true}});
    EXPECT_TRUE(command.commandData()["soft"].asBool());
    // nullptr becomes a nil value, so cleared data can't be told from data that was never given.
    command.setCommandData(nullptr);
    EXPECT_TRUE(command.commandData().isNil());
    command.setCommandId(Id::KICK);
    EXPECT_EQ(command.toString(), "KICK");
}

TEST(Command, DataIsTakenOutWhole) {
    Command command(Id::SIGN_OUT, Dictionary{{"soft", true}});
    // The caller receives the full dictionary and the command keeps nil, so a later read of the
    // command finds nothing.
    const CommandValue taken = command.takeCommandData();
    EXPECT_TRUE(taken["soft"].asBool());
    EXPECT_TRUE(command.commandData().isNil());
}

TEST(Command, SameDataComparesTheDataOfTwoCommands) {
    Command soft(Id::SIGN_OUT, Dictionary{{"soft", true}});
    Command alsoSoft(Id::KICK, Dictionary{{"soft", true}});
    Command hard(Id::SIGN_OUT, Dictionary{{"soft", false}});
    Command none(Id::SIGN_OUT);
    // Comparing a command with itself must not lock its one mutex twice, which would hang or be
    // undefined for a plain mutex.
    EXPECT_TRUE(soft.sameData(soft));
    // The ids differ, SIGN_OUT and KICK, yet the answer is true: only the data counts, and whoever
    // needs equal ids must compare them separately.
    EXPECT_TRUE(soft.sameData(alsoSoft));
    EXPECT_TRUE(alsoSoft.sameData(soft));
    EXPECT_FALSE(soft.sameData(hard));
    EXPECT_FALSE(none.sameData(soft));
    EXPECT_TRUE(none.sameData(Command(Id::KICK)));
    // Replaced and taken data are compared as they are now.
    Command replaced(Id::SIGN_OUT, Dictionary{{"soft", false}});
    // A hash kept from the constructor's data would still stand for false here. Both setting and
    // taking data must bring it up to date, or the comparisons below go wrong.
    replaced.setCommandData(Dictionary{{"soft", true}});
    EXPECT_TRUE(replaced.sameData(soft));
    replaced.takeCommandData();
    EXPECT_TRUE(replaced.sameData(none));
    EXPECT_FALSE(replaced.sameData(soft));
}

TEST(Command, TwoThreadsComparingOnePairBothWaysRoundNeverDeadlock) {
    // Each comparison holds both commands' locks; taken in the callers' order they
    // would deadlock here within a few rounds.
    Command first(Id::SIGN_OUT, Dictionary{{"soft", true}});
    Command second(Id::SIGN_OUT, Dictionary{{"soft", true}});
    constexpr int kRounds = 20000;
    // Written by the other thread alone and read only after join, so a plain int is enough.
    int otherEqual = 0;
    std::thread other([&] {
        // The reverse of the call in the main loop. A deadlock would show as a test that never
        // ends, not as a failed expectation.
        for (int i = 0; i < kRounds; ++i) otherEqual += second.sameData(first) ? 1 : 0;
    });
    int equal = 0;
    for (int i = 0; i < kRounds; ++i) equal += first.sameData(second) ? 1 : 0;
    other.join();
    EXPECT_EQ(equal, kRounds);
    EXPECT_EQ(otherEqual, kRounds);
}

// Empties the queue and returns the ids in the order they came out. Null ends the loop, which
// works because the queue refuses to store null commands.
std::vector<int> drain(CommandsQueue& queue) {
    std::vector<int> ids;
    while (auto command = queue.get()) ids.push_back(command->commandId());
    return ids;
}

TEST(CommandsQueue, GrowsBy64WhenAPutFillsItKeepingTheOrderAlsoAcrossAWrap) {
    struct Case {
        int takenFirst;  // puts and gets before, so that the ring has wrapped
        int puts;
        int capacity;
    };
    // The queue starts with 64 slots and grows on the put that uses up the last free one: 63 puts
    // leave 64, the 64th makes it 128, the 128th 192. With 40 taken first, the head stands 40
    // slots in, so 64 puts run past the end and growing must join the two pieces in order.
    for (const auto& c : {Case{0, 63, 64}, Case{0, 64, 128}, Case{40, 64, 128}, Case{40, 128, 192},
                          Case{63, 191, 192}, Case{5, 192, 256}}) {
        CommandsQueue queue;
        // takenFirst has to stay below 64: these puts all come before the gets, so a 64th would
        // grow the ring before the measured part begins.
        for (int i = 0; i < c.takenFirst; ++i) queue.put(std::make_shared<Command>(-1));
        for (int i = 0; i < c.takenFirst; ++i) queue.get();
        std::vector<int> expected;
        for (int i = 0; i < c.puts; ++i) {
            queue.put(std::make_shared<Command>(i));
            expected.push_back(i);
        }
        EXPECT_EQ(queue.capacity(), c.capacity) << c.takenFirst << " " << c.puts;
        EXPECT_EQ(queue.commandsCount(), c.puts) << c.takenFirst << " " << c.puts;
        // pick looks at the head without removing it, so the drain that follows still has to
        // deliver command 0.
        EXPECT_EQ(queue.pick()->commandId(), 0);
        EXPECT_EQ(drain(queue), expected) << c.takenFirst << " " << c.puts;
        EXPECT_EQ(queue.commandsCount(), 0);
    }
}

TEST(CommandsQueue, EmptyQueueAndLookups) {
    CommandsQueue queue(2);
    EXPECT_EQ(queue.get(), nullptr);
    EXPECT_EQ(queue.pick(), nullptr);
    queue.put(nullptr);
    EXPECT_EQ(queue.commandsCount(), 0);

    auto signIn = std::make_shared<Command>(Id::SIGN_IN);
    queue.put(signIn);
    queue.put(std::make_shared<Command>(Id::KICK));  // fills the two slots: grows
    // Growth adds 64 to the present size instead of doubling it: 2 + 64 = 66.
    EXPECT_EQ(queue.capacity(), 66);
    EXPECT_EQ(queue.pick(), signIn);
    EXPECT_EQ(queue.commandsCount(), 2);
    // The probe is a new object, so the lookup goes by what the command holds and not by its
    // pointer.
    EXPECT_TRUE(queue.hasCommand(std::make_shared<Command>(Id::KICK)));
    EXPECT_FALSE(queue.hasCommand(std::make_shared<Command>(Id::WAKE)));
    EXPECT_FALSE(queue.hasCommand(nullptr));

    // Once signIn is reset, the queue's slot is the last owner. The weak pointer expires only if
    // clear releases the slots and doesn't merely reset the count.
    std::weak_ptr<Command> dropped = signIn;
    signIn.reset();
    queue.clear();
    EXPECT_EQ(queue.commandsCount(), 0);
    EXPECT_EQ(queue.get(), nullptr);
    EXPECT_TRUE(dropped.expired());
    queue.put(std::make_shared<Command>(Id::WAKE));
    EXPECT_EQ(drain(queue), std::vector<int>{Id::WAKE});
}

TEST(HeadDuplicateRule, DropsOnlyWhatRepeatsTheHead) {
    const auto bob = Contact::initWithName("bob", ContactTypeUser);
    const auto carol = Contact::initWithName("carol", ContactTypeUser);
    struct Case {
        const char* name;
        int headId;
        CommandValue head;
        int id;
        CommandValue data;
        bool drops;
        const char* log;
    };
    // Most ids need equal data to be dropped. Sign-in ignores its data, while adding a contact,
    // muting a channel user and Bluetooth events are kept even when identical. Connecting a
    // channel compares only the name, without regard to case, so "oPS" with readOnly repeats
    // "Ops". The connected-users command carries the name as bare text, not in a dictionary.
    // Contacts match by identity, which is why the rows share one bob.
    const std::vector<Case> cases = {
        {"another id", Id::WAKE, {}, Id::SLEEP, {}, false, nullptr},
        {"sign-in by id alone", Id::SIGN_IN, Dictionary{{"reconnecting", false}}, Id::SIGN_IN,
         Dictionary{{"reconnecting", true}}, true, nullptr},
        {"same id without data", Id::WAKE, {}, Id::WAKE, {}, true, nullptr},
        {"soft then hard sign-out", Id::SIGN_OUT, Dictionary{{"soft", true}}, Id::SIGN_OUT,
         Dictionary{{"soft", false}}, false, nullptr},
        {"the same sign-out", Id::SIGN_OUT, Dictionary{{"soft", true}}, Id::SIGN_OUT, Dictionary{{"soft", true}},
         true, nullptr},
        {"removal of another contact", Id::REMOVE_CONTACT, Dictionary{{"contact", bob}}, Id::REMOVE_CONTACT,
         Dictionary{{"contact", carol}}, false, nullptr},
        {"removal of the same contact", Id::REMOVE_CONTACT, Dictionary{{"contact", bob}, {"delete", true}},
         Id::REMOVE_CONTACT, Dictionary{{"contact", bob}, {"delete", true}}, true, nullptr},
        {"add contact twice", Id::ADD_CONTACT, Dictionary{{"user", "bob"}}, Id::ADD_CONTACT,
         Dictionary{{"user", "bob"}}, false, nullptr},
        {"mute a channel user twice", Id::MUTE_CHANNEL_USER, {}, Id::MUTE_CHANNEL_USER, {}, false, nullptr},
        {"Bluetooth event twice", Id::BLUETOOTH_LE_EVENT, {}, Id::BLUETOOTH_LE_EVENT, {}, false, nullptr},
        {"connect a channel named in another case", Id::CONNECT_CHANNEL, Dictionary{{"name", "Ops"}},
         Id::CONNECT_CHANNEL, Dictionary{{"name", "oPS"}, {"readOnly", true}}, true,
         "[QC] QueueCommand ignoring connect_channel"},
        {"connect another channel", Id::CONNECT_CHANNEL, Dictionary{{"name", "ops"}}, Id::CONNECT_CHANNEL,
         Dictionary{{"name", "dev"}}, false, nullptr},
        {"users of a channel named in another case", Id::GET_CHANNEL_CONNECTED_USERS, "Ops",
         Id::GET_CHANNEL_CONNECTED_USERS, "ops", true, "[QC] QueueCommand ignoring get_channel_connectedUsers"},
        {"users of another channel", Id::GET_CHANNEL_CONNECTED_USERS, "ops", Id::GET_CHANNEL_CONNECTED_USERS, "dev",
         false, nullptr},
        {"users without a channel name, equal", Id::GET_CHANNEL_CONNECTED_USERS, {},
         Id::GET_CHANNEL_CONNECTED_USERS, {}, true, nullptr},
        {"users with a name behind none", Id::GET_CHANNEL_CONNECTED_USERS, {}, Id::GET_CHANNEL_CONNECTED_USERS, "ops",
         false, nullptr},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so a line logged by an earlier one can't satisfy this
        // one.
        kit::log::Capture capture;
        // The waiting head comes first and the new command second.
        EXPECT_EQ(HeadDuplicateRule::drops(Command(c.headId, c.head), Command(c.id, c.data)), c.drops) << c.name;
        if (c.log) {
            EXPECT_TRUE(capture.contains(c.log)) << c.name;
        }
    }
}

}  // namespace
}  // namespace tovik
