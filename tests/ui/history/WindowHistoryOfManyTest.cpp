// alice's history of bob in the client's window, 150 text alerts from him, several to
// a second and some of each second arriving out of their order: his history tab lists
// them oldest first by the times he sent them, at the end of the list as it opens,
// and so again once her history has been read back from its files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "foundation/TimeHelper.h"
#include "history/HistoryItemAlert.h"
#include "kit/ui/Label.h"
#include "ui/history/WindowHistoryOfBob.h"

namespace tovik {
namespace {

constexpr int kAlerts = 150;

class WindowHistoryOfManyTest : public WindowHistoryOfBobFixture {
protected:
    // The alerts' texts the history screen shows inside the window, top to bottom.
    std::vector<std::string> shownAlerts() const {
        const auto table = inWindow(*history->view());
        std::vector<std::pair<double, std::string>> shown;
        for (const auto& label : ui_->findAll<kit::ui::Label>()) {
            if (!label->window() || label->hidden || label->text.rfind("alert #", 0) != 0) continue;
            const auto frame = inWindow(*label);
            if (frame.y() > table.y() + 60 && frame.y() + frame.height() < table.y() + table.height())
                shown.emplace_back(frame.y(), label->text);
        }
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> texts;
        for (const auto& [y, text] : shown) texts.push_back(text);
        return texts;
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> texts;
        for (const auto& row : history->arrayItems()) {
            const auto alert = std::dynamic_pointer_cast<HistoryItemAlert>(row->hi);
            texts.push_back(alert ? alert->alertMessage().value_or("?") : "?");
        }
        return texts;
    }
};

TEST_F(WindowHistoryOfManyTest, AlertsOutOfOrderWithinTheirSecondsAreListedByTheirTimes) {
    const auto deck = signInWithHistory();
    ASSERT_NE(deck, nullptr);
    // Five alerts to a second, a ten-thousandth of a second apart; of each five the
    // third arrives before the second.
    const double start = std::floor(TimeHelper::getServerSystemTime()) - 600;
    std::vector<std::string> oldestFirst;
    for (int i = 0; i < kAlerts; ++i) oldestFirst.push_back(fmt::format("alert #{}", i));
    const auto store = Tovik::getClient()->getHistory();
    for (int i = 0; i < kAlerts; ++i) {
        const int sent = i % 5 == 1 ? i + 1 : i % 5 == 2 ? i - 1 : i;
        const double time = start + sent / 5 + 0.2861 + 0.0001 * (sent % 5);
        store->addAlertIn(oldestFirst[static_cast<size_t>(sent)], bob, time, fmt::format("srv-{}", sent),
                            std::nullopt, 0, nullptr, 1);
    }
    ASSERT_TRUE(pumpUntil([&] {
        const auto snapshot = store->getMessages(bob, HistoryExViewController::kNoLimit);
        return snapshot && snapshot->items() && snapshot->items()->size() == kAlerts;
    }));

    const auto expectShownInOrder = [&](const char* saved) {
        ui_->saveScreen(saved);
        EXPECT_EQ(listed(), oldestFirst) << saved;
        const auto shown = shownAlerts();
        ASSERT_GE(shown.size(), 3u) << ui_->tree();
        const std::vector<std::string> last(oldestFirst.end() - static_cast<std::ptrdiff_t>(shown.size()),
                                            oldestFirst.end());
        EXPECT_EQ(shown, last) << saved << ": the newest at the bottom, oldest first";
    };
    waitForPointer();
    ASSERT_TRUE(openTheHistoryOfBob(deck, kAlerts)) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return shownAlerts().size() >= 3; })) << ui_->tree();
    settle();
    expectShownInOrder("window-history-of-many");

    ASSERT_TRUE(clickUntil([&] { return centreOfShown(ui_->findByIdentifier("button_back")); },
                           [&] {
                               kit::Clock::advance(0.1);
                               return deck->rootViewController()->viewControllers().size() == 1;
                           }));
    const std::weak_ptr<History> closed = Tovik::getClient()->getHistory();
    Tovik::getClient()->closeHistory();
    if (const auto store = closed.lock()) store->waitUntilStopped();
    Tovik::getClient()->checkHistory(true, nullptr);
    ASSERT_NE(Tovik::getClient()->getHistory(), nullptr);
    ASSERT_TRUE(openTheHistoryOfBob(deck, kAlerts)) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return shownAlerts().size() >= 3; })) << ui_->tree();
    settle();
    expectShownInOrder("window-history-of-many-read-again");
}

}  // namespace
}  // namespace tovik
