#include "contacts/Crosslink.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

const nlohmann::json kLink = {
    {"id", "acme-1"},
    {"params",
     {{"network", "acme"},
      {"company_logo", "https://acme.example/logo.png"},
      {"company_name", "ACME"},
      {"settings", {{"mode", 2}}}}},
};

TEST(CrosslinkJson, CreateFromJson) {
    auto link = Crosslink::createfromJson(kLink);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getId(), "acme-1");
    EXPECT_EQ(link->getNetwork(), "acme");
    EXPECT_EQ(link->getLogoUrl(), "https://acme.example/logo.png");
    EXPECT_EQ(link->getCompany(), "ACME");
    EXPECT_EQ(link->getSettings(), (nlohmann::json{{"mode", 2}}));
    EXPECT_EQ(link->getDisplayName(), "ACME");

    const nlohmann::json refused[] = {
        nlohmann::json(), nlohmann::json::array(), {{"id", 5}}, {{"id", ""}}, {{"params", {}}}};
    for (const auto& json : refused) EXPECT_EQ(Crosslink::createfromJson(json), nullptr) << json;

    auto bare = Crosslink::createfromJson({{"id", "x"}, {"params", {{"settings", "no"}}}});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getNetwork(), std::nullopt);
    EXPECT_TRUE(bare->getSettings().is_null());
    EXPECT_EQ(bare->getDisplayName(), "x");
}

TEST(CrosslinkJson, UpdateKeepsTheIdentifier) {
    auto link = Crosslink::createfromJson(kLink);
    double before = link->getTimestamp();
    EXPECT_NE(before, 0);
    EXPECT_EQ(link->getTimestamp(), before);

    nlohmann::json changed = kLink;
    changed["id"] = "other";
    changed["params"]["company_logo"] = "https://acme.example/logo2.png";
    link->updateFromJson(changed);
    EXPECT_EQ(link->getId(), "acme-1");
    EXPECT_NE(link->getTimestamp(), before);

    link->updateFromJson({{"id", "acme-1"}});
    EXPECT_EQ(link->getId(), "acme-1");
    EXPECT_EQ(link->getNetwork(), std::nullopt);
    EXPECT_EQ(link->getLogoUrl(), std::nullopt);
    EXPECT_EQ(link->getCompany(), std::nullopt);
    EXPECT_TRUE(link->getSettings().is_null());
    EXPECT_EQ(link->getTimestamp(), 0);

    link->updateFromJson(nlohmann::json());  // no dictionary: nothing changes
    EXPECT_EQ(link->getId(), "acme-1");
}

TEST(CrosslinkCompare, EqualityCopyAndOrder) {
    auto link = Crosslink::createfromJson(kLink);
    EXPECT_TRUE(Crosslink::equals(link, link));
    EXPECT_TRUE(Crosslink::equals(nullptr, nullptr));
    EXPECT_FALSE(Crosslink::equals(link, nullptr));

    auto sameButIdCase = Crosslink::createfromJson(kLink);
    nlohmann::json upperId = kLink;
    upperId["id"] = "ACME-1";
    EXPECT_TRUE(Crosslink::equals(link, Crosslink::createfromJson(upperId)));
    nlohmann::json lowerCompany = kLink;
    lowerCompany["params"]["company_name"] = "acme";
    EXPECT_FALSE(Crosslink::equals(link, Crosslink::createfromJson(lowerCompany)));

    auto copy = link->copy();
    EXPECT_EQ(copy->getId(), "acme-1");
    EXPECT_EQ(copy->getCompany(), "ACME");
    EXPECT_EQ(copy->getLogoUrl(), link->getLogoUrl());
    EXPECT_EQ(copy->getNetwork(), std::nullopt);
    EXPECT_FALSE(Crosslink::equals(copy, link));
    EXPECT_TRUE(Crosslink::equals(copy, Crosslink::create("ACME-1", "ACME",
                                                          "https://acme.example/logo.png")));

    auto order = Crosslink::getIdCompareBlock();
    EXPECT_EQ(order(link, Crosslink::create("ACME-1", std::nullopt, std::nullopt)), 0);
    EXPECT_EQ(order(link, Crosslink::create("b", std::nullopt, std::nullopt)), -1);
    EXPECT_EQ(order(nullptr, Crosslink::create("", std::nullopt, std::nullopt)), 0);
}

}  // namespace
}  // namespace tovik
