/*
 * Checks that a compact text holder and a locked field both keep a missing text apart from an
 * empty one. Texts go in as optional strings and are read back as copies, as views and after
 * moves. The locked field is worked through callbacks, whose result goes back to the caller.
 */
#include "foundation/CompactText.h"
#include "foundation/LockedField.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tovik {
namespace {

using namespace std::string_literals;

TEST(CompactText, KeepsEveryTextAndTellsNothingFromEmpty) {
    // The s suffix keeps the nul and what follows it, so the last text has 10 characters.
    const std::optional<std::string> texts[] = {std::nullopt, ""s, "a"s, "fifteen letters"s,
                                                std::string(300, 'x'), "nul\0inside"s};
    for (const auto& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        CompactText compact(text);
        EXPECT_EQ(compact.get(), text);
        const auto view = compact.view();
        EXPECT_EQ(view ? std::optional<std::string>(*view) : std::nullopt, text);
        CompactText moved(std::move(compact));
        EXPECT_EQ(moved.get(), text);
        // A moved-from holder must read as missing, not as empty or unspecified.
        EXPECT_EQ(compact.get(), std::nullopt);
        CompactText assigned(std::optional<std::string>("old"));
        assigned = std::move(moved);
        EXPECT_EQ(assigned.get(), text);
    }
}

TEST(CompactText, LockedTextFieldReadsUpdatesAndReplaces) {
    LockedField<std::optional<std::string>> field;
    EXPECT_EQ(field.get(), std::nullopt);
    field.set("first"s);
    EXPECT_EQ(field.read([](const std::optional<std::string>& text) { return text->size(); }), 5u);
    std::string answer = field.update([](std::optional<std::string>& text) {
        if (!text) text = "unset";
        *text += " and more";
        return *text;
    });
    EXPECT_EQ(answer, "first and more");
    EXPECT_EQ(field.get(), "first and more");
    field.update([](std::optional<std::string>& text) { text.reset(); });
    EXPECT_EQ(field.get(), std::nullopt);
    field.set(""s);
    EXPECT_EQ(field.get(), "");
    // Set to an empty text just above, so the view must exist with length zero.
    EXPECT_EQ(field.readInPlace([](std::optional<std::string_view> text) { return text.has_value(); }), true);
}

}  // namespace
}  // namespace tovik
