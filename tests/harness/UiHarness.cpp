#include "harness/UiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "foundation/StringHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/bundle/Bundle.h"
#include "kit/clock/Clock.h"
#include "signin/AccountManager.h"
#include "support/EventTypes.h"
#include "support/Eventually.h"
#include "testnet/ResourcesFolder.h"
#include "testnet/TestNetwork.h"
#include "transport/Server.h"

namespace tovik::test {

namespace {
// How long a sign-in through the network in the process may take in real time (a
// bound against hanging only: a loaded machine takes far longer than a quiet one), and
// how often the clock moves on meanwhile (so the transport resends what the pipe
// took before it was ready, as the seconds would).
constexpr double kSignInRealSeconds = kHangBoundSeconds;
constexpr double kClockStepRealSeconds = 0.5;
}  // namespace

// The network's certificates are checked against the clock: it starts at today.
UiHarness::UiHarness(const Setup& setup) : ViewHarness(setup, setup.network ? -1 : 0) {
    Version::setMesh(setup.enterprise);
    // The tab bars' looks, as the application sets them at start: without them a themed
    // bar's titles would show in the platform's grey on its dark background.
    ThemeSettings::customizeTabBar();
    if (setup.network) startNetwork();
}

UiHarness::~UiHarness() {
    if (network_) {
        // The client lets go of the network before its servers go.
        Server::get()->stop();
        network_->supernode().stop();
    }
}

void UiHarness::startNetwork() {
    const char* home = std::getenv("TOVIK_HOME");
    ASSERT_NE(home, nullptr) << "the harness's network needs a data folder";
    const auto shipped = kit::Bundle::resourcesFolder();
    // Read here, not through the client's deployment: that is read once, and only
    // after the network's folder is in place.
    std::ifstream in(shipped / "deployment.json");
    const auto deployment = nlohmann::json::parse(in, nullptr, false);
    const auto names = deployment.is_object() ? deployment.value("serviceTlsNames", nlohmann::json::array())
                                              : nlohmann::json::array();
    ASSERT_TRUE(names.is_array() && !names.empty() && names.front().is_string())
        << "the shipped deployment names no service TLS name";

    testnet::TestNetwork::Options options;
    options.loginServers = 1;
    options.supernode.udpPort = testnet::SupernodeOptions::kSameAsTcp;
    options.serviceTlsName = names.front().get<std::string>();
    auto network = std::make_unique<testnet::TestNetwork>(options);
    std::string error;
    const auto resources = std::filesystem::path(home) / "testnet-resources";
    ASSERT_TRUE(network->start(&error)) << error;
    ASSERT_TRUE(testnet::ResourcesFolder::write(shipped, resources, network->deployment(), &error))
        << error;
    ASSERT_EQ(setenv("TOVIK_RESOURCES", resources.c_str(), 1), 0);
    network_ = std::move(network);
}

bool UiHarness::signIn(const std::string& username, const std::string& password, const std::string& contactList) {
    if (network_ == nullptr) return false;
    testnet::LoginAccount entry;
    entry.passwordHash = StringHelper::md5hex(password);
    entry.buddyList = contactList;
    network_->loginServers().accounts()->add(username, entry);
    const auto& hub = Tovik::getClient();
    const auto events = std::make_shared<EventTypes>();
    hub->addListener(events);
    // As the control's sign-in does: the stored record keeps only the hash.
    hub->signIn(AccountManager::storeWithPasswordHash(username, entry.passwordHash), true, false);
    const bool completed = signedInWithin(kSignInRealSeconds, *events);
    hub->removeListener(events);
    return completed;
}

// The hub is online a moment before its sign-in run ends: the run then stores the
// account again, which sets the edition back to the account's, and only then sends
// the completion. A test that sets the edition or anything else after the sign-in
// would race that tail, so the wait lasts until the completion reached the main loop.
bool UiHarness::signedInWithin(double realSeconds, const EventTypes& events) {
    using Steady = std::chrono::steady_clock;
    const auto hub = Tovik::getClient();
    const auto completed = [&events] {
        const auto types = events.types.values();
        return std::find(types.begin(), types.end(), EVENT_SIGN_IN_COMPLETED) != types.end();
    };
    const auto end = Steady::now() + std::chrono::duration<double>(realSeconds);
    auto nextStep = Steady::now() + std::chrono::duration<double>(kClockStepRealSeconds);
    while (Steady::now() < end) {
        pump();
        if (hub->signedIn() && completed()) return true;
        if (Steady::now() >= nextStep) {
            kit::Clock::advance(1);
            nextStep = Steady::now() + std::chrono::duration<double>(kClockStepRealSeconds);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::optional<std::string> UiHarness::toast() const {
    const auto& toast = TovikAppDelegate::sharedInstance().toastView();
    if (!toast.isToasting()) return std::nullopt;
    return toast.getMessage();
}

int UiHarness::visibleScreen() const { return Tovik::getVisibleScreen(); }

std::string UiHarness::visibleScreenName() const { return Tovik::getVisibleScreenName(); }

}  // namespace tovik::test
