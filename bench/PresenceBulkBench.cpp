// A sign-in's presence burst: one "bulk_command" of 1,000 user status updates,
// signed by the current supernode, handed to the hub's dispatch on the calling
// thread (the packet parsed, its signature checked, every user's fields changed,
// the change notices gathered into one) against the bare work the same bytes need
// at least: one nlohmann parse of the body and one check of its signature.
// Prints the throughput ratio with its target (at least 0.5).
#include "BenchHome.h"
#include "RatioReporter.h"

#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/RsaKeysImpl.h"
#include "hub/TovikClient.h"
#include "wire/ProtocolParser.h"
#include "wire/CurrentSupernode.h"
#include "testnet/StatusPushes.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using tovik::testnet::StatusPushes;

constexpr int kUsers = 1000;
constexpr const char* kSupernodeName = "sn-bench";

class BenchStage : public tovik::CurrentSupernode {
public:
    explicit BenchStage(std::shared_ptr<tovik::RsaKeyPublic> key) : key_(std::move(key)) {}
    std::string currentUsername() const override { return kSupernodeName; }
    std::shared_ptr<tovik::RsaKeyPublic> currentPublicKey() const override { return key_; }

private:
    std::shared_ptr<tovik::RsaKeyPublic> key_;
};

std::string userName(int index) { return fmt::format("user.{}", index); }

// What the supernode says of each listed user as the sign-in completes.
json bulkBody() {
    std::vector<json> updates;
    for (int i = 0; i < kUsers; ++i) {
        updates.push_back(StatusPushes::userStatus(
            userName(i), i % 3 == 0 ? "busy" : "online",
            {{"location", {fmt::format("198.51.100.{}:{}", i % 250 + 1, 5000 + i)}},
             {"alt_location", fmt::format("203.0.113.{}:6000", i % 250 + 1)},
             {"codec", {"opus", "speex"}},
             {"cr", 40},
             {"f", 3},
             {"v", 12},
             {"images", true},
             {"platform", {"android", "mobile"}},
             {"status_message", "at work"}}));
    }
    return StatusPushes::bulk(updates);
}

struct Setup {
    std::shared_ptr<tovik::RsaKeyPairImpl> supernode = std::make_shared<tovik::RsaKeyPairImpl>(1024);
    std::shared_ptr<tovik::TovikClient> hub;
    std::string body = bulkBody().dump();
    std::vector<uint8_t> packet;
    std::string signature;
};

void dispatch(const Setup& s) {
    auto parser = std::make_shared<tovik::ProtocolParser>();
    parser->write(s.packet, 0, static_cast<int64_t>(s.packet.size()));
    s.hub->onIncomingConnection(std::shared_ptr<tovik::TovikConnection>(), parser);
}

Setup& setup() {
    static Setup* made = [] {
        auto* s = new Setup;
        s->hub = std::make_shared<tovik::TovikClient>("bench-device");
        // Its command thread installs a stage of its own as it starts, after it counts as
        // running and before it keeps its supernodes: first it.
        s->hub->start();
        while (!s->hub->running() || !s->hub->supernodes()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        tovik::CurrentSupernode::install(std::make_shared<BenchStage>(s->supernode->getKeyPublic()));
        const auto contacts = s->hub->getContactList();
        for (int i = 0; i < kUsers; ++i) {
            auto user = tovik::User::initWithName(userName(i));
            user->setAuthorized(true);
            contacts->add(user);
        }
        s->packet = StatusPushes::packet(s->supernode.get(), kSupernodeName, json::parse(s->body));
        s->signature = *s->supernode->getKeyPrivate()->sign(std::vector<uint8_t>(s->body.begin(), s->body.end()));
        // The burst after the first: every user known online, nothing urgent left.
        // Signed in, the list in step with the server: the bursts save nothing.
        s->hub->setSignedIn(true);
        s->hub->doSaveContactListSSA();
        dispatch(*s);
        // A burst that changed nothing would measure only the refusal.
        if (!contacts->getUser(userName(kUsers - 1))->isOnline()) {
            std::fprintf(stderr, "the bulk status was not applied\n");
            std::exit(1);
        }
        return s;
    }();
    return *made;
}

void BM_HubBulkStatus(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) dispatch(s);
    state.SetItemsProcessed(state.iterations() * kUsers);
}

void BM_BareParseAndVerify(benchmark::State& state) {
    Setup& s = setup();
    const auto key = s.supernode->getKeyPublic();
    const std::vector<uint8_t> bytes(s.body.begin(), s.body.end());
    for (auto _ : state) {
        auto parsed = json::parse(s.body);
        const bool valid = key->verify(bytes, 0, static_cast<int64_t>(bytes.size()), s.signature);
        benchmark::DoNotOptimize(parsed);
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}

constexpr int kRepetitions = 7;
BENCHMARK(BM_HubBulkStatus)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_BareParseAndVerify)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
    const tovik::bench::BenchHome benchHome;
    if (!benchHome.made()) return 1;
    tovik::bench::activateBenchAccount();

    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.fastest("BM_HubBulkStatus/");
    const double bare = reporter.fastest("BM_BareParseAndVerify/");
    if (ours > 0 && bare > 0) {
        // Throughput is the inverse of the time per bulk command.
        const double ratio = bare / ours;
        std::printf("%-44s %6.2f (target >= 0.5) %s\n", "bulk status throughput / bare parse and verify", ratio,
                    ratio >= 0.5 ? "ok" : "BELOW");
    }
    benchmark::Shutdown();
    return 0;
}
