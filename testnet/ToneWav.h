#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovik::testnet {

// A short WAV tone (0.3 s, 8 kHz mono) whose pitch follows the name, so that two
// sounds differ: the network's alert sounds and its channels' voice intros.
std::vector<uint8_t> toneWav(const std::string& name);

}  // namespace tovik::testnet
