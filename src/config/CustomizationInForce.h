#pragma once

#include "config/Customization.h"
#include "kit/ProcessSlot.h"

#include <memory>

namespace tovik {

// Where the configuration finds the edition customization in force for the active
// account, which the hub holds (TovikClient::getCustomization). The hub installs its
// source; without one a new consumer customization answers, as the hub's does
// while no account with a user name is active. Any thread; may block as
// getCustomization() does.
class CustomizationInForce {
public:
    virtual ~CustomizationInForce() = default;
    virtual std::shared_ptr<Customization> customization() = 0;

    // Replaces the process-wide source (nullptr removes it).
    static void install(std::shared_ptr<CustomizationInForce> source) {
        kit::ProcessSlot<CustomizationInForce>::set(std::move(source));
    }
    // The installed source's customization, else a consumer one; never nullptr.
    static std::shared_ptr<Customization> current() {
        const auto source = kit::ProcessSlot<CustomizationInForce>::get();
        return source ? source->customization() : std::make_shared<CustomizatonStock>();
    }
};

}  // namespace tovik
