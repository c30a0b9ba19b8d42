#pragma once

#include <cstdint>
#include <vector>

namespace tovik::test {

// A spoken phrase of about three seconds (fixtures/make-speech.sh, which
// runs espeak-ng and sox) as 16-bit mono PCM at sampleRate, made in the test's data
// folder on first use; empty when the script fails.
std::vector<int16_t> speechSample(int32_t sampleRate);

}  // namespace tovik::test
