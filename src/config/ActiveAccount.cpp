#include "config/ActiveAccount.h"

namespace tovik {
namespace {

class NoAccount : public ActiveAccount {
public:
    std::string fullName() override { return {}; }
    std::optional<std::string> serversConfig() override { return std::nullopt; }
    void setServersConfig(const std::string&) override {}
};

}  // namespace

std::shared_ptr<ActiveAccount> ActiveAccount::current() {
    if (auto account = kit::ProcessSlot<ActiveAccount>::get()) return account;
    // Never destroyed: other threads may still ask while the process ends.
    static const auto* none = new std::shared_ptr<ActiveAccount>(std::make_shared<NoAccount>());
    return *none;
}

}  // namespace tovik
