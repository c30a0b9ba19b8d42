// The control's "url" and "answer": a link that changes the account waits for
// the answer to its dialog.
#include "control/ClientControl.h"

#include "contacts/ContactList.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/ButtonAlert.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tovik {
namespace {

// Requests go through the reader of a whole ClientControl, and the dialog they lead to is looked
// up among the visible alerts. The control's own event lines are dropped.
class LinkOps : public ::testing::Test {
protected:
    nlohmann::json send(nlohmann::json request) {
        request["id"] = ++id_;
        lines_.clear();
        control_.reader().handle(request.dump(), [this](const std::string& line) {
            lines_.push_back(nlohmann::json::parse(line));
        });
        // Pumps the main loop so that work the request posted there is done before the reply is
        // looked at.
        kit::RunLoop::main()->runUntilIdle();
        return lines_.empty() ? nlohmann::json() : lines_.front();
    }
    bool dialogShown() {
        kit::RunLoop::main()->runUntilIdle();
        return !kit::ui::ButtonAlert::visibleAlerts().empty();
    }

    std::shared_ptr<TovikClient> hub_ = Tovik::getClient();
    std::vector<nlohmann::json> lines_;
    int id_ = 0;
    ClientControl control_{hub_, [](const std::string&) {}, [] {}};
};

TEST_F(LinkOps, ALinkAddingAUserWaitsForTheAnswerAndADeclineAddsNobody) {
    hub_->setSignedIn(true);
    EXPECT_EQ(send({{"op", "answer"}, {"button", 0}})["error"], "no dialog is shown");
    EXPECT_EQ(send({{"op", "url"}})["error"], "\"url\" must be a text");
    // The reply comes while the dialog is still open; it says that the link was taken, not that
    // bob was added.
    EXPECT_EQ(send({{"op", "url"}, {"url", "tovik://bob?add_user"}})["ok"], true);
    ASSERT_TRUE(test::eventually([&] { return dialogShown(); }));
    // A button the dialog lacks is refused and leaves it open, as the next answer shows.
    EXPECT_EQ(send({{"op", "answer"}, {"button", 7}})["error"], "the dialog has no such button");
    // Button 0 is the decline.
    EXPECT_EQ(send({{"op", "answer"}, {"button", 0}})["ok"], true);
    EXPECT_EQ(hub_->getContactList()->getUser("bob"), nullptr);
}

}  // namespace
}  // namespace tovik
