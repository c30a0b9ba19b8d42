/*
 * Keeps screen-change records in call order in one process-wide list, built on first use and
 * growing until clear() empties it.
 */
#include "kit/ui/TransitionLog.h"

namespace tovik::kit::ui {

namespace {
std::vector<TransitionRecord>& log() {
    static std::vector<TransitionRecord> records;
    return records;
}
}  // namespace

void TransitionLog::record(TransitionRecord record) { log().push_back(std::move(record)); }
const std::vector<TransitionRecord>& TransitionLog::records() { return log(); }
void TransitionLog::clear() { log().clear(); }

}  // namespace tovik::kit::ui
