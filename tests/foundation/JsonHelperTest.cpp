/*
 * Checks how JsonHelper reads loosely typed JSON, turns it into text and back, and edits lists
 * inside a dictionary. One parameterized test runs every key of a shared sample document through
 * six getters, so the answers for a missing key and for a value of the wrong kind can be compared
 * side by side. The plain tests then cover number conversion at the edges of int64_t, the rule for
 * top-level values, and the extractors that filter mixed lists. Failure shows up as an empty
 * optional or a fallback value, and no test expects an exception.
 */
#include "foundation/JsonHelper.h"
#include "kit/log/Log.h"
#include "foundation/NetworkAddress.h"

#include <gtest/gtest.h>

#include <limits>

namespace tovik {
namespace {

using json = nlohmann::json;

// Holds one key for each kind of value the getters tell apart. The key "absent" is left out on
// purpose, because the first row of the table needs a key that is not there.
const json kValues = json::parse(R"({"text":"1","number":7,"real":2.9,"yes":true,"no":false,
    "list":[1],"dict":{"a":1},"null":null})");

// Expected answers for one key. A missing key and a value of the wrong kind are different cases:
// with the default "D", "absent" still gives no string, while "number" gives "D".
struct GetterCase {
    const char* key;
    std::optional<std::string> stringWithDefault;  // default "D"
    std::optional<std::string> string;
    int64_t integerWithDefault;  // default 5
    bool boolWithDefault;        // default true
    int intValue;
    bool hasArray;
    bool hasDictionary;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GetterCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const GetterCase& c, std::ostream* out) { *out << c.key; }

class JsonGetterTest : public ::testing::TestWithParam<GetterCase> {};

TEST_P(JsonGetterTest, AnswersByKind) {
    const GetterCase& c = GetParam();
    EXPECT_EQ(JsonHelper::stringForKey(kValues, c.key, std::string("D")), c.stringWithDefault);
    EXPECT_EQ(JsonHelper::stringForKey(kValues, c.key), c.string);
    // The default 5 covers a present value that is not numeric, such as "text". A missing key
    // gives 0 instead, and the bool getter likewise gives false rather than its default true.
    EXPECT_EQ(JsonHelper::integerForKey(kValues, c.key, 5), c.integerWithDefault);
    EXPECT_EQ(JsonHelper::boolForKey(kValues, c.key, true), c.boolWithDefault);
    // This getter takes no default here: -1 stands for both a missing key and a value that is no
    // number, so a stored -1 could not be told from either.
    EXPECT_EQ(JsonHelper::intForKey(kValues, c.key), c.intValue);
    EXPECT_EQ(JsonHelper::arrayForKey(kValues, c.key).has_value(), c.hasArray);
    EXPECT_EQ(JsonHelper::dictionaryForKey(kValues, c.key).has_value(), c.hasDictionary);
}

// Booleans count as numbers (true is 1, false is 0) and 2.9 is truncated to 2, not rounded. The
// text "1" is not parsed by the integer getters, so it falls back to 5 and -1.
INSTANTIATE_TEST_SUITE_P(Kinds, JsonGetterTest,
                         ::testing::Values(GetterCase{"absent", std::nullopt, std::nullopt, 0, false, -1, false, false},
                                           GetterCase{"text", "1", "1", 5, true, -1, false, false},
                                           GetterCase{"number", "D", "", 7, true, 7, false, false},
                                           GetterCase{"real", "D", "", 2, true, 2, false, false},
                                           GetterCase{"yes", "D", "", 1, true, 1, false, false},
                                           GetterCase{"no", "D", "", 0, false, 0, false, false},
                                           GetterCase{"list", "D", "", 5, true, -1, true, false},
                                           GetterCase{"dict", "D", "", 5, true, -1, false, true},
                                           GetterCase{"null", "D", "", 5, true, -1, false, false}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(JsonHelperTest, NumberGettersAndDefaults) {
    EXPECT_EQ(JsonHelper::numberForKey(kValues, "number"), json(7));
    EXPECT_EQ(JsonHelper::numberForKey(kValues, "text"), std::nullopt);
    EXPECT_EQ(JsonHelper::numberForKey(kValues, "text", json(3)), json(3));
    EXPECT_EQ(JsonHelper::arrayForKey(kValues, "dict", json::array()), json::array());
    // A boolean passes as Kind::Number and comes back unchanged as true, not converted to 1.
    EXPECT_EQ(JsonHelper::objectForKey(kValues, "yes", JsonHelper::Kind::Number, std::nullopt), json(true));
    // The container itself must be an object. An array that holds the text "a" has no key "a", and
    // the answer is empty.
    EXPECT_FALSE(JsonHelper::stringForKey(json::array({"a"}), "a"));
}

TEST(JsonHelperTest, RealAndIntegerValuesOfEveryKind) {
    struct Case {
        json value;
        double real;
        int64_t integer;
    };
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    // Fractions are cut toward zero, so -2.5 becomes -2. Reals beyond the range stop at its ends:
    // 1e300 gives the largest int64_t. The unsigned value 2^63 wraps to the smallest one instead,
    // although its real value stays positive. Text, null and arrays give 0.
    const Case cases[] = {{json(2.5), 2.5, 2},
                          {json(-2.5), -2.5, -2},
                          {json(-3), -3, -3},
                          {json(uint64_t(1) << 63), 9223372036854775808.0, std::numeric_limits<int64_t>::min()},
                          {json(1e300), 1e300, kLargest},
                          {json(-1e300), -1e300, std::numeric_limits<int64_t>::min()},
                          {json(true), 1, 1},
                          {json(false), 0, 0},
                          {json("4"), 0, 0},
                          {json(nullptr), 0, 0},
                          {json::array({1}), 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(JsonHelper::doubleValue(c.value), c.real) << c.value.dump();
        EXPECT_EQ(JsonHelper::integerValue(c.value), c.integer) << c.value.dump();
    }
}

TEST(JsonHelperTest, TopLevelMustBeObjectOrArray) {
    kit::log::Capture capture;
    EXPECT_FALSE(JsonHelper::JSONValue("5"));
    EXPECT_FALSE(JsonHelper::JSONValue("{\"a\":"));
    // Bad input to the parser is an ordinary answer: neither the bare number nor the truncated
    // object may log anything.
    EXPECT_TRUE(capture.texts().empty());
    EXPECT_FALSE(JsonHelper::JSONRepresentation(json("text")));
    // The byte 0xFF can't occur in UTF-8, so this object has no JSON text even though its top
    // level is allowed.
    EXPECT_FALSE(JsonHelper::JSONRepresentation(json{{"bad", std::string("\xFF")}}));

    auto value = JsonHelper::JSONValue(std::string(R"({"a":[1,2],"b":"x"})"));
    ASSERT_TRUE(value);
    (*value)["new"] = 1;
    // nlohmann::json keeps object keys sorted, which makes the exact text predictable after "new"
    // is added.
    EXPECT_EQ(JsonHelper::JSONRepresentation(*value), R"({"a":[1,2],"b":"x","new":1})");
    std::string text = R"([true,null])";
    EXPECT_EQ(JsonHelper::JSONValue(std::vector<uint8_t>(text.begin(), text.end())), json::parse(text));
    EXPECT_EQ(JsonHelper::JSONData(json::array({1})), (std::vector<uint8_t>{'[', '1', ']'}));
}

TEST(JsonHelperTest, ExtractsServerAddressesOnce) {
    json dict = json::parse(R"({"servers":["192.0.2.1:80", 5, "", "192.0.2.2:81 40", "192.0.2.1:80"],
        "empty":[], "none":[1], "text":"192.0.2.1:80"})");
    // Of five entries two remain: the number and the empty text are skipped, and the repeated
    // first address is dropped. The order of first appearance is kept.
    auto addresses = JsonHelper::extractNetworkAddresses(dict, "servers", true);
    ASSERT_TRUE(addresses);
    ASSERT_EQ(addresses->size(), 2u);
    EXPECT_EQ((*addresses)[0]->toString(), "TCP 192.0.2.1:80 0");
    EXPECT_EQ((*addresses)[1]->toString(), "TCP 192.0.2.2:81 40");
    EXPECT_FALSE((*JsonHelper::extractNetworkAddresses(dict, "servers"))[0]->tcp());
    // A list without one usable address gives an empty optional, not an empty vector, just like a
    // value of the wrong kind or a missing key.
    for (const char* key : {"empty", "none", "text", "missing"}) EXPECT_FALSE(JsonHelper::extractNetworkAddresses(dict, key)) << key;
}

TEST(JsonHelperTest, ExtractsSmallIntegers) {
    json dict = json::parse(R"({"ports":[80,"443",-1,70000,"x",{"a":1},5060.0],"empty":[],"none":["x"]})");
    // Numeric text and whole reals are accepted, so "443" and 5060.0 count. The entries -1 and
    // 70000 are out of range and are skipped without spoiling the rest.
    EXPECT_EQ(JsonHelper::extractIntegers(dict, "ports"), (std::vector<int>{80, 443, 5060}));
    EXPECT_FALSE(JsonHelper::extractIntegers(dict, "empty"));
    EXPECT_FALSE(JsonHelper::extractIntegers(dict, "none"));
    EXPECT_FALSE(JsonHelper::extractIntegers(dict, "missing"));
}

TEST(JsonHelperTest, SetEdits) {
    json dict = json::object();
    JsonHelper::addToSet(dict, "s", "a");
    JsonHelper::addToSet(dict, "s", "b");
    JsonHelper::addToSet(dict, "s", "a");
    EXPECT_EQ(dict["s"], json::array({"a", "b"}));
    dict["n"] = json::array({1, 2});
    // Members are compared as text, so the number 2 already counts as "2" and is not added again.
    // Removing "1" then takes out the number 1, and what remains is stored as the text "2".
    JsonHelper::addToSet(dict, "n", "2");
    JsonHelper::removeFromSet(dict, "n", "1");
    EXPECT_EQ(dict["n"], json::array({"2"}));
    // Removing from a key that does not exist still leaves an empty array under it.
    JsonHelper::removeFromSet(dict, "fresh", "x");
    EXPECT_EQ(dict["fresh"], json::array());
}

}  // namespace
}  // namespace tovik
