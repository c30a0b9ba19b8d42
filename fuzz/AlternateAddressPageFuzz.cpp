// Feeds arbitrary bytes as a downloaded backup-address page, read in both editions:
// a result is an object of texts under the edition's keys only.
#include "FuzzSupport.h"

#include "hub/AlternateAddressPage.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tovik::AlternateAddressPage;
    const std::string page = tovik::fuzz::textOf(data, size);
    const std::set<std::string> consumerKeys = {"loginServer",    "profileServer", "channelSearchServer",
                                                "trendingServer", "contentServer", "webServer"};
    const std::set<std::string> enterpriseKeys = {"loginServer", "domain", "webServer"};
    for (const bool mesh : {false, true}) {
        const auto addresses = AlternateAddressPage::parse(page, mesh);
        if (!addresses) continue;
        tovik::fuzz::require(addresses->is_object());
        for (const auto& [key, value] : addresses->items()) {
            tovik::fuzz::require((mesh ? enterpriseKeys : consumerKeys).count(key) == 1);
            tovik::fuzz::require(value.is_string() && value.get<std::string>().find('-') == std::string::npos);
        }
    }
    return 0;
}
