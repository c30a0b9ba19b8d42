#pragma once

#include <cstdint>
#include <vector>

namespace tovik::testnet {

// The chart picture of one user's reputation, as the service draws it for the
// reputation screen: on a light ground, a bar for all time and one for the last six
// months, each as tall as its share of the larger, with its figure above it. A PNG of
// 300 x 150 points at two pixels a point.
std::vector<uint8_t> reputationChartPng(int64_t allTime, int64_t sixMonths);

}  // namespace tovik::testnet
