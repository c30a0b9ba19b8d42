/*
 * Composes the localized texts for dates, ages, time left, durations and sizes. ICU formats the
 * dates and splits the span between two instants into calendar units, while the unit words come
 * from the string table through localize. Ages and time left share one path: difference yields the
 * components, and largestUnit or timeDifference picks which of them to show. Durations are split
 * by plain arithmetic on seconds instead, without calendar or time zone. Instants are seconds
 * since 1970 here but milliseconds in ICU, hence the factor of 1000 at each crossing.
 */
#include <fmt/format.h>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include <memory>

#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "kit/clock/Clock.h"

namespace tovik {

namespace {

std::string L(const char* key) { return SystemHelper::localize(key); }

// Without a country the locale is built from the language alone, and ICU's defaults for that
// language decide the date format.
icu::Locale userLocale() {
    std::string language = SystemHelper::getLanguageId();
    std::string country = SystemHelper::countryCode();
    return icu::Locale(language.c_str(), country.empty() ? nullptr : country.c_str());
}

// Calendar components between two dates (seconds since 1970), from the first to the
// second, as the calendar counts them: years first, so a year takes what would
// otherwise be twelve months.
struct Components {
    // Two dates fourteen months apart give year 1 and month 2. The values are negative when the
    // second date lies before the first.
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

Components difference(double from, double to) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(userLocale(), status));
    Components c;
    // A failed calendar gives all zeros, which the callers show like a span of no time, as one
    // second.
    if (U_FAILURE(status)) return c;
    calendar->setTime(from * 1000.0, status);
    UDate target = to * 1000.0;
    // fieldDifference moves the calendar towards the target by the amount it returns, so each call
    // sees only what the larger units left over. The order from year to second must stay: asking
    // for seconds first would use up the whole span. With no clock change in between, 90061
    // seconds come out as 1 day, 1 hour, 1 minute and 1 second.
    c.year = calendar->fieldDifference(target, UCAL_YEAR, status);
    c.month = calendar->fieldDifference(target, UCAL_MONTH, status);
    c.day = calendar->fieldDifference(target, UCAL_DATE, status);
    c.hour = calendar->fieldDifference(target, UCAL_HOUR_OF_DAY, status);
    c.minute = calendar->fieldDifference(target, UCAL_MINUTE, status);
    c.second = calendar->fieldDifference(target, UCAL_SECOND, status);
    if (U_FAILURE(status)) return {};
    return c;
}

// The date part is always in the short style; only the style of the time varies. ICU hands over
// ownership of the format object, and a null one gives an empty text.
std::string formatDate(double date, icu::DateFormat::EStyle timeStyle) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, timeStyle, userLocale()));
    if (!format) return "";
    icu::UnicodeString text;
    format->format(date * 1000.0, text);
    std::string out;
    return text.toUTF8String(out);
}

std::string count(int64_t n, const char* one, const char* many) { return L(n == 1 ? one : many); }

// The units' words in the string table bring blanks of their own (" hour", " ago",
// "day"), so every age, time-left and duration text is single-spaced as a whole:
// one rule for all the forms, whichever blanks a language's words carry.
std::string spaced(const std::string& composed) { return text::singleSpaced(composed); }

// The largest unit of time left (or of an age) in the forms of the future texts.
std::string largestUnit(const Components& c, double date, bool pluralMinutes, bool pluralSeconds) {
    if (c.month >= 1) return spaced(fmt::format("{} {}", c.month, count(c.month, "text_month", "text_months")));
    if (c.day >= 1) return spaced(fmt::format("{} {}", c.day, count(c.day, "text_day", "text_days")));
    // Positive days have returned above, so this catches a date that lies a day or more in the
    // direction opposite to the one asked for; it is shown as a plain date.
    if (c.month < 0 || c.day != 0) return SystemHelper::dateString(date);
    if (c.hour >= 1) return spaced(fmt::format("{}{} ", c.hour, count(c.hour, "text_hour", "text_hours")));
    // The flags make the word plural even for a count of 1. Ages set both and time left sets
    // neither, whereas months, days and hours always follow their count.
    if (c.minute >= 1)
        return spaced(fmt::format("{}{} ", c.minute,
                                  pluralMinutes ? L("text_minutes") : count(c.minute, "text_minute", "text_minutes")));
    // Zero is shown as 1, so a date equal to the current time never reads as "0".
    int64_t seconds = c.second == 0 ? 1 : c.second;
    return spaced(fmt::format("{}{} ", seconds,
                              pluralSeconds ? L("text_seconds") : count(seconds, "text_second", "text_seconds")));
}

}  // namespace

std::string SystemHelper::dateString(double date) { return formatDate(date, icu::DateFormat::kShort); }

std::string SystemHelper::timeDifferenceHistory(double date) { return dateString(date); }

std::string SystemHelper::dateStringLong(double date) { return formatDate(date, icu::DateFormat::kLong); }

std::string SystemHelper::timeDifference(double date) {
    // The date comes first, so past dates give positive components.
    Components c = difference(date, kit::Clock::now());
    if (c.month != 0 || c.day != 0) return dateString(date);
    std::string text;
    // Hours and minutes are both shown, and seconds appear only when neither is there: an age of 2
    // hours, 5 minutes and 30 seconds keeps the 2 and the 5, one of 45 seconds shows the 45.
    if (c.hour >= 1) text = fmt::format("{}{} ", c.hour, count(c.hour, "text_hour", "text_hours"));
    if (c.minute >= 1) text += fmt::format("{}{} ", c.minute, count(c.minute, "text_minute", "text_minutes"));
    if (text.empty()) {
        if (c.second < 0) {
            text = fmt::format("{}{} {}{} {}{} ", c.hour, L("text_hours"), c.minute, L("text_minutes"), c.second,
                               L("text_seconds"));
        } else {
            int64_t seconds = c.second == 0 ? 1 : c.second;
            text += fmt::format("{}{} ", seconds, count(seconds, "text_second", "text_seconds"));
        }
    }
    return spaced(text + L("text_ago"));
}

std::string SystemHelper::timeDifferenceLocal(double date) {
    return largestUnit(difference(date, kit::Clock::now()), date, true, true);
}

std::string SystemHelper::timeDifferenceFuture(double date) {
    // The current time comes first here, the reverse of the ages, so that a future date counts as
    // positive.
    return largestUnit(difference(kit::Clock::now(), date), date, false, false);
}

std::string SystemHelper::timeDifferenceFutureServer(double date) {
    return largestUnit(difference(TimeHelper::getServerSystemDate(), date), date, false, false);
}

namespace {

// Each unit's word agrees with its count: "5 minutes", "1 hour".
std::string durationParts(int64_t s) {
    // At most two neighbouring units are shown and the remainder is cut off, not rounded. For
    // 93784 seconds, d is 1 and h is 7384 / 3600 = 2; the last 184 seconds are dropped. A second
    // unit of zero is left out.
    if (s >= 86400) {
        int64_t d = s / 86400, h = (s - 86400 * d) / 3600;
        if (h < 1) return fmt::format("{} {}", d, count(d, "text_day", "text_days"));
        return fmt::format("{} {} {} {}", d, count(d, "text_day", "text_days"), h, count(h, "text_hour", "text_hours"));
    }
    if (s >= 3600) {
        int64_t h = s / 3600, m = (s - 3600 * h) / 60;
        if (m < 1) return fmt::format("{}{}", h, count(h, "text_hour", "text_hours"));
        return fmt::format("{}{} {}{}", h, count(h, "text_hour", "text_hours"), m,
                           count(m, "text_minute", "text_minutes"));
    }
    if (s >= 60) {
        int64_t m = s / 60, r = s - 60 * m;
        if (r < 1) return fmt::format("{}{}", m, count(m, "text_minute", "text_minutes"));
        return fmt::format("{}{} {}{}", m, count(m, "text_minute", "text_minutes"), r,
                           count(r, "text_second", "text_seconds"));
    }
    // Zero and negative durations end up here too.
    if (s < 1) return fmt::format("< 1{}", L("text_seconds"));
    return fmt::format("{}{}", s, count(s, "text_second", "text_seconds"));
}

}  // namespace

std::string SystemHelper::durationStringEx(int64_t s) { return spaced(durationParts(s)); }

std::string SystemHelper::durationString(int64_t s) {
    if (s < 60) {
        if (s < 1) return fmt::format("< 1 {}", L("label_sec"));
        return fmt::format("{} {}", s, L("label_sec"));
    }
    // Minutes do not roll over into hours, and seconds are padded to two digits: 125 gives "2:05"
    // and 3725 gives "62:05", each followed by the minute label.
    return fmt::format("{}:{:02} {}", s / 60, s % 60, L("label_min"));
}

std::string SystemHelper::milliSecondsString(int64_t n) {
    if (n < 1) return fmt::format("0 {}", L("label_sec"));
    // One decimal is shown, so 1500 gives "1.5" and a small positive value such as 40 gives "0.0".
    return fmt::format("{:.1f} {}", static_cast<double>(n) / 1000.0, L("label_sec"));
}

std::string SystemHelper::memoryString(int64_t bytes) {
    double b = static_cast<double>(bytes);
    constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
    constexpr double kMiB = 1024.0 * 1024.0;
    // A unit takes over from half its size, with 1024-based divisors: 600 MiB reads "0.59 GB" and
    // 524288 bytes read "0.50 MB". Anything smaller is given in bytes, still with two decimals, so
    // 1000 reads "1000.00 bytes".
    if (b / kGiB >= 0.5) return fmt::format("{:.2f} GB", b / kGiB);
    if (b / kMiB >= 0.5) return fmt::format("{:.2f} MB", b / kMiB);
    return fmt::format("{:.2f} bytes", b);
}

}  // namespace tovik
