#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <regex>

#include "foundation/SystemHelper.h"

namespace tovik {

namespace {

// The public web map service of the map addresses.
constexpr const char* kMapHost = "www.google.com";

constexpr double kMetresPerMile = 1609.34;

// Web links as a reader sees them: with a scheme, or starting with "www.", or an
// e-mail address (as a mailto link). Trailing punctuation belongs to the sentence.
const std::regex& linkPattern() {
    static const std::regex pattern(
        R"((\b(?:https?|ftp)://[^\s<>"]+)|(\bwww\.[a-zA-Z0-9\-]+(?:\.[a-zA-Z0-9\-]+)+[^\s<>"]*)|)"
        R"(([a-zA-Z0-9+._%\-]+@[a-zA-Z0-9][a-zA-Z0-9\-]*(?:\.[a-zA-Z0-9][a-zA-Z0-9\-]*)+))",
        std::regex::ECMAScript | std::regex::icase);
    return pattern;
}

std::string withoutTrailingPunctuation(std::string link) {
    while (!link.empty() && std::string(".,;:!?)]}'").find(link.back()) != std::string::npos) link.pop_back();
    return link;
}

}  // namespace

std::optional<std::string> SystemHelper::urlInMessage(const std::string& text) {
    std::smatch match;
    if (!std::regex_search(text, match, linkPattern())) return std::nullopt;
    if (match[1].matched) return withoutTrailingPunctuation(match[1].str());
    if (match[2].matched) return "http://" + withoutTrailingPunctuation(match[2].str());
    return "mailto:" + match[3].str();
}

bool SystemHelper::isValidEmail(const std::string& text) {
    static const std::regex pattern(
        R"(([a-zA-Z0-9\+\.\_\%\-]{1,256}\@[a-zA-Z0-9][a-zA-Z0-9\-]{0,64}(\.[a-zA-Z0-9][a-zA-Z0-9\-]{0,25})+))");
    return std::regex_match(text, pattern);
}

std::string SystemHelper::generateGoogleMapsURLFromCoordinateWithLatitude(double latitude, double longitude) {
    return fmt::format("https://{}/maps/place/{:f}+{:f}/@{:f},{:f},{}z", kMapHost, latitude, longitude, latitude,
                       longitude, 15L);
}

float SystemHelper::calculateDistanceBetweenSource(kit::Point source, kit::Point destination) {
    // Points carry latitude in x and longitude in y, in degrees.
    constexpr double kEarthRadiusKm = 6371;
    auto radians = [](double degrees) { return degrees * std::numbers::pi / 180; };
    double dLat = radians(destination.x - source.x), dLon = radians(destination.y - source.y);
    double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(radians(source.x)) * std::cos(radians(destination.x)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return static_cast<float>(kEarthRadiusKm * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a)));
}

double SystemHelper::distanceToRadius(double distance) { return distance / (isMetric() ? 111.12 : 69); }

double SystemHelper::distanceToMilesOrKms(int64_t meters) {
    if (meters <= 0) return 0;
    return metersToMilesOrKms(static_cast<double>(meters));
}

double SystemHelper::metersToMilesOrKms(double meters) { return meters / (isMetric() ? 1000 : kMetresPerMile); }

double SystemHelper::milesOrKmsToMeters(double distance) { return distance * (isMetric() ? 1000 : kMetresPerMile); }

double SystemHelper::milesOrKmsToDistance(double distance) { return milesOrKmsToMeters(distance); }

std::string SystemHelper::distanceString(double meters) {
    bool metric = isMetric();
    auto v = static_cast<int64_t>(metersToMilesOrKms(meters));
    if (v < 1) return localize(metric ? "distance_less_km" : "distance_less_mile");
    const char* unit = metric ? (v == 1 ? "distance_km" : "distance_kms") : (v == 1 ? "distance_mile" : "distance_miles");
    return fmt::format("{} {}", v, localize(unit));
}

}  // namespace tovik
