// The cost per user, on the client and testnet programs of this tree, all on the
// real clock: a hundred senders and three receiving clients (one with 10, one with 40,
// one with 100 of them as contacts) on one testnet program.
// - The receiving client: a round is 200 text alerts, or 200 voice messages (0.5 s),
//   from its senders, spread evenly over them, all sending at once; its processor
//   time (its process's CPU clock) and the growth of its resident memory, per
//   message, once every message is in its history.
// - The test network: a round is a channel of 10 or 100 of the senders, all joining at
//   once, or members speaking (0.5 s) with an alert in turn, one in a channel of 100,
//   eleven in one of 10; its processor time and memory growth per member joined, and
//   per listener of a message and its alert, once each listener's history holds both.
// Each round is a repetition; printed are the median time and the mean memory growth,
// and their ratios of 100 to 10 per message (per member for the network), with the
// target (at most 1.5). Not run by CI.
#include "BenchHome.h"
#include "RatioReporter.h"

#include "drivers/ClientCrowd.h"
#include "drivers/ClientHistory.h"
#include "drivers/ControlledProgram.h"
#include "support/Eventually.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using tovik::test::ClientCrowd;
using tovik::test::ClientProgram;

constexpr int kSenders = 100;
constexpr int kAlertsARound = 200;
constexpr int kVoiceARound = 200;
constexpr int kListenersARound = 99;
constexpr double kTalkSeconds = 0.5;
constexpr int kRepetitions = 5;
constexpr double kIdleSeconds = 3;

std::string senderName(int index) { return fmt::format("s{:03d}", index); }
std::string hubName(int contacts) { return fmt::format("hub{}", contacts); }

std::vector<std::string> sendersUpTo(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(senderName(i));
    return names;
}

// The entries of that kind ("ai", "am") coming in from the contact.
size_t incoming(ClientProgram& client, const json& contact, const std::string& kind) {
    return tovik::test::entriesOfKind(tovik::test::historyAbout(client, contact), kind, true).size();
}

// The programs' logs stay in the run's folder.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "%s\nthe programs' logs are in %s\n", why.c_str(), tovik::test::dataFolder().c_str());
    std::exit(1);
}

// The network, the senders and the receiving clients, made once and kept.
struct Crowd {
    tovik::test::TestnetProgram testnet;
    std::unique_ptr<ClientCrowd> clients;
    // What each receiving client holds by now from each of its senders.
    std::map<std::string, size_t> alertsSent, voiceSent;
    int channels = 0;

    Crowd() {
        if (testnet.ready().value("event", "") != "ready") fail("testnet did not start: " + testnet.logEnd());
        std::vector<std::string> names = sendersUpTo(kSenders);
        for (int contacts : {10, 40, 100}) names.push_back(hubName(contacts));
        clients = std::make_unique<ClientCrowd>(testnet.resources(), names);
        if (const auto failed = clients->signInAll(); !failed.empty()) fail(failed);
        for (int contacts : {10, 40, 100}) {
            if (const auto failed = clients->befriend(hubName(contacts), sendersUpTo(contacts)); !failed.empty())
                fail(failed);
            // Busy, a receiving client keeps each voice message for later instead of playing
            // them one after another in real time, long after their round.
            if (!tovik::test::ok(clients->at(hubName(contacts)).send({{"op", "status"}, {"status", 2}})))
                fail(hubName(contacts) + " could not be busy");
        }
    }
    // Waits until the client's history holds what was sent to it. Each look asks for
    // the whole history once: a look per sender would cost the client more work the
    // more senders it has, and that work would count as its own.
    void awaitHistory(const std::string& hub, const std::vector<std::string>& senders) {
        const auto missing = clients->awaitEach({hub}, [&](const std::string&, ClientProgram& client) {
            std::map<std::string, size_t> alerts, voice;
            for (const auto& entry : tovik::test::historyAbout(client, json::object()))
                if (entry.value("incoming", false)) {
                    const std::string kind = entry.value("kind", ""), sender = entry.value("contact", "");
                    alerts[sender] += kind == "am";
                    voice[sender] += kind == "ai";
                }
            return std::all_of(senders.begin(), senders.end(), [&](const std::string& sender) {
                return alerts[sender] >= alertsSent[hub + sender] && voice[sender] >= voiceSent[hub + sender];
            });
        });
        if (!missing.empty()) fail(hub + " did not get every message: " + clients->at(hub).logEnd());
    }
    // A round in which the senders, all at once, each take the step that many times
    // (it answers why it failed, or nothing); what they sent joins what the client must
    // hold, which is then waited for.
    void sendersRound(const std::string& hub, const std::vector<std::string>& senders, int each,
                      std::map<std::string, size_t>& sent,
                      const std::function<std::string(const std::string&, ClientProgram&)>& step) {
        const auto refused = clients->eachAtOnce(senders, [&](const std::string& name, ClientProgram& sender) {
            for (int i = 0; i < each; ++i)
                if (std::string why = step(name, sender); !why.empty()) return why;
            return std::string();
        });
        if (!refused.empty()) fail(refused[0]);
        for (const auto& sender : senders) sent[hub + sender] += each;
        awaitHistory(hub, senders);
    }
};

Crowd& crowd() {
    static auto* made = new Crowd();  // lives for the process
    return *made;
}

// Waits (bounded) until the program works no more than a twentieth of a core, so that
// the tail of the round before (answers, details that clients ask for after a join)
// falls in no other round.
void settle(tovik::test::ControlledProgram& program) {
    constexpr double kSlice = 0.5;
    for (int slice = 0; slice < 60; ++slice) {
        const double before = program.processorSeconds();
        crowd().clients->readAllFor(kSlice);
        if (program.processorSeconds() - before < kSlice / 20) return;
    }
}

// Runs one round and sets the time and memory per unit of it as the program spent them.
// A benchmark's first repetition with an argument begins with a round not measured:
// the program's first messages from each sender make what it keeps for him, and its
// heap grows to what that many at once take.
void measure(benchmark::State& state, tovik::test::ControlledProgram& program, double units,
             const std::function<void()>& round, std::set<int64_t>& warmed) {
    if (warmed.insert(state.range(0)).second) round();
    settle(program);
    for (auto _ : state) {
        const double cpuBefore = program.processorSeconds();
        const int64_t memoryBefore = program.residentBytes();
        round();
        state.SetIterationTime((program.processorSeconds() - cpuBefore) / units);
        const auto grown = double(program.residentBytes() - memoryBefore);
        state.counters["bytes_per_unit"] = grown / units;
        state.counters["round_bytes"] = grown;
    }
}

void BM_ClientAlerts(benchmark::State& state) {
    Crowd& c = crowd();
    const int contacts = static_cast<int>(state.range(0));
    const std::string hub = hubName(contacts);
    const auto senders = sendersUpTo(contacts);
    const int each = kAlertsARound / contacts;
    static std::set<int64_t> warmed;
    measure(state, c.clients->at(hub), kAlertsARound, [&] {
        c.sendersRound(hub, senders, each, c.alertsSent, [&](const std::string& name, ClientProgram& sender) {
            const auto reply = sender.send({{"op", "alert"}, {"user", hub}, {"text", "alert"}});
            return tovik::test::ok(reply) ? std::string() : name + ": " + reply.dump();
        });
    }, warmed);
}

// Whether the client's voice message before has ended (bounded), so that it may talk again.
bool doneSending(ClientProgram& client) {
    return tovik::test::eventually(
        [&] {
            if (!client.send({{"op", "state"}}).value("sending", true)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return false;
        },
        tovik::test::kHangBoundSeconds);
}

void BM_ClientVoice(benchmark::State& state) {
    Crowd& c = crowd();
    const int contacts = static_cast<int>(state.range(0));
    const std::string hub = hubName(contacts);
    const auto senders = sendersUpTo(contacts);
    // As many messages a round whatever the count, so that the client's work between
    // messages weighs alike per message: each sender talks that many times in turn.
    const int each = kVoiceARound / contacts;
    static std::set<int64_t> warmed;
    measure(state, c.clients->at(hub), kVoiceARound, [&] {
        c.sendersRound(hub, senders, each, c.voiceSent, [&](const std::string& name, ClientProgram& sender) {
            if (!doneSending(sender)) return name + ": its message before never ended";
            if (const auto reply = sender.send({{"op", "talk"}, {"user", hub}}); !tovik::test::ok(reply))
                return name + ": " + reply.dump();
            std::this_thread::sleep_for(std::chrono::duration<double>(kTalkSeconds));
            const auto released = sender.send({{"op", "release"}});
            return tovik::test::ok(released) ? std::string() : name + ": " + released.dump();
        });
    }, warmed);
}

// A new channel of that many senders, all joining at once, until each has it online.
std::string joinedChannel(Crowd& c, const std::vector<std::string>& members) {
    const std::string channel = fmt::format("c{}-{}", members.size(), ++c.channels);
    if (!tovik::test::ok(c.testnet.send({{"op", "channel"}, {"name", channel}, {"owner", members[0]}})))
        fail("testnet would not serve " + channel);
    for (const char* op : {"channeladd", "channelconnect"})
        if (const auto refused = c.clients->askAll(members, [&](const std::string&) {
                return json{{"op", op}, {"channel", channel}};
            });
            !refused.empty())
            fail(refused);
    // Each looks at it once its status came: a look shows the channel on the talk screen,
    // which asks the login server for its details.
    const auto offline = c.clients->awaitEach(members, [&](const std::string&, ClientProgram& member) {
        return member.tookPresenceOf(channel) &&
               member.send({{"op", "select"}, {"channel", channel}}).value("online", false);
    });
    if (!offline.empty()) fail(offline[0] + " never had " + channel + " online");
    return channel;
}

void BM_NetworkJoins(benchmark::State& state) {
    Crowd& c = crowd();
    const auto members = sendersUpTo(static_cast<int>(state.range(0)));
    static std::set<int64_t> warmed;
    measure(state, c.testnet, double(members.size()), [&] { joinedChannel(c, members); }, warmed);
}

// One member speaks on the channel with an alert, and every other member's history
// holds both.
void spokenOnChannel(Crowd& c, const std::string& channel, const std::vector<std::string>& members,
                     const std::string& speakerName) {
    const json contact{{"channel", channel}};
    std::vector<std::string> listeners;
    std::map<std::string, size_t> heard;
    for (const auto& member : members)
        if (member != speakerName) {
            listeners.push_back(member);
            heard[member] = incoming(c.clients->at(member), contact, "ai");
        }
    auto& speaker = c.clients->at(speakerName);
    // The message before may still be ending.
    if (!doneSending(speaker)) fail(speakerName + "'s message before never ended: " + speaker.logEnd());
    const auto alert = speaker.send({{"op", "alert"}, {"channel", channel}, {"text", "alert"}});
    const auto talk = speaker.send({{"op", "talk"}, {"channel", channel}});
    if (!tovik::test::ok(alert) || !tovik::test::ok(talk))
        fail(speakerName + " could not speak: " + alert.dump() + " " + talk.dump() + "\n" + speaker.logEnd());
    c.clients->readAllFor(kTalkSeconds);
    if (const auto released = speaker.send({{"op", "release"}}); !tovik::test::ok(released))
        fail(speakerName + " could not let go: " + released.dump());
    const auto missing = c.clients->awaitEach(listeners, [&](const std::string& name, ClientProgram& listener) {
        return incoming(listener, contact, "ai") > heard[name] &&
               incoming(listener, contact, "am") >= incoming(listener, contact, "ai");
    });
    if (!missing.empty()) fail(missing[0] + " missed the channel's message: " + c.clients->at(missing[0]).logEnd());
}

void BM_NetworkChannelMessage(benchmark::State& state) {
    Crowd& c = crowd();
    const auto members = sendersUpTo(static_cast<int>(state.range(0)));
    // One channel for the repetitions of each size.
    static std::map<size_t, std::string> joined;
    if (joined.count(members.size()) == 0) joined[members.size()] = joinedChannel(c, members);
    const std::string channel = joined[members.size()];
    // About as many listeners a round whatever the size: members speak in turn.
    const size_t speakers = (kListenersARound + members.size() - 2) / (members.size() - 1);
    static std::set<int64_t> warmed;
    measure(state, c.testnet, double(speakers * (members.size() - 1)), [&] {
        for (size_t i = 0; i < speakers; ++i) spokenOnChannel(c, channel, members, members[i % members.size()]);
    }, warmed);
}

#define PER_USER_BENCHMARK(name, ...)                                                     \
    BENCHMARK(name)->__VA_ARGS__->Iterations(1)->Repetitions(kRepetitions)->UseManualTime() \
        ->Unit(benchmark::kMicrosecond)
PER_USER_BENCHMARK(BM_ClientAlerts, Arg(10)->Arg(40)->Arg(100));
PER_USER_BENCHMARK(BM_ClientVoice, Arg(10)->Arg(40)->Arg(100));
PER_USER_BENCHMARK(BM_NetworkJoins, Arg(10)->Arg(100));
PER_USER_BENCHMARK(BM_NetworkChannelMessage, Arg(10)->Arg(100));

}  // namespace

int main(int argc, char** argv) {
    const tovik::bench::BenchHome benchHome;
    if (!benchHome.made()) return 1;
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nof %d rounds, the median processor time and the mean memory growth of the program measured:\n",
                kRepetitions);
    // Each count's figures, then the ratios of the largest to the smallest. Resident
    // memory grows by pages, and by the allocator's whole blocks: a round must grow more
    // than a few of those for its growth per message to mean anything.
    constexpr double kResolvedBytes = 256 * 1024;
    const auto line = [&](const std::string& name, const char* unit, const std::vector<int>& counts) {
        const auto key = [&](int n) { return name + "/" + std::to_string(n); };
        std::string figures;
        for (int n : counts)
            figures += fmt::format("{:8.1f} us {:6.0f} B at {:3d}, ", reporter.median(key(n)),
                                   reporter.meanCounter(key(n), "bytes_per_unit"), n);
        const auto verdict = [](double least, double most) {
            if (least <= 0) return std::string("none");  // not run, or no growth at the least
            return fmt::format("{:.2f} (target <= 1.5) {}", most / least, most / least <= 1.5 ? "ok" : "ABOVE");
        };
        const std::string time = verdict(reporter.median(key(counts.front())), reporter.median(key(counts.back())));
        const double leastRound = reporter.meanCounter(key(counts.front()), "round_bytes");
        const double mostRound = reporter.meanCounter(key(counts.back()), "round_bytes");
        const std::string memory =
            std::min(leastRound, mostRound) < kResolvedBytes
                ? fmt::format("unresolved (a round grew {:.0f} and {:.0f} KiB)", leastRound / 1024, mostRound / 1024)
                : verdict(reporter.meanCounter(key(counts.front()), "bytes_per_unit"),
                          reporter.meanCounter(key(counts.back()), "bytes_per_unit"));
        std::printf("%-24s per %-13s %stime ratio %s, memory ratio %s\n", name.c_str(), unit, figures.c_str(),
                    time.c_str(), memory.c_str());
    };
    line("BM_ClientAlerts", "alert", {10, 40, 100});
    line("BM_ClientVoice", "voice message", {10, 40, 100});
    line("BM_NetworkJoins", "member", {10, 100});
    line("BM_NetworkChannelMessage", "listener", {10, 100});
    // What the figures above include of the programs' work with nothing sent: keep-alives
    // and presence of the hundred and three clients.
    Crowd& c = crowd();
    auto& hub = c.clients->at(hubName(100));
    const double testnetBefore = c.testnet.processorSeconds(), hubBefore = hub.processorSeconds();
    c.clients->readAllFor(kIdleSeconds);
    std::printf("idle, the same crowd: testnet %.1f ms and %s %.1f ms of processor time a second\n",
                (c.testnet.processorSeconds() - testnetBefore) / kIdleSeconds * 1e3, hubName(100).c_str(),
                (hub.processorSeconds() - hubBefore) / kIdleSeconds * 1e3);
    benchmark::Shutdown();
    if (const auto failed = c.clients->quitAll(); !failed.empty()) fail(failed[0] + " did not end with status 0");
    c.testnet.send({{"op", "quit"}});
    return c.testnet.finish() == 0 ? 0 : 1;
}
