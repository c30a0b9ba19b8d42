// The process-wide values that threads the process does not join (the hub's, the
// request queues') read stay usable while the process ends.
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "kit/device/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace tovik {
namespace {

struct Reader {
    const char* name;
    std::string (*read)();
};

class ProcessEnd : public ::testing::TestWithParam<Reader> {};

TEST_P(ProcessEnd, AValueStaysUsableFromAThreadThatReadsItWhileTheProcessEnds) {
    const auto read = GetParam().read;
    EXPECT_EXIT(
        {
            read();  // made before the thread starts, so it is destroyed, if at all, at exit
            std::thread([read] {
                for (;;) read();
            }).detach();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Values, ProcessEnd,
                         ::testing::Values(Reader{"Version", &Version::getAppVersion},
                                           Reader{"CountryCode", &SystemHelper::countryCode},
                                           Reader{"LanguageId", &SystemHelper::getLanguageId},
                                           Reader{"ServiceAddress", &Constants::inviteInfoUrl},
                                           Reader{"DeviceName", [] { return kit::Device::facts().name; }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik
