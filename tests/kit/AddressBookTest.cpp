/*
 * Writes address book JSON to the file that AddressBook::open() reads, then checks the sources and
 * people that come back. An installed reader takes the place of that file, and access answers come
 * from Permissions. The file, the reader and the permission statuses are reached through static
 * calls, so what one step sets stays in force for the next.
 */
#include <gtest/gtest.h>

#include "kit/addressbook/AddressBook.h"
#include "kit/addressbook/FakeAddressBook.h"
#include "kit/addressbook/JsonAddressBook.h"

#include <fstream>

namespace tovik::kit {
namespace {

TEST(AddressBook, TheFileGivesSourcesOfPeopleSortedByLastName) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // open() reads it.
    std::ofstream(AddressBook::addressBookFile()) << R"({"nameOrder": 0, "sources": [
        {"people": [{"firstName": "Zoe", "lastName": "Young", "emails": ["z@x.org", 7]},
                    {"firstName": "Al", "lastName": "Adams",
                     "phones": [{"label": "_$!<Mobile>!$_", "value": "+1 555"}, {"value": "2"}, {"label": "x"}]},
                    {"lastName": 5}, "junk"]},
        "junk", {"people": "none"}]})";
    const auto book = AddressBook::open();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->nameDisplayOrder(), 0);
    // Entries that are no source still count, as empty ones, which keeps the index of each later
    // source. People and phones differ: "junk" and the phone without a value are dropped.
    ASSERT_EQ(book->sourceCount(), 3);
    const auto first = book->peopleInSource(0);
    EXPECT_FALSE(first.error);
    ASSERT_EQ(first.people.size(), 3u);
    EXPECT_EQ(first.people[0].lastName, std::nullopt) << "a name that is no text is absent, and sorts first";
    EXPECT_EQ(first.people[1].lastName, "Adams");
    ASSERT_EQ(first.people[1].phones.size(), 2u);
    EXPECT_EQ(first.people[1].phones[0].label, AddressBook::kMobilePhoneLabel);
    EXPECT_EQ(first.people[1].phones[1].label, std::nullopt);
    EXPECT_EQ(first.people[2].emails, std::vector<std::string>{"z@x.org"});
    EXPECT_TRUE(book->peopleInSource(1).people.empty());
    // Index 3 is one past the last source and gives an empty list.
    EXPECT_TRUE(book->peopleInSource(3).people.empty());
}

TEST(AddressBook, AMissingFileIsAnEmptyBookAndADamagedOneNoBook) {
    // Needs a home without an address book file when the test starts.
    const auto empty = AddressBook::open();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->sourceCount(), 0);
    EXPECT_EQ(empty->nameDisplayOrder(), 1);
    for (const char* text : {"{\"sources\": [", "[]", ""}) {
        std::ofstream(AddressBook::addressBookFile()) << text;
        EXPECT_EQ(AddressBook::open(), nullptr) << text;
    }
}

TEST(AddressBook, AnInstalledReaderServesUntilItIsRemoved) {
    const auto fake = std::make_shared<FakeAddressBook>();
    fake->addSource({{"Ann", "Lee", {"a@x.org"}, {}}, {"Bo", "Kim", {}, {}}, {"Cy", "Moe", {}, {}}});
    // Reading fails after two people, and those two are still returned beside the error.
    fake->failInSource(0, 2, "gone");
    AddressBook::setReader(fake);
    const auto read = AddressBook::open()->peopleInSource(0);
    EXPECT_EQ(read.people.size(), 2u);
    EXPECT_EQ(read.error, "gone");
    // The reader is static, so leaving it installed would serve the fake to later tests in this
    // process.
    AddressBook::setReader(nullptr);
    EXPECT_NE(AddressBook::open(), fake);
}

TEST(AddressBook, AccessGoesThroughThePermissions) {
    EXPECT_EQ(AddressBook::authorizationStatus(), 3);
    Permissions::setStatus(Permissions::Kind::AddressBook, Permissions::Status::Denied);
    EXPECT_EQ(AddressBook::authorizationStatus(), 2);
    Permissions::setStatus(Permissions::Kind::AddressBook, Permissions::Status::NotDetermined);
    std::optional<bool> answer;
    // The callback holds a reference to the local answer and runs only when Permissions::answer()
    // is called.
    AddressBook::requestAccess([&](bool granted) { answer = granted; });
    EXPECT_FALSE(answer.has_value());
    Permissions::answer(Permissions::Kind::AddressBook, false);
    EXPECT_EQ(answer, false);
    EXPECT_EQ(Permissions::status(Permissions::Kind::Camera), Permissions::Status::Authorized) << "kinds apart";
}

}  // namespace
}  // namespace tovik::kit
