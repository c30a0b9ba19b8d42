#include "audio/CodecFactory.h"
#include "contacts/Channel.h"
#include "contacts/ContactData.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/PersistentStorageImpl.h"
#include "hub/TovikClient.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

class HubContactDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::activateStoredAccount(std::make_shared<AccountEntry>("alice", "", false));
        ann_ = User::initWithName("ann");
        news_ = Channel::initWithName("news");
        client_->getContactList()->add(ann_);
        client_->getContactList()->add(news_);
    }
    void store(const std::string& text) {
        PersistentStorageImpl::getInstance()->put(ContactData::contactDataFilename(), text);
    }

    std::shared_ptr<TovikClient> client_ = std::make_shared<TovikClient>();
    std::shared_ptr<User> ann_;
    std::shared_ptr<Channel> news_;
};

TEST_F(HubContactDataTest, StoredRecordsReachTheListsUsersAndChannelsAndTheCache) {
    store(R"({"contactDataList":[{"name":"ann","type":0,"images":1,"f":25},)"
          R"({"name":"news","type":1,"imageType":"admin","images":1},)"
          R"({"name":"gone","type":0,"images":1},{"type":0,"name":""},{"name":"typeless"},"junk"]})");
    client_->getContactData(true);
    EXPECT_EQ(ann_->imageSupport(), 1);
    EXPECT_EQ(ann_->featureFlags(), 25);
    EXPECT_EQ(news_->imageMessageType(), "admin");
    EXPECT_EQ(news_->imageSupport(), 1);
    const auto cached = client_->getCachedContactData();
    ASSERT_EQ(cached.size(), 3u);  // ann, news and the unlisted gone; no nameless or typeless records
    EXPECT_EQ(cached[2]->name(), "gone");

    // Reading again replaces the records instead of piling them up.
    client_->getContactData(false);
    EXPECT_EQ(client_->getCachedContactData().size(), 3u);
}

TEST_F(HubContactDataTest, NothingHappensWithoutStoredTextOrWhenItDoesNotParse) {
    client_->getContactData(true);
    store("not json");
    client_->getContactData(true);
    EXPECT_TRUE(client_->getCachedContactData().empty());
    EXPECT_EQ(ann_->featureFlags(), 0);
}

TEST(TovikClientServices, TheHubMakesOneDuplicateFilterAndCodecFactory) {
    TovikClient client;
    ASSERT_NE(client.getDuplicateManager(), nullptr);
    EXPECT_EQ(client.getDuplicateManager(), client.getDuplicateManager());
    ASSERT_NE(client.getCodecFactory(), nullptr);
    EXPECT_EQ(client.getCodecFactory()->getSupportedCodecs(), 7);
    EXPECT_EQ(client.contactListChangeNotices(), 0);
    client.onChannelSubscribeStarted();
    EXPECT_EQ(client.contactListChangeNotices(), 1);
}

}  // namespace
}  // namespace tovik
