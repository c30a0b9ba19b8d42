/*
 * Builds a list of a user, three channels and a group, and checks the JSON that contactDataToJSON
 * makes of it. Fields are checked through a map by name, so those checks don't depend on order; a
 * last loop compares positions with the contacts vector. A channel's image type can also come from
 * the profile list reached through Tovik, which is state outside the contact list.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "hub/Tovik.h"

namespace tovik {
namespace {

using nlohmann::json;

TEST(ContactDataStoreTest, OneObjectPerContactInListOrder) {
    ContactList list;
    EXPECT_EQ(list.contactDataToJSON(), json::parse(R"({"contactDataList": []})"));

    auto ann = User::initWithName(std::string("ann"));
    ann->setImageSupport(1);
    // 0x19 is 16 + 8 + 1 = 25, the number expected under "f".
    ann->setFeatureFlags(0x19);
    auto news = Channel::initWithName(std::string("news"));
    news->setImageMessageType("admin");
    // No image type is set on this channel, so the expected "premod" can only come from the
    // profile added under its name.
    auto quiet = Channel::initWithName(std::string("quiet"));
    auto plain = Channel::initWithName(std::string("plain"));
    auto profile = ChannelProfile::initWithContactName("quiet");
    profile->setImageMessageType(std::string("premod"));
    Tovik::getProfileList()->addProfile(profile, false);
    for (const auto& contact : std::vector<std::shared_ptr<Contact>>{ann, news, quiet, plain, Group::initWithName("team")})
        list.add(contact);

    json entries = list.contactDataToJSON()["contactDataList"];
    std::map<std::string, json> byName;
    for (const json& entry : entries) byName[entry["name"]] = entry;
    EXPECT_EQ(entries.size(), 5u);
    EXPECT_EQ(byName["ann"], json::parse(R"({"name": "ann", "type": 0, "images": 1, "f": 25})"));
    EXPECT_EQ(byName["news"], json::parse(R"({"name": "news", "type": 1, "imageType": "admin"})"));
    EXPECT_EQ(byName["quiet"]["imageType"], "premod");
    EXPECT_EQ(byName["plain"]["imageType"], "");
    EXPECT_EQ(byName["team"], json::parse(R"({"name": "team", "type": 2})"));
    // List order: the order of the contacts vector.
    auto held = list.getContactsDirect();
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(entries[i]["name"], *held[i]->name());
}

}  // namespace
}  // namespace tovik
