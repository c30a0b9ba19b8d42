#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovik::testnet {

// A WAV tone (8 kHz mono) whose pitch follows the name, so that two sounds differ:
// the network's alert sounds, 0.3 s by default, and its channels' voice intros, which
// last as long as a spoken one.
std::vector<uint8_t> toneWav(const std::string& name, double seconds = 0.3);

}  // namespace tovik::testnet
