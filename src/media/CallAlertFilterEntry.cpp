/*
 * Holds the data of one text alert, and defines when it expires and when two alerts count as the
 * same.
 */
#include "media/CallAlertFilterEntry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "foundation/Text.h"
#include "kit/clock/Clock.h"

namespace tovik {

CallAlertFilterEntry::CallAlertFilterEntry(double timestamp, std::string username, std::string author,
                                           std::string message, int32_t iId, int32_t timeout) {
    set(timestamp, std::move(username), std::move(author), std::move(message), iId, timeout);
}

void CallAlertFilterEntry::set(double timestamp, std::string username, std::string author, std::string message,
                               int32_t iId, int32_t timeout) {
    this->timestamp = timestamp;
    this->username = std::move(username);
    this->author = std::move(author);
    this->message = std::move(message);
    this->iId = iId;
    // The sign is dropped, -30 becoming 30. INT32_MIN has no positive counterpart and std::abs
    // would overflow, so it is mapped to INT32_MAX.
    this->timeout = timeout == INT32_MIN ? INT32_MAX : std::abs(timeout);
}

void CallAlertFilterEntry::reset() { *this = CallAlertFilterEntry(); }

// Strictly greater: at a timeout of 30, an entry aged exactly 30 seconds is kept.
bool CallAlertFilterEntry::isObsolete() const { return kit::Clock::nowSinceReferenceDate() - timestamp > timeout; }

int CallAlertFilterEntry::compare(const CallAlertFilterEntry& a, const CallAlertFilterEntry& b) {
    if (const int byName = text::compareIgnoreCase(a.username, b.username)) return byName;
    if (const int byAuthor = text::compareIgnoreCase(a.author, b.author)) return byAuthor;
    // With two ids the times play no part; higher ids order first. If either id is missing, text
    // and time decide.
    if (a.iId >= 1 && b.iId >= 1) {
        if (a.iId != b.iId) return a.iId > b.iId ? -1 : 1;
        return text::compareTo(a.message, std::string_view(b.message));
    }
    if (const int byText = text::compareTo(a.message, std::string_view(b.message))) return byText;
    // Times 100 and 125 with timeouts 10 and 30 give a window of 30, so the result is 0.
    const double window = std::max(a.timeout, b.timeout);
    if (std::fabs(a.timestamp - b.timestamp) <= window) return 0;
    return a.timestamp > b.timestamp ? -1 : 1;
}

}  // namespace tovik
