// Feeds arbitrary bytes as the password-recovery page's answer: every input reads
// as one outcome, and only a refusal carries a status text.
#include "FuzzSupport.h"

#include "hub/PasswordRecoveryAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tovik::PasswordRecoveryAnswer;
    const auto answer = PasswordRecoveryAnswer::read(tovik::fuzz::textOf(data, size));
    if (answer.outcome != PasswordRecoveryAnswer::Outcome::Refused) tovik::fuzz::require(answer.status.empty());
    return 0;
}
