#include <gtest/gtest.h>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/ContactNameIndex.h"
#include "contacts/User.h"

#include <atomic>
#include <thread>
#include <vector>

namespace tovik {
namespace {

std::shared_ptr<Contact> user(const std::string& name) { return User::initWithName(name); }

TEST(ContactNameIndex, KeepsTheFirstOfEachKeyAndKindThroughChanges) {
    ContactNameIndex index;
    const auto first = user("ann");
    const auto second = user("ann");
    const auto channel = Channel::initWithName("ann");
    index.append("ann", ContactTypeUser, first);
    index.append("ann", ContactTypeUser, second);  // later in list order: not the first
    index.append("ann", ContactTypeChannel, channel);
    EXPECT_EQ(index.find("ann", ContactTypeUser), first);
    EXPECT_EQ(index.find("ann", ContactTypeChannel), channel);
    EXPECT_EQ(index.find("ann", ContactTypeGroup), nullptr);
    EXPECT_EQ(index.find("an", ContactTypeUser), nullptr);

    // Removing a contact that is not the first leaves the first; removing the first
    // hands its key to the next of that name, or drops the key.
    index.erased("ann", ContactTypeUser, second.get(), nullptr);
    EXPECT_EQ(index.find("ann", ContactTypeUser), first);
    index.erased("ann", ContactTypeUser, first.get(), second);
    EXPECT_EQ(index.find("ann", ContactTypeUser), second);
    index.erased("ann", ContactTypeUser, second.get(), nullptr);
    EXPECT_EQ(index.find("ann", ContactTypeUser), nullptr);

    const auto inserted = user("ann");
    index.inserted("ann", ContactTypeUser, inserted);
    EXPECT_EQ(index.find("ann", ContactTypeUser), inserted);
    index.replace(ContactNameIndex());
    EXPECT_EQ(index.find("ann", ContactTypeChannel), nullptr);
}

// The list's lookups follow its adds, removes and loads, with names in any case.
TEST(ContactNameIndex, ListFindsWhatItHoldsAfterAddsRemovesRenamesAndLoads) {
    ContactList list;
    const auto ann = user("Ann");
    const auto bob = user("bob");
    const std::shared_ptr<Contact> annChannel = Channel::initWithName("ann");
    for (const auto& contact : {ann, bob, annChannel}) list.add(contact);
    EXPECT_EQ(list.getUser("ANN"), ann);
    EXPECT_EQ(list.getChannel("Ann"), annChannel);

    list.remove(ann);
    EXPECT_EQ(list.getUser("ann"), nullptr);
    EXPECT_EQ(list.getChannel("ann"), annChannel);
    EXPECT_EQ(list.getUser("bob"), bob);
    // A contact renamed while held is found by its new name, no longer by its old.
    bob->setName("Zed");
    EXPECT_EQ(list.getUser("zed"), bob);
    EXPECT_EQ(list.getUser("bob"), nullptr);

    list.loadContacts(nlohmann::json{{"contact_list", {{{"name", "carol"}}, {{"name", "Dave"}}}}},
                      nlohmann::json::array(), nlohmann::json::array());
    EXPECT_EQ(list.getUser("zed"), nullptr);
    ASSERT_NE(list.getUser("dave"), nullptr);
    EXPECT_EQ(list.getUser("dave")->name(), "Dave");
    EXPECT_NE(list.getUser("Carol"), nullptr);
}

// A contact renamed to another's name: the list finds the one that holds the name
// in its order, and once that one goes, the renamed one; then neither.
TEST(ContactNameIndex, ListHandsASharedNameToTheContactLeft) {
    ContactList list;
    const auto ann = user("ann");
    const auto bob = user("bob");
    bob->setCId("id-bob");  // told apart by id, as the service's contacts are
    list.add(ann);
    list.add(bob);
    bob->setName("ANN");
    EXPECT_EQ(list.getUser("ann"), ann);

    list.remove(ann);
    EXPECT_EQ(list.getUser("Ann"), bob);
    list.remove(bob);
    EXPECT_EQ(list.getUser("ann"), nullptr);
}

// Lookups run beside the list's changes: a name the list holds throughout is
// found at every moment, also while a load replaces the whole list, and a name
// that comes and goes is found as itself or not at all.
TEST(ContactNameIndex, LookupsBesideAddsRemovesAndLoadsFindWhatTheListHolds) {
    ContactList list;
    auto document = [](int round) {
        nlohmann::json items = {{{"name", "steady"}}};
        for (int i = 0; i < 50; ++i) items.push_back({{"name", "user" + std::to_string(round * 50 + i)}});
        return nlohmann::json{{"contact_list", items}};
    };
    list.loadContacts(document(0), nlohmann::json::array(), nlohmann::json::array());
    std::atomic<bool> changing{true};
    std::atomic<int> steadyMissed{0}, wrongFound{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 2; ++reader)
        readers.emplace_back([&] {
            while (changing) {
                if (!list.getUser("STEADY")) ++steadyMissed;
                if (const auto comer = list.getUser("comer"); comer && comer->name() != "comer") ++wrongFound;
            }
        });
    for (int round = 1; round <= 30; ++round) {
        const auto comer = user("comer");
        list.add(comer);
        list.loadContacts(document(round), nlohmann::json::array(), nlohmann::json::array());
        list.add(comer);
        list.remove(comer);
    }
    changing = false;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(steadyMissed, 0);
    EXPECT_EQ(wrongFound, 0);
    EXPECT_NE(list.getUser("user1549"), nullptr);
}

}  // namespace
}  // namespace tovik
