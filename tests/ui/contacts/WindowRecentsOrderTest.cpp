// alice's Recents in the client's window with 120 rows kept from before, several to a
// second and stored in the order of their first activity: dragged through from top
// to bottom while messages elsewhere come and go, each screen shows the next rows
// newest first by their stored dates (rows of one moment by name), none twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "foundation/PersistentStorageImpl.h"
#include "foundation/StringHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/Event.h"
#include "kit/clock/Clock.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"
#include "ui/contacts/RecentsViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using nlohmann::json;

constexpr int kRows = 120;

struct StoredRow {
    std::string name;
    double date;
};

// Six rows to a second, their fractions in another order than their names; rows 60
// and 61 of the same moment.
std::vector<StoredRow> storedRows(double now) {
    static const double fractions[] = {0.7, 0.1, 0.55, 0.9, 0.3, 0.05};
    std::vector<StoredRow> rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back({fmt::format("p{:03}", i), std::floor(now) - 3600 + i / 6 + fractions[i % 6]});
    rows[61].date = rows[60].date;
    return rows;
}

class WindowRecentsOrderTest : public WindowProgramFixture {
protected:
    // The rows of the table that show inside its frame, top to bottom.
    std::vector<std::string> shownRows(const RecentsViewController& recents) {
        const auto table = inWindow(*recents.tableRecents());
        std::vector<std::pair<double, std::string>> shown;
        for (const auto& cell : ui_->findAll<RecentsBaseTableViewCell>()) {
            if (!cell->window() || cell->hidden) continue;
            const auto frame = inWindow(*cell);
            const double middle = frame.y() + frame.height() / 2;
            if (middle > table.y() && middle < table.y() + table.height())
                shown.emplace_back(frame.y(), cell->contactName);
        }
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> names;
        for (const auto& [y, name] : shown) names.push_back(name);
        return names;
    }
};

TEST_F(WindowRecentsOrderTest, ADragThroughShowsEveryRowOnceNewestFirst) {
    const auto rows = storedRows(kit::Clock::now());
    json list = json::array();
    json contacts = json::array();
    // The file keeps the rows in the order of their first activity, here not their dates'.
    for (int i = 0; i < kRows; ++i) {
        const auto& row = rows[static_cast<size_t>(i * 37 % kRows)];
        list.push_back({{"name", row.name}, {"type", 0}, {"date", row.date}, {"incoming", true}, {"alert", "hi"}});
        contacts.push_back({{"name", row.name}});
    }
    PersistentStorageImpl::getInstance()->putWithDictionary(StringHelper::md5hex("alice") + ".recents",
                                                            json{{"recents_list", list}});
    std::vector<std::string> expected;
    {
        auto sorted = rows;
        std::sort(sorted.begin(), sorted.end(), [](const StoredRow& a, const StoredRow& b) {
            return a.date != b.date ? a.date > b.date : a.name < b.name;
        });
        for (const auto& row : sorted) expected.push_back(row.name);
    }

    const auto deck = signInToTheContacts("alice", json{{"clts", 5}, {"contact_list", contacts}}.dump());
    ASSERT_NE(deck, nullptr);
    waitForPointer();
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", "window-recents-order-top"));
    const auto recents =
        std::dynamic_pointer_cast<RecentsViewController>(deck->rootViewController()->topViewController());
    ASSERT_NE(recents, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shownRows(*recents).size() >= 5; })) << ui_->tree();

    std::set<std::string> seen;
    size_t next = 0;  // the index in `expected` the last screen reached
    const auto table = inWindow(*recents->tableRecents());
    const double x = table.x() + table.width() / 2;
    // Each drag moves the list three whole rows, so that every screen cuts the rows
    // where the first one did.
    const double rowHeight = ui_->findAll<RecentsBaseTableViewCell>().front()->frame().height();
    const double from = table.y() + table.height() * 0.8;
    for (int screen = 0; screen < 80 && seen.size() < expected.size(); ++screen) {
        settle();
        const auto shown = shownRows(*recents);
        ui_->saveScreen(fmt::format("window-recents-order-{:02}", screen));
        ASSERT_FALSE(shown.empty()) << ui_->tree();
        const auto first = std::find(expected.begin(), expected.end(), shown.front());
        ASSERT_NE(first, expected.end()) << shown.front();
        const auto at = static_cast<size_t>(first - expected.begin());
        ASSERT_LE(at + shown.size(), expected.size()) << "screen " << screen;
        EXPECT_EQ(shown, std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(shown.size())))
            << "screen " << screen << ": the rows from " << at << " newest first";
        EXPECT_LE(at, next) << "screen " << screen << " skipped rows";
        EXPECT_GE(at + shown.size(), next) << "screen " << screen << " came back up";
        next = std::max(next, at + shown.size());
        seen.insert(shown.begin(), shown.end());
        if (HasFailure()) break;
        // A message elsewhere starts or ends between the drags, as the hub tells it.
        for (int type : {EVENT_MESSAGE_STATE_CHANGED, EVENT_PENDING_MESSAGES_UPDATE})
            Tovik::getClient()->sendEvent(Event::initWithType(type));
        drag({x, from}, {x, from - 3 * rowHeight}, 12);
    }
    EXPECT_EQ(seen.size(), expected.size()) << "every row shows on its way down";
}

}  // namespace
}  // namespace tovik
