/*
 * Builds invitations and defines when two of them count as the same and how they sort. Equality
 * and hash both ignore the code's case, so the sender and the time play no part in either.
 */
#include "contacts/ContactInvitation.h"

#include <utility>

#include "foundation/Text.h"

namespace tovik {

ContactInvitation::ContactInvitation(std::string inviteCode, double timeStamp,
                                     std::optional<std::string> username)
    : inviteCode_(std::move(inviteCode)), username_(std::move(username)), timeStamp_(timeStamp) {}

std::shared_ptr<ContactInvitation> ContactInvitation::initWithCode(std::string code,
                                                                   double timeStamp) {
    return initWithCode(std::move(code), timeStamp, std::nullopt);
}

std::shared_ptr<ContactInvitation> ContactInvitation::initWithCode(
    std::string code, double timeStamp, std::optional<std::string> from) {
    return std::make_shared<ContactInvitation>(std::move(code), timeStamp, std::move(from));
}

bool ContactInvitation::isEqual(const ContactInvitation& other) const {
    return &other == this || text::equalsIgnoreCase(inviteCode(), other.inviteCode());
}

std::size_t ContactInvitation::hash() const {
    // Folding first keeps the hash in step with isEqual: "AbC" and "abc" are equal, so they must
    // land in the same bucket.
    return std::hash<std::string>()(text::foldCase(inviteCode()));
}

ContactInvitation::CompareBlock ContactInvitation::getCompareBlockTime() {
    return [](const std::shared_ptr<ContactInvitation>& a,
              const std::shared_ptr<ContactInvitation>& b) {
        double first = a ? a->timeStamp() : 0;
        double second = b ? b->timeStamp() : 0;
        // Times 200 and 100 give -1, which puts the later one first; equal times give 0.
        return first > second ? -1 : (first < second ? 1 : 0);
    };
}

}  // namespace tovik
