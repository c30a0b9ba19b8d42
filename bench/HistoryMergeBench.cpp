// The history screen over 5,000 rows: one newer entry reported by the store merged
// as one appended row, against a full refresh of the same list (all entries read
// from the store, all rows made again, the table reloaded). Prints the ratio of the
// fastest repetitions: refresh time / merge time (target at least 20).
#include "BenchHome.h"
#include "RatioReporter.h"

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Queue.h"
#include "history/History.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemAlert.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/MessageEvents.h"
#include "ui/history/HistoryExViewController.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tovik;

constexpr int kRows = 5000;

std::shared_ptr<HistoryItem> alertAt(double timestamp) {
    return HistoryItemAlert::initWithTimestamp(timestamp, History::generateId(), true, std::string("bob"), false,
                                               std::string("Meet at the gate"), 0, nullptr, false);
}

// A store that answers every query with the same entries, newest first.
class FixedHistory : public History {
public:
    explicit FixedHistory(std::vector<std::shared_ptr<HistoryItem>> entries) : entries_(std::move(entries)) {}
    bool isLoading() const override { return false; }
    std::shared_ptr<HistorySnapshot> getMessages(const std::shared_ptr<Contact>&, int) override {
        auto items = std::make_shared<Queue<std::shared_ptr<HistoryItem>>>();
        items->setQueue(entries_);
        return std::make_shared<HistorySnapshot>(static_cast<int32_t>(entries_.size()), items);
    }

private:
    std::vector<std::shared_ptr<HistoryItem>> entries_;
};

// The screen of bob's history, its list loaded with the store's 5,000 entries.
struct Screen {
    Screen() {
        (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
        auto bob = User::initWithName("bob");
        Tovik::getClient()->getContactList()->add(bob);
        std::vector<std::shared_ptr<HistoryItem>> entries;
        for (int i = kRows; i > 0; --i) entries.push_back(alertAt(1000 + i));
        Tovik::getClient()->setHistory(std::make_shared<FixedHistory>(entries));
        screen = HistoryExViewController::initWithContact(bob);
        screen->view()->setFrame({0, 0, 320, 568});
        screen->refreshHistory();
        screen->view()->layoutIfNeeded();
    }
    std::shared_ptr<HistoryExViewController> screen;
    double next = 1000 + kRows + 1;
};

Screen& shared() {
    static Screen screen;
    return screen;
}

void MergeOneAddedEntry(benchmark::State& state) {
    Screen& s = shared();
    for (auto _ : state) {
        s.screen->onHistoryChanged(HistoryChangedEvent({alertAt(s.next++)}, {}, {}));
        s.screen->view()->layoutIfNeeded();
    }
    benchmark::DoNotOptimize(s.screen->arrayItems().size());
}

void FullRefresh(benchmark::State& state) {
    Screen& s = shared();
    for (auto _ : state) {
        s.screen->refreshHistory();
        s.screen->view()->layoutIfNeeded();
    }
    benchmark::DoNotOptimize(s.screen->arrayItems().size());
}

BENCHMARK(MergeOneAddedEntry)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(FullRefresh)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    tovik::bench::BenchHome home;
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double merge = reporter.fastest("MergeOneAddedEntry/");
    const double refresh = reporter.fastest("FullRefresh/");
    if (merge > 0 && refresh > 0)
        std::printf("history of %d rows, full refresh / merge of one added entry: %.1f (target >= 20)\n", kRows,
                    refresh / merge);
    benchmark::Shutdown();
    return 0;
}
