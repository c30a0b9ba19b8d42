#include "hub/ConfigurationSources.h"

#include "config/CustomizationInForce.h"
#include "config/DeviceFacts.h"
#include "config/ThemeChangeListener.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "transport/NetworkInfoImpl.h"

#include <memory>

namespace tovik {
namespace {

class HubThemeChangeListener : public ThemeChangeListener {
public:
    void themeChanged() override { Tovik::getClient()->themeChange(); }
};

class HubCustomizationInForce : public CustomizationInForce {
public:
    std::shared_ptr<Customization> customization() override { return TovikClient::getCustomization(); }
};

class HubDeviceFacts : public DeviceFacts {
public:
    std::string deviceId() override { return Tovik::getDID(); }
    std::string connectionTypeName() override { return NetworkInfoImpl::instance().connectionTypeName(); }
    std::string cellularProvider() override { return NetworkInfoImpl::instance().cellularProvider(); }
};

}  // namespace

void installConfigurationSources() {
    ThemeChangeListener::install(std::make_shared<HubThemeChangeListener>());
    CustomizationInForce::install(std::make_shared<HubCustomizationInForce>());
    DeviceFacts::install(std::make_shared<HubDeviceFacts>());
}

}  // namespace tovik
