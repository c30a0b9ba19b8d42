#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "contacts/ChannelInvitation.h"
#include "contacts/ContactInvitation.h"

namespace tovik {
namespace {

TEST(ContactInvitations, CodesCompareIgnoringCaseAndHashAlike) {
    auto upper = ContactInvitation::initWithCode("AbC", 10);
    auto lower = ContactInvitation::initWithCode("abc", 20, std::string("bob"));
    EXPECT_TRUE(upper->isEqual(*lower));
    EXPECT_TRUE(lower->isEqual(*upper));
    EXPECT_TRUE(upper->isEqual(*upper));
    EXPECT_EQ(upper->hash(), lower->hash());
    EXPECT_FALSE(upper->isEqual(*ContactInvitation::initWithCode("abd", 10)));

    // Case folding: texts that compare equal hash alike, also where lower-casing
    // would give different texts.
    auto folded = ContactInvitation::initWithCode("STRASSE", 1);
    auto sharp = ContactInvitation::initWithCode("stra\u00dfe", 1);
    EXPECT_TRUE(folded->isEqual(*sharp));
    EXPECT_EQ(folded->hash(), sharp->hash());

    EXPECT_EQ(upper->username(), std::nullopt);
    EXPECT_EQ(lower->username(), "bob");
    EXPECT_EQ(upper->remaining(), 0);
    EXPECT_EQ(upper->inviteCode(), "AbC");
}

TEST(ContactInvitations, NewestFirst) {
    std::vector<std::shared_ptr<ContactInvitation>> list = {
        ContactInvitation::initWithCode("a", 10), ContactInvitation::initWithCode("b", 30),
        ContactInvitation::initWithCode("c", 20)};
    auto order = ContactInvitation::getCompareBlockTime();
    std::sort(list.begin(), list.end(), [&](auto& x, auto& y) { return order(x, y) < 0; });
    EXPECT_EQ(list[0]->timeStamp(), 30);
    EXPECT_EQ(list[1]->timeStamp(), 20);
    EXPECT_EQ(list[2]->timeStamp(), 10);
    EXPECT_EQ(order(nullptr, list[2]), 1);
    EXPECT_EQ(order(nullptr, ContactInvitation::initWithCode("z", 0)), 0);
}

std::shared_ptr<ChannelInvitation> invitation(const char* channel, const char* by,
                                              const char* invited) {
    return ChannelInvitation::initWithChannel(channel, std::string(by), std::string("hash"),
                                              std::string(invited), 1);
}

TEST(ChannelInvitations, Equality) {
    const struct {
        const char *channel1, *by1, *invited1, *channel2, *by2, *invited2;
        bool equal;
    } rows[] = {
        // incoming: one per channel whoever sent it
        {"News", "ann", "", "NEWS", "bob", "", true},
        {"News", "ann", "", "Sports", "ann", "", false},
        {"News", "ann", "", "News", "ann", "carl", false},
        // outgoing as the server reports them: one per channel whoever was invited
        {"News", "", "ann", "news", "", "bob", true},
        {"News", "", "ann", "news", "x", "bob", false},
        // made on the screen: never equal to another
        {"News", "me", "ann", "News", "me", "ann", false},
    };
    for (const auto& row : rows) {
        auto first = invitation(row.channel1, row.by1, row.invited1);
        auto second = invitation(row.channel2, row.by2, row.invited2);
        EXPECT_EQ(first->isEqual(*second), row.equal)
            << row.channel1 << "/" << row.by1 << "/" << row.invited1 << " vs " << row.channel2
            << "/" << row.by2 << "/" << row.invited2;
        if (row.equal) {
            EXPECT_EQ(first->hash(), second->hash());
        }
    }
}

TEST(ChannelInvitations, AnInvitationEqualsItself) {
    auto created = invitation("News", "me", "ann");
    EXPECT_TRUE(created->isEqual(*created));
    auto incoming = invitation("News", "ann", "");
    EXPECT_TRUE(incoming->isEqual(*incoming));
}

TEST(ChannelInvitations, MissingNamesBecomeEmptyTexts) {
    auto created = ChannelInvitation::initWithChannel("News", std::nullopt, std::nullopt,
                                                      std::nullopt, 42);
    EXPECT_EQ(created->invitedBy(), "");
    EXPECT_EQ(created->userInvited(), "");
    EXPECT_EQ(created->passwordHash(), std::nullopt);
    EXPECT_EQ(created->channelName(), "News");
    EXPECT_EQ(created->tag(), 0);
    EXPECT_EQ(created->timeStamp(), 42);
}

}  // namespace
}  // namespace tovik
