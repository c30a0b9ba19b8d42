#pragma once

// alice signed in in the client's window with history on and bob in her contacts;
// pictures from bob come in as his client files them, and his history tab opens from
// his talk screen's eye.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "history/History.h"
#include "history/HistoryItem.h"
#include "hub/ScreenNameTable.h"
#include "kit/ui/TabBarController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/history/HistoryTableViewCell.h"
#include "ui/history/IncomingPicture.h"
#include "ui/history/LocationViewController.h"
#include "ui/history/MediaViewController.h"
#include "ui/talk/TalkViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {

class WindowHistoryOfBobFixture : public WindowProgramFixture {
protected:
    // alice on her contacts with bob, history on: the side menu; null, with the failure
    // recorded, when a step failed.
    std::shared_ptr<Slydeck> signInWithHistory() {
        const auto deck = signInToTheContacts("alice", R"({"clts":5,"contact_list":[{"name":"bob"}]})");
        if (!deck) return nullptr;
        (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
        Tovik::getClient()->checkHistory(true, nullptr);
        bob = Tovik::getClient()->getContactList()->getUser("bob");
        EXPECT_NE(Tovik::getClient()->getHistory(), nullptr);
        EXPECT_NE(bob, nullptr);
        return Tovik::getClient()->getHistory() && bob ? deck : nullptr;
    }
    size_t storedPictures() const {
        const auto snapshot = Tovik::getClient()->getHistory()->getMessages(bob, HistoryExViewController::kNoLimit);
        size_t count = 0;
        if (snapshot && snapshot->items())
            for (const auto& entry : snapshot->items()->queue()) count += entry->isMedia() ? 1 : 0;
        return count;
    }
    // A picture from bob as his client files it: both files saved, then the entry.
    void receivePicture(const std::string& guid) {
        const auto message = test::incomingPicture(guid, bob);
        ASSERT_TRUE(message->saveThumbnail() && message->saveImage()) << guid;
        const size_t before = storedPictures();
        Tovik::getClient()->getHistory()->addImageMessageIn(message);
        ASSERT_TRUE(pumpUntil([&] { return storedPictures() > before; })) << "the store holds " << guid;
    }
    // bob's talk screen, its eye, then the history tab once it lists the rows.
    bool openTheHistoryOfBob(const std::shared_ptr<Slydeck>& deck, size_t rows) {
        EXPECT_EQ(send({{"op", "select"}, {"user", "bob"}}).value("ok", false), true);
        if (!pumpUntil([&] {
                kit::Clock::advance(kFastSeconds);
                const auto talk =
                    std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
                return talk && Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
            }))
            return false;
        waitForPointer();
        const auto tabs = tabsFromTheEye(deck);
        if (!tabs) return false;
        historyStack = clickTabOf<HistoryExViewController>(*tabs, [&](const kit::ui::NavigationController& stack) {
            history = std::dynamic_pointer_cast<HistoryExViewController>(stack.topViewController());
            return history && history->isVisible() && history->arrayItems().size() == rows;
        });
        return historyStack != nullptr;
    }
    // A location from bob, sent just now.
    void receiveLocation(const std::string& address) {
        const auto before = Tovik::getClient()->getHistory()->getMessages(bob, HistoryExViewController::kNoLimit);
        const size_t count = before && before->items() ? before->items()->queue().size() : 0;
        Tovik::getClient()->getHistory()->addLocationIn(int64_t(History::datestamp()), std::nullopt, bob, nullptr,
                                                        48.8606, 2.3376, address, 30);
        ASSERT_TRUE(pumpUntil([&] {
            const auto now = Tovik::getClient()->getHistory()->getMessages(bob, HistoryExViewController::kNoLimit);
            return now && now->items() && now->items()->queue().size() > count;
        })) << "the store holds " << address;
    }
    // Clicked where `at` says (asked again while nothing opened) until a screen of that
    // kind is on top of the history's stack, shown; null when it does not come.
    template <class Screen>
    std::shared_ptr<Screen> openFromTheHistory(const std::function<std::optional<kit::Point>()>& at) {
        std::shared_ptr<Screen> screen;
        clickUntil(
            [&]() -> std::optional<kit::Point> {
                return historyStack->topViewController() == history ? at() : std::nullopt;
            },
            [&] {
                kit::Clock::advance(0.1);
                screen = std::dynamic_pointer_cast<Screen>(historyStack->topViewController());
                return screen != nullptr;
            });
        return screen && pumpUntil([&] { return screen->isVisible(); }) ? screen : nullptr;
    }
    // Signed in with bob's history, a picture he sent just now opened in the viewer
    // from its row; null when a step fails.
    std::shared_ptr<MediaViewController> viewerOfAPictureFromBob() {
        const auto deck = signInWithHistory();
        if (!deck) return nullptr;
        receivePicture("picture-0");
        if (HasFatalFailure() || !openTheHistoryOfBob(deck, 1)) return nullptr;
        return openFromTheHistory<MediaViewController>([&]() -> std::optional<kit::Point> {
            const auto rows = pictureRows();
            return rows.empty() ? std::nullopt : centreOfShown(rows.front()->buttonImageMessage);
        });
    }
    // Signed in with bob's history, a location he sent just now opened on the map
    // from his history's first row; null when a step fails.
    std::shared_ptr<LocationViewController> mapOfALocationFromBob() {
        const auto deck = signInWithHistory();
        if (!deck) return nullptr;
        receiveLocation("Louvre, Paris");
        if (HasFatalFailure() || !openTheHistoryOfBob(deck, 1)) return nullptr;
        return openFromTheHistory<LocationViewController>([&]() -> std::optional<kit::Point> {
            const auto row = history->tableHistory()->cellForRowAtIndexPath({0, 0});
            return row ? centreOfShown(row) : std::nullopt;
        });
    }
    // The shown rows that show a picture.
    std::vector<std::shared_ptr<HistoryTableViewCell>> pictureRows() const {
        std::vector<std::shared_ptr<HistoryTableViewCell>> rows;
        for (const auto& cell : ui_->findAll<HistoryTableViewCell>())
            if (cell->window() && !cell->imageMessage->hidden) rows.push_back(cell);
        return rows;
    }

    std::shared_ptr<User> bob;
    std::shared_ptr<kit::ui::NavigationController> historyStack;
    std::shared_ptr<HistoryExViewController> history;
};

}  // namespace tovik
