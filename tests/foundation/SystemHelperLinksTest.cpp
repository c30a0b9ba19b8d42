/*
 * Checks how SystemHelper finds links in text, judges e-mail addresses, and turns coordinates and
 * metres into map addresses and distance texts. The distance case asks isMetric first and derives
 * its expectations from the answer, so it holds in kilometre and mile regions alike.
 */
#include <gtest/gtest.h>

#include "foundation/SystemHelper.h"

namespace tovik {
namespace {

TEST(SystemHelperLinksTest, FirstLinkInAText) {
    struct Case {
        std::string text;
        std::optional<std::string> url;
    };
    for (const Case& c : {Case{"see https://a.example/x?y=1 and http://b.example", "https://a.example/x?y=1"},
                          Case{"no link here", std::nullopt}, Case{"", std::nullopt},
                          Case{"visit www.example.org.", "http://www.example.org"},
                          Case{"(http://example.com/page)", "http://example.com/page"},
                          Case{"mail me: joe@example.com", "mailto:joe@example.com"}}) {
        EXPECT_EQ(SystemHelper::urlInMessage(c.text), c.url) << c.text;
    }
}

TEST(SystemHelperLinksTest, EmailSyntax) {
    struct Case {
        std::string text;
        bool valid;
    };
    // The domain needs a dot, and its labels may neither begin with a hyphen nor contain an
    // underscore. A trailing blank also fails, so input has to be trimmed beforehand.
    for (const Case& c : {Case{"a@b.co", true}, Case{"first.last+tag@mail.example.com", true},
                          Case{"no-at-sign.example.com", false}, Case{"joe@localhost", false},
                          Case{"joe@-bad.example", false}, Case{"joe@example.com ", false},
                          Case{"@example.com", false}, Case{"joe@exa_mple.com", false}}) {
        EXPECT_EQ(SystemHelper::isValidEmail(c.text), c.valid) << c.text;
    }
}

TEST(SystemHelperLinksTest, MapAddressAndDistances) {
    EXPECT_EQ(SystemHelper::generateGoogleMapsURLFromCoordinateWithLatitude(48.5, 2.25),
              "https://www.google.com/maps/place/48.500000+2.250000/@48.500000,2.250000,15z");
    // This result is in kilometres, while the conversions below take metres.
    EXPECT_NEAR(SystemHelper::calculateDistanceBetweenSource({48.8566, 2.3522}, {51.5074, -0.1278}), 343.5, 1.0);
    double unit = SystemHelper::isMetric() ? 1000 : 1609.34;
    EXPECT_EQ(SystemHelper::distanceToMilesOrKms(0), 0);
    EXPECT_DOUBLE_EQ(SystemHelper::distanceToMilesOrKms(5000), 5000 / unit);
    EXPECT_DOUBLE_EQ(SystemHelper::milesOrKmsToMeters(2), 2 * unit);
    const bool metric = SystemHelper::isMetric();
    // Below one unit there is no number, just the "less than" text. Above it the number is cut,
    // not rounded: 1.5 units read as "1" with the singular word, 3 units take the plural.
    EXPECT_EQ(SystemHelper::distanceString(unit / 2), SystemHelper::localize(metric ? "distance_less_km" : "distance_less_mile"));
    EXPECT_EQ(SystemHelper::distanceString(unit * 1.5), "1 " + SystemHelper::localize(metric ? "distance_km" : "distance_mile"));
    EXPECT_EQ(SystemHelper::distanceString(unit * 3), "3 " + SystemHelper::localize(metric ? "distance_kms" : "distance_miles"));
}

}  // namespace
}  // namespace tovik
