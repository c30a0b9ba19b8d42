/*
 * Checks text editing in two layers: the string helpers that work on UTF-16 ranges, and the text
 * field that offers such ranges to its delegate. Both use text whose characters are longer than
 * one unit, so counting bytes, units or code points in the wrong place changes a result. The
 * delegate logs each question before answering it, so refused steps show up in the log as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/TextEditing.h"
#include "kit/ui/TextField.h"

namespace tovik::kit::ui {
namespace {

// "a", a thumbs-up with a skin tone (two surrogate pairs), "é" as e and a combining
// accent, "z": UTF-16 units 0 | 1-4 | 5-6 | 7.
const std::string kMixed = "a\U0001F44D\U0001F3FDe\u0301z";

TEST(TextEditingTest, RangesInUtf16UnitsNeverCutACharacter) {
    struct Case {
        TextRange range;
        std::string replacement;
        std::optional<std::string> expected;
    };
    // The string is 1 + 4 + 2 + 1 = 8 units long, so 8+0 is a valid place to append while 8+1 runs
    // past the end. A range that is out of bounds or splits a pair yields nullopt; it is not moved
    // to the nearest valid one.
    const Case cases[] = {
        {{0, 1}, "b", "b\U0001F44D\U0001F3FDe\u0301z"},
        {{1, 4}, "", "ae\u0301z"},
        {{8, 0}, "!", kMixed + "!"},
        {{2, 1}, "", std::nullopt},   // the middle of a pair
        {{1, 1}, "x", std::nullopt},  // half a pair
        {{8, 1}, "", std::nullopt},   // past the end
        {{-1, 1}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextEditing::replace(kMixed, c.range, c.replacement), c.expected)
            << c.range.location << "+" << c.range.length;
    }
    // Steps back from the end one visible character at a time: "z", then the "e" with its accent,
    // then the thumb with its skin tone. At 0 there is nothing before, and the range is empty.
    EXPECT_EQ(TextEditing::characterBefore(kMixed, 8), (TextRange{7, 1}));
    EXPECT_EQ(TextEditing::characterBefore(kMixed, 7), (TextRange{5, 2}));
    EXPECT_EQ(TextEditing::characterBefore(kMixed, 5), (TextRange{1, 4}));
    EXPECT_EQ(TextEditing::characterBefore(kMixed, 0), (TextRange{0, 0}));
    EXPECT_EQ(TextEditing::characterCount(kMixed), 4);
}

class Gatekeeper : public TextFieldDelegate {
public:
    bool allowBegin = true;
    bool allowEnd = true;
    std::string refuseReplacement = "#";
    bool allowReturn = true;
    std::vector<std::string> log;
    bool shouldBeginEditing(TextField&) override {
        log.push_back("shouldBegin");
        return allowBegin;
    }
    void didBeginEditing(TextField&) override { log.push_back("didBegin"); }
    bool shouldEndEditing(TextField&) override {
        log.push_back("shouldEnd");
        return allowEnd;
    }
    void didEndEditing(TextField&) override { log.push_back("didEnd"); }
    bool shouldChangeCharacters(TextField&, TextRange range, const std::string& replacement) override {
        log.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '" +
                      replacement + "'");
        return replacement != refuseReplacement;
    }
    bool shouldReturn(TextField&) override {
        log.push_back("shouldReturn");
        return allowReturn;
    }
};

TEST(TextInputTest, EditsAreOfferedToTheDelegateInUtf16Units) {
    auto field = std::make_shared<TextField>();
    auto gate = std::make_shared<Gatekeeper>();
    field->delegate = gate;
    int changes = 0, exits = 0;
    field->addTarget([&] { ++changes; }, ControlEvent::EditingChanged);
    field->addTarget([&] { ++exits; }, ControlEvent::EditingDidEndOnExit);

    // A refusal leaves one "shouldBegin" without "didBegin", which is why the log starts with that
    // entry twice.
    gate->allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    gate->allowBegin = true;
    EXPECT_TRUE(field->becomeFirstResponder());
    field->insertText("a\U0001F44D");
    field->insertText("#");  // refused
    field->deleteBackward();  // the whole pair
    // The part before the line break is inserted, the break itself becomes a "shouldReturn", and
    // the rest is dropped.
    field->insertText("b\nignored");
    gate->allowEnd = false;
    auto other = std::make_shared<TextField>();
    // The new field has no delegate; it fails because the focused field refuses to let go.
    EXPECT_FALSE(other->becomeFirstResponder());
    gate->allowEnd = true;
    EXPECT_TRUE(other->becomeFirstResponder());
    EXPECT_EQ(field->text, "ab");
    // Two insertions and one deletion went in. The refused "#" counts for nothing.
    EXPECT_EQ(changes, 2 + 1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(gate->log, (std::vector<std::string>{"shouldBegin", "shouldBegin", "didBegin", "change 0+0 'a\U0001F44D'",
                                                   "change 3+0 '#'", "change 1+2 ''", "change 1+0 'b'", "shouldReturn",
                                                   "shouldEnd", "shouldEnd", "didEnd"}));
    // Text set by code is not offered.
    field->text = "set";
    EXPECT_EQ(gate->log.size(), 11u);
}

TEST(TextInputTest, SecureFieldsShowADotPerCharacter) {
    TextField field;
    field.placeholder = "password";
    EXPECT_EQ(field.displayedText(), "password");
    field.text = kMixed;
    EXPECT_EQ(field.displayedText(), kMixed);
    field.secureTextEntry = true;
    // Eight units but four characters, hence four dots.
    EXPECT_EQ(field.displayedText(), "\u2022\u2022\u2022\u2022");
}

}  // namespace
}  // namespace tovik::kit::ui
