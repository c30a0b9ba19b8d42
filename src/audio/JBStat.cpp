#include "audio/JBStat.h"

namespace tovik {

JitterStatsBuffer JBStat::stats() const {
    std::lock_guard lock(mutex_);
    return m_stats;
}

int32_t JBStat::addSession(const JitterStatsBuffer& session, double thresholdPercent) {
    std::lock_guard lock(mutex_);
    m_stats.halve();
    m_stats.addHistogram(session);
    return m_stats.percentileBin(m_stats.total() * thresholdPercent / 100);
}

}  // namespace tovik
