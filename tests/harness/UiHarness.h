#pragma once

#include <memory>
#include <optional>
#include <string>

#include "harness/ViewHarness.h"

namespace tovik::testnet {
class TestNetwork;
}

namespace tovik::test {

class EventTypes;

// The view harness over the whole client: the edition, the application shell's toast
// and visible screen, and testnet's network in the process with a sign-in through it.
class UiHarness : public ViewHarness {
public:
    struct Setup : ViewHarness::Setup {
        // The enterprise edition instead of the consumer one.
        bool enterprise = false;
        // Runs testnet's network (one answering login server, the supernode, the
        // profile, media and web servers) in the process and points the client's
        // resources at it; made before anything reads the deployment.
        bool network = false;
    };

    UiHarness() : UiHarness(Setup{}) {}
    explicit UiHarness(const Setup& setup);
    ~UiHarness() override;

    // The network of Setup::network; nullptr without one.
    testnet::TestNetwork* network() const { return network_.get(); }
    // Gives the network the account (a password and a contact list as the login
    // server hands it out), stores it as the client's active account and signs the
    // hub in, pumping the loop and moving the clock on a second now and then, until
    // the hub is online and its listeners have the sign-in completed event (its
    // sign-in step has ended): false when it is not within some seconds of real time.
    bool signIn(const std::string& username, const std::string& password,
                const std::string& contactList = R"({"clts":1,"contact_list":[]})");
    // The application's toast text while one shows.
    std::optional<std::string> toast() const;
    // The visible-screen code the screen on top registered, and its name.
    int visibleScreen() const;
    std::string visibleScreenName() const;

private:
    void startNetwork();
    bool signedInWithin(double realSeconds, const EventTypes& events);

    std::unique_ptr<testnet::TestNetwork> network_;
};

}  // namespace tovik::test
