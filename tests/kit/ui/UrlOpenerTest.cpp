/*
 * Passes a table of links to the opener and compares its answers, the links its own scheme handler
 * received and the record of requests. Malformed links and foreign schemes are turned down without
 * reaching the handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ui/UrlOpener.h"

namespace tovik::kit::ui {
namespace {

TEST(UrlOpenerTest, LinksAreRecordedAndOnlyTheClientsOwnGoAnywhereInTests) {
    std::vector<std::string> handled;
    UrlOpener::setOwnSchemeHandler("tovik", [&](const std::string& url) { handled.push_back(url); });
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"tovik://channel/news", true},
        {"TOVIK://channel/sport", true},  // schemes know no case
        {"https://example.org/page", false},  // no browser while testing
        {"mailto:someone@example.org", false},
        {"file:///etc/passwd", false},
        {"tovik://bad link", false},  // a blank in it
        {"tovik://line\nbreak", false},
        {"-tovik://x", false},
        {"no scheme", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlOpener::openURL(c.url), c.opened) << c.url;
    // The handler gets the link as written, capitals included, though the scheme is matched
    // without regard to case.
    EXPECT_EQ(handled, (std::vector<std::string>{"tovik://channel/news", "TOVIK://channel/sport"}));
    // Refused links are recorded too, even the empty one, so all ten requests count.
    EXPECT_EQ(UrlOpener::openedURLs().size(), std::size(cases));
    EXPECT_TRUE(UrlOpener::canOpenURL("tovik://x"));
    EXPECT_FALSE(UrlOpener::canOpenURL("https://example.org"));
    EXPECT_EQ(UrlOpener::schemeOf("HTTPS://x"), "https");
    // A blank before the colon means there is no scheme, and the result is empty.
    EXPECT_EQ(UrlOpener::schemeOf("a b:c"), "");
}

}  // namespace
}  // namespace tovik::kit::ui
