// Incoming receipts for the own voice messages, alerts and locations: the
// answer, the status set, and that only the entry's recipient changes it.
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "history/History.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemLocation.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tovik {
namespace {

using nlohmann::json;

class Receipts : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1e9);
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        for (const auto& user : {bob_, carl_}) hub_->getContactList()->add(user);
        hub_->setHistory(store_);
        hub_->setSignedIn(true);
        alert_ = store_->addAlertOut(std::string("hi"), bob_, 0, true, std::nullopt, 0, nullptr, 1, false);
        ASSERT_TRUE(alert_ && alert_->itemId());
        store_->items().add(alert_);  // listed, as the filing step does
        id_ = *alert_->itemId();
    }
    json receipt(const std::string& status, int64_t ts = 0) const {
        json body{{"command", "receipt"}, {"for", "alert"}, {"id", id_}, {"status", status}};
        if (ts) body["ts"] = ts;
        return body;
    }

    const std::shared_ptr<TovikClient>& hub_ = Tovik::getClient();
    std::shared_ptr<History> store_ = std::make_shared<History>();
    std::shared_ptr<User> bob_ = User::initWithName("bob");
    std::shared_ptr<User> carl_ = User::initWithName("carl");
    std::shared_ptr<HistoryItemAlert> alert_;
    std::string id_;
};

TEST_F(Receipts, TheRecipientsReceiptsSetDeliveredAndViewedAndAnotherContactsChangeNothing) {
    const std::string success = R"({"status":"success"})";
    const double now = kit::Clock::now();
    struct Case {
        std::shared_ptr<User> from;
        json body;
        std::string answer;
        int32_t status;
        double time;
    };
    const std::vector<Case> cases = {
        {carl_, receipt("viewed"), success, alert_->getStatus(), alert_->getStatusTime()},
        {bob_, receipt("VIEWED"), success, DeliveryStatus::Viewed, now},
        {bob_, receipt("received", int64_t(now) + 100), success, DeliveryStatus::Delivered, double(int64_t(now) + 100)},
        {bob_, receipt("lost"), success, DeliveryStatus::Delivered, double(int64_t(now) + 100)},
        {bob_, {{"command", "receipt"}, {"status", "viewed"}}, R"({"error":"invalid request"})", DeliveryStatus::Delivered,
         double(int64_t(now) + 100)},
        {nullptr, receipt("viewed"), R"({"error":"invalid request"})", DeliveryStatus::Delivered,
         double(int64_t(now) + 100)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(hub_->processReceipt(c.body, c.from), c.answer) << i;
        EXPECT_EQ(alert_->getStatus(), c.status) << i;
        EXPECT_NEAR(alert_->getStatusTime(), c.time, 0.01) << i;
    }
}

// A receipt can come back before the history's pump has filed the entry of the
// message just sent: it still marks that entry.
TEST_F(Receipts, AReceiptForAnEntryNotYetFiledStillMarksItDelivered) {
    const auto location = store_->addLocationOut(1000, true, bob_, 52.52, 13.41, std::string("Alexanderplatz"), 5);
    ASSERT_TRUE(location && location->itemId());
    const json body{{"command", "receipt"}, {"for", "location"}, {"id", *location->itemId()}, {"status", "received"}};
    EXPECT_EQ(hub_->processReceipt(body, bob_), R"({"status":"success"})");
    EXPECT_EQ(location->getStatus(), DeliveryStatus::Delivered);
}

// The recipient could not take the message (a stored copy it could not open):
// "error_resend" hands the entry back to the history's retry, "error_fatal" shows
// it failed; neither undoes a delivery, and only the recipient speaks for it.
TEST_F(Receipts, TheRecipientsRefusalSendsTheEntryAgainOrShowsItFailed) {
    const std::string success = R"({"status":"success"})";
    struct Case {
        int32_t before;
        std::shared_ptr<User> from;
        std::string status;
        int32_t after;
        bool retried;
    };
    const std::vector<Case> cases = {
        {DeliveryStatus::Sent, bob_, "error_resend", DeliveryStatus::None, true},
        {DeliveryStatus::Sent, bob_, "ERROR_FATAL", DeliveryStatus::Failed, false},
        {DeliveryStatus::Sent, carl_, "error_resend", DeliveryStatus::Sent, false},
        {DeliveryStatus::Delivered, bob_, "error_resend", DeliveryStatus::Delivered, false},
        {DeliveryStatus::Viewed, bob_, "error_fatal", DeliveryStatus::Viewed, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        store_->setMessageStatus(alert_, c.before, kit::Clock::now() + double(i));
        EXPECT_EQ(hub_->processReceipt(receipt(c.status), c.from), success) << i;
        EXPECT_EQ(alert_->getStatus(), c.after) << i;
        EXPECT_EQ(alert_->willRetry(), c.retried) << i;
    }
}

TEST_F(Receipts, WhileSignedOutAReceiptIsAnsweredWithSuccessAndIgnored) {
    const int32_t before = alert_->getStatus();
    hub_->setSignedIn(false);
    EXPECT_EQ(hub_->processReceipt(receipt("viewed"), bob_), R"({"status":"success"})");
    EXPECT_EQ(alert_->getStatus(), before);
}

}  // namespace
}  // namespace tovik
