#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tovik::testnet {

// A greeting as a client records and uploads it (RecordedVoiceData: the Speex
// header, then its packets) made into the WAV file that the service hands out
// for it, as the players read files and not the recorder's packets; nullopt for
// data of another form or without any audio.
std::optional<std::vector<uint8_t>> greetingAsWav(const std::vector<uint8_t>& recorded);

}  // namespace tovik::testnet
