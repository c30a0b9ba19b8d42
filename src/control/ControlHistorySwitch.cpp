#include "control/ControlHistorySwitch.h"

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "hub/TovikClient.h"

namespace tovik {

namespace {

// The store may take a while to load its entries.
constexpr double kOpenGuardSeconds = 10;

}  // namespace

void addHistorySwitchOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub) {
    reader.addOp(
        "keephistory",
        [hub](const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply) {
            const auto on = ControlLineReader::flag(request, "on");
            if (!on) return reply->fail("\"on\" must be true or false");
            auto* config = TovikConfig::get();
            (*config->getConfig())[TovikConfigKeys::cShistory()] = *on;
            if (!config->saveConfig()) return reply->fail("the setting could not be stored");
            hub->checkHistory([reply] { reply->succeed(); });
        },
        kOpenGuardSeconds);
}

}  // namespace tovik
