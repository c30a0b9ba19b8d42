#include "contacts/PendingCommand.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(PendingCommandRecord, EachInitializerKeepsItsValue) {
    auto plain = PendingCommand::initWithCommand("add_contact");
    EXPECT_EQ(plain->command, "add_contact");
    EXPECT_EQ(plain->fullNameOriginal, std::nullopt);
    EXPECT_EQ(plain->passwordOnlyHashOriginal, std::nullopt);
    EXPECT_FALSE(plain->imageSupportOriginal);

    EXPECT_EQ(PendingCommand::initWithCommandAndFullName("rename_contact", "Bob")->fullNameOriginal,
              "Bob");
    auto hash = PendingCommand::initWithCommandPasswordOnlyHash("passwordOnlyHash", "h");
    EXPECT_EQ(hash->passwordOnlyHashOriginal, "h");
    EXPECT_EQ(hash->fullNameOriginal, std::nullopt);
    EXPECT_TRUE(PendingCommand::initWithCommandImageSupport("images", true)->imageSupportOriginal);
}

}  // namespace
}  // namespace tovik
