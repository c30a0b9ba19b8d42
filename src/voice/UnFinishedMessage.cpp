#include "voice/UnFinishedMessage.h"

namespace tovik {

namespace {
template <class T>
int order(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}
}  // namespace

const Comparator<std::shared_ptr<UnFinishedMessage>>& UnFinishedMessage::getCompareBlock() {
    static const Comparator<std::shared_ptr<UnFinishedMessage>> compare =
        [](const std::shared_ptr<UnFinishedMessage>& a, const std::shared_ptr<UnFinishedMessage>& b) {
            if (!a || !b) return missingLast(a != nullptr, b != nullptr);
            if (const int byType = order(a->type(), b->type())) return byType;
            if (const int bySent = order(a->timeSent(), b->timeSent())) return bySent;
            if (const int byRetries = order(a->retries(), b->retries())) return byRetries;
            return order(a->messageGuid(), b->messageGuid());
        };
    return compare;
}

}  // namespace tovik
