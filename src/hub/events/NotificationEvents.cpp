/*
 * Builds contact-request notifications and defines how they are ordered and matched. The
 * comparator looks at time first and falls back to names, while isEqual and hash look at the name
 * alone. A later request from the same name therefore equals the earlier one even though the two
 * may sort apart.
 */
#include "hub/events/NotificationEvents.h"

#include "foundation/Text.h"
#include "foundation/Utils.h"

#include <functional>

namespace tovik {

ContactRequestNotificationEvent::ContactRequestNotificationEvent(std::string name, double time)
    : NotificationEvent(NOTIFICATION_CONTACT_REQUEST), contactName_(std::move(name)) {
    // Tests the member, since the parameter has already been moved from. Without a name time_
    // keeps its default 0, which the comparator treats as undated.
    if (!contactName_.empty()) time_ = time;
}

const ContactRequestNotificationEvent::CompareBlock& ContactRequestNotificationEvent::getCompareBlock() {
    static const CompareBlock compare = [](const std::shared_ptr<NotificationEvent>& first,
                                           const std::shared_ptr<NotificationEvent>& second) {
        // An empty pointer casts to null too, so it is ordered like an entry of another kind.
        const auto* a = dynamic_cast<const ContactRequestNotificationEvent*>(first.get());
        const auto* b = dynamic_cast<const ContactRequestNotificationEvent*>(second.get());
        if (a == nullptr || b == nullptr) return missingLast(a != nullptr, b != nullptr);
        // Each time is read once, because setTime on another thread could change it between the
        // tests below.
        const double timeA = a->time();
        const double timeB = b->time();
        const bool datedA = timeA > 0;
        const bool datedB = timeB > 0;
        // Times 200 and 100 give -1, so the newer comes first. Times 0 and -5 both count as
        // undated and are ordered by name only.
        if (datedA && datedB && timeA != timeB) return timeA > timeB ? -1 : 1;
        if (datedA != datedB) return datedA ? -1 : 1;
        const int names = Utils::toUpperCase(a->contactName()).compare(Utils::toUpperCase(b->contactName()));
        return names < 0 ? -1 : names > 0 ? 1 : 0;
    };
    return compare;
}

bool ContactRequestNotificationEvent::isEqual(const Event& other) const {
    const auto* request = dynamic_cast<const ContactRequestNotificationEvent*>(&other);
    return request != nullptr && text::equalsIgnoreCase(contactName_, request->contactName_);
}

std::size_t ContactRequestNotificationEvent::hash() const { return std::hash<std::string>()(text::foldCase(contactName_)); }

}  // namespace tovik
