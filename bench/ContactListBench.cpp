// The contact list at enterprise sizes against the bare libraries in the same run:
// loading a sign-in document (parse and load) against the bare nlohmann parse of the
// same text, the stored form (toJSON and its dump) against a bare dump of the same
// document, and 10,000 random getUser calls against a bare std::unordered_map lookup.
// Documents of 10,000 and 100,000 contacts: users with full names and one tag each
// (teams of about fifty), one channel in twenty, in no particular order. Prints each
// ratio with its target, the load's growth from 10,000 to 100,000 and the growth of
// the resident memory from before loading to the 100,000 list held.
#include "BenchHome.h"
#include "RatioReporter.h"

#include "contacts/ContactList.h"

#include <fmt/format.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using nlohmann::json;
using tovik::ContactList;

constexpr int kLookups = 10000;

std::string userName(int index) {
    static const char* firsts[] = {"maria", "John", "wei", "Olga", "ahmed", "Sofia", "kenji", "Lucas"};
    static const char* lasts[] = {"garcia", "Smith", "zhang", "Ivanova", "hassan", "Rossi", "tanaka", "Silva"};
    return fmt::format("{}.{}{}", firsts[index % 8], lasts[(index / 8) % 8], index);
}

// The sign-in document of that many contacts, in a fixed shuffled order.
std::string makeDocumentText(int contacts) {
    json items = json::array();
    for (int i = 0; i < contacts; ++i) {
        if (i % 20 == 19) {
            items.push_back({{"name", fmt::format("Channel-{}", i)}, {"channel", true}, {"connected", true}});
            continue;
        }
        std::string name = userName(i);
        items.push_back({{"name", name},
                         {"full_name", fmt::format("Full Name {}", name)},
                         {"latitude", 0},
                         {"longitude", 0},
                         {"tags", json::array({{{"name", fmt::format("Team {}", i / 50)}}})}});
    }
    std::shuffle(items.begin(), items.end(), std::mt19937(42));
    return json{{"contact_list", std::move(items)}, {"clts", 1700000000}}.dump();
}

const std::string& documentText(int contacts) {
    static std::map<int, std::string> texts;
    std::string& text = texts[contacts];
    if (text.empty()) text = makeDocumentText(contacts);
    return text;
}

std::unique_ptr<ContactList> loadedList(int contacts) {
    auto list = std::make_unique<ContactList>();
    list->loadContacts(json::parse(documentText(contacts)), json::array(), json::array());
    return list;
}

// Random user names of the document, the same for both lookups.
std::vector<std::string> lookupNames(int contacts) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, contacts - 1);
    std::vector<std::string> names;
    while (names.size() < kLookups) {
        int index = pick(random);
        if (index % 20 != 19) names.push_back(userName(index));
    }
    return names;
}

void BM_Load(benchmark::State& state) {
    const std::string& text = documentText(int(state.range(0)));
    for (auto _ : state) {
        auto list = std::make_unique<ContactList>();
        json document = json::parse(text);
        list->loadContacts(document, json::array(), json::array());
        state.PauseTiming();
        document = json();  // as the bare parse's, freed outside the time
        list.reset();
        state.ResumeTiming();
    }
}

void BM_BareParse(benchmark::State& state) {
    const std::string& text = documentText(int(state.range(0)));
    for (auto _ : state) {
        json document = json::parse(text);
        benchmark::DoNotOptimize(document);
        state.PauseTiming();
        document = json();
        state.ResumeTiming();
    }
}

void BM_ToJson(benchmark::State& state) {
    auto list = loadedList(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(list->toJSONText());
}

void BM_BareDump(benchmark::State& state) {
    json document = loadedList(int(state.range(0)))->toJSON();
    for (auto _ : state) benchmark::DoNotOptimize(document.dump());
}

// What building any tree of the document costs on top of its dump: a bare copy of
// the document, its dump and its freeing. Not a target; the floor under toJSON's.
void BM_BareCopyDump(benchmark::State& state) {
    json document = loadedList(int(state.range(0)))->toJSON();
    for (auto _ : state) {
        json copy = document;
        benchmark::DoNotOptimize(copy.dump());
    }
}

void BM_GetUser(benchmark::State& state) {
    auto list = loadedList(int(state.range(0)));
    auto names = lookupNames(int(state.range(0)));
    for (auto _ : state) {
        for (const auto& name : names) benchmark::DoNotOptimize(list->getUser(name));
    }
}

void BM_BareMap(benchmark::State& state) {
    auto list = loadedList(int(state.range(0)));
    std::unordered_map<std::string, std::shared_ptr<tovik::Contact>> map;
    for (const auto& contact : list->getContactsDirect()) map.emplace(contact->name().value_or(""), contact);
    auto names = lookupNames(int(state.range(0)));
    for (auto _ : state) {
        for (const auto& name : names) {
            auto found = map.find(name);
            benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
        }
    }
}

constexpr int kRepetitions = 7;

BENCHMARK(BM_Load)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_BareParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_ToJson)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_BareDump)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_BareCopyDump)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_GetUser)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_BareMap)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Memory {
    double startMegabytes = 0;
    double heldMegabytes = 0;
};

// The process's resident memory before and with the 100,000 list held, its document
// and text gone; measured before any benchmark runs so that no freed heap of theirs
// counts. The growth is what the list holds: the hub and the account made for the
// loader's settings are resident before.
Memory measureMemory() {
    Memory memory;
    memory.startMegabytes = residentMegabytes();
    auto list = std::make_unique<ContactList>();
    {
        std::string text = makeDocumentText(100000);
        list->loadContacts(json::parse(text), json::array(), json::array());
    }
    malloc_trim(0);
    memory.heldMegabytes = residentMegabytes();
    return memory;
}

// A target of 0 prints the ratio for reference only.
void printRatio(tovik::bench::RatioReporter& reporter, const char* label, const std::string& ours,
                const std::string& bare, double target) {
    double our = reporter.fastest(ours);
    double theirs = reporter.fastest(bare);
    if (our <= 0 || theirs <= 0) return;
    double ratio = our / theirs;
    if (target <= 0)
        std::printf("%-36s %6.2f (reference)\n", label, ratio);
    else
        std::printf("%-36s %6.2f (target <= %.0f) %s\n", label, ratio, target, ratio <= target ? "ok" : "ABOVE");
}

}  // namespace

int main(int argc, char** argv) {
    // The loader reads the account's settings; they go to a folder of this run.
    const tovik::bench::BenchHome benchHome;
    if (!benchHome.made()) return 1;
    tovik::bench::activateBenchAccount();

    benchmark::Initialize(&argc, argv);
    Memory memory = measureMemory();
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"10000", "100000"}) {
        std::string at = std::string("/") + size;
        printRatio(reporter, (std::string("load / bare parse, ") + size).c_str(), "BM_Load" + at, "BM_BareParse" + at, 2);
        printRatio(reporter, (std::string("toJSON / bare dump, ") + size).c_str(), "BM_ToJson" + at,
                   "BM_BareDump" + at, 2);
        printRatio(reporter, (std::string("bare copy and dump / bare dump, ") + size).c_str(),
                   "BM_BareCopyDump" + at, "BM_BareDump" + at, 0);
        printRatio(reporter, (std::string("getUser / bare map, ") + size).c_str(), "BM_GetUser" + at,
                   "BM_BareMap" + at, 3);
    }
    printRatio(reporter, "load growth, 10000 to 100000", "BM_Load/100000", "BM_Load/10000", 12);
    double listMegabytes = memory.heldMegabytes - memory.startMegabytes;
    std::printf("%-36s %6.1f MB (target < 100) %s; the process %.1f MB, %.1f MB before loading\n",
                "resident growth, 100000 held", listMegabytes, listMegabytes < 100 ? "ok" : "ABOVE",
                memory.heldMegabytes, memory.startMegabytes);
    benchmark::Shutdown();
    return 0;
}
