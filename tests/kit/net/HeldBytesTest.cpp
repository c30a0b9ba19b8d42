#include "kit/net/HeldBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tovik::kit::net {
namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

void append(HeldBytes& held, const std::string& text) {
    held.append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// As the system receives: into room for `room` bytes, of which the text fills a part.
void receive(HeldBytes& held, const std::string& text, size_t room) {
    std::copy(text.begin(), text.end(), held.spaceFor(room));
    held.commit(text.size());
}

std::string take(HeldBytes& held, size_t maxLength) {
    std::string taken(maxLength, '\0');
    taken.resize(held.take(reinterpret_cast<uint8_t*>(taken.data()), maxLength));
    return taken;
}

// Takes, appends, receives and put-backs in turn: each case's bytes come out in
// order, whether a put-back fits into the space that takes left or not, and whether
// new bytes reuse that space, move what is held, or need more room.
TEST(HeldBytesTest, BytesComeOutInOrderThroughTakesAppendsAndPutBacks) {
    struct Step {
        char what;  // 'a' append, 'r' receive into room for `length`, 'p' put back, 't' take up to `length`
        std::string text;
        size_t length = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string rest;  // what takeAll() then gives
    };
    const std::vector<Case> cases = {
        {"take less, then more than held", {{'a', "abcdef"}, {'t', "ab", 2}, {'t', "cdef", 10}}, ""},
        {"put back into the space taken", {{'a', "abcdef"}, {'t', "abcd", 4}, {'p', "cd"}}, "cdef"},
        {"put back more than the space taken", {{'a', "abcdef"}, {'t', "a", 1}, {'p', "xyz"}}, "xyzbcdef"},
        {"put back with nothing held", {{'p', "xy"}, {'a', "z"}}, "xyz"},
        {"append after most is taken", {{'a', "abcdef"}, {'t', "abcde", 5}, {'a', "gh"}, {'t', "fg", 2}}, "h"},
        {"append after a little is taken", {{'a', "abcdef"}, {'t', "a", 1}, {'a', "gh"}}, "bcdefgh"},
        {"everything taken, then appended", {{'a', "abc"}, {'t', "abc", 3}, {'a', "de"}, {'t', "d", 1}}, "e"},
        {"received in part of the room", {{'r', "abc", 64}, {'r', "def", 64}, {'t', "ab", 2}}, "cdef"},
        {"received after a take, more room than is free", {{'a', "abcdef"}, {'t', "ab", 2}, {'r', "gh", 4096}}, "cdefgh"},
        {"put back after receiving", {{'r', "cd", 8}, {'t', "c", 1}, {'p', "ab"}, {'r', "e", 8}}, "abde"},
    };
    for (const Case& c : cases) {
        HeldBytes held;
        for (const Step& step : c.steps) {
            if (step.what == 'a') append(held, step.text);
            else if (step.what == 'r') receive(held, step.text, step.length);
            else if (step.what == 'p') held.prepend(bytesOf(step.text));
            else EXPECT_EQ(take(held, step.length), step.text) << c.name;
        }
        EXPECT_EQ(held.size(), c.rest.size()) << c.name;
        EXPECT_EQ(held.takeAll(), bytesOf(c.rest)) << c.name;
        EXPECT_TRUE(held.empty()) << c.name;
        EXPECT_EQ(take(held, 4), "") << c.name;
    }
}

}  // namespace
}  // namespace tovik::kit::net
