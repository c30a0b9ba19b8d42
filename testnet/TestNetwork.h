#pragma once

#include "testnet/AlertCommands.h"
#include "testnet/ClientPresence.h"
#include "testnet/CompanyNetworks.h"
#include "testnet/EchoService.h"
#include "testnet/ClientRelays.h"
#include "testnet/ReceiptRelay.h"
#include "testnet/LoginServer.h"
#include "testnet/MediaServer.h"
#include "testnet/OfflineMessages.h"
#include "testnet/PictureUploads.h"
#include "testnet/ProfileServer.h"
#include "testnet/ResourcesFolder.h"
#include "testnet/ServedChannels.h"
#include "testnet/ServedConversations.h"
#include "testnet/PhoneVerifier.h"
#include "testnet/SmartSupernode.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"
#include "testnet/SupernodeCommands.h"
#include "testnet/TestRoot.h"
#include "testnet/VoicePeer.h"
#include "testnet/WebServer.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tovik::testnet {

// The whole loopback network a client signs in to: login servers that offer group
// conversations and share accounts and name each other (the first answers, the
// second is dead, the third slow, any further one answers), the supernode with the
// subscribe, presence and list answerers, the group conversations carried between
// their members, a relay location for each signed-in client with presence between
// them, the echo test user who plays each voice message back to its sender, the
// store of requests for users who are offline, the picture uploads onto a media
// server, the profile server, and the web side (the backup address pages over
// HTTPS and the hotspot check page). Everything listens on 127.0.0.1 under a test
// root made at the start; deployment() says how a client finds and trusts it.
//
// start() once, from one thread; then every operation is safe from any thread.
class TestNetwork {
public:
    static constexpr double kSlowSeconds = 1;

    struct Options {
        int loginServers = 3;
        SupernodeOptions supernode;
        // The TLS name the test root certifies; empty: the deployment's first. A
        // process that starts the network before its client reads the deployment
        // names it here, since the deployment is read once per process.
        std::string serviceTlsName;
    };

    explicit TestNetwork(Options options);
    ~TestNetwork();

    // NO with the reason when something cannot listen.
    bool start(std::string* error);

    NetworkDeployment deployment() const;
    // "127.0.0.1:<port>" of the supernode's TCP side (also its UDP port unless set apart).
    std::string supernodeAddress() const;
    nlohmann::json loginServerAddresses() const;

    LoginCluster& loginServers() { return *cluster_; }
    // The company networks its people sign in to at work.
    CompanyNetworks& companies() { return *companies_; }
    Supernode& supernode() { return *supernode_; }
    SubscribeAnswerer& subscriptions() { return *subscriptions_; }
    SupernodeCommands& commands() { return *commands_; }
    // Each user's alert level per channel, and the location updates.
    AlertCommands& alerts() { return *alerts_; }
    MediaServer& media() { return *media_; }
    PictureUploads& pictureUploads() { return *pictures_; }
    // The plain-HTTP web side: the content host, the web lists and the reports.
    WebServer& contentPages() { return *checkPage_; }
    // The web side over TLS: the backup address pages and the problem reports.
    WebServer& securePages() { return *pages_; }
    ClientRelays& relays() { return *relays_; }
    ClientPresence& presence() { return *presence_; }
    OfflineMessages& offlineMessages() { return *offline_; }
    ReceiptRelay& receiptRelay() { return *receiptRelay_; }
    ProfileServer& profileServer() { return *profiles_; }
    // The channels served from locations of the network's own.
    ServedChannels& servedChannels() { return *servedChannels_; }
    // The supernode's answers to lists, reputations, conversations and list edits.
    SmartSupernode& lists() { return lists_; }

    // A sender that is no client: the voice peer named so, made on the first call,
    // with its key on the login servers and present to everyone who names it;
    // nullptr when it cannot listen or a peer of another name was made before.
    std::shared_ptr<VoicePeer> voicePeer(const std::string& username);
    // The voice peer made before; nullptr for none.
    std::shared_ptr<VoicePeer> existingVoicePeer();
    // Where a voice peer reaches the signed-in user: his relay location and the key
    // the login servers know him by; nullopt, with the reason, when either is missing.
    std::optional<VoicePeer::Destination> voiceDestinationOf(const std::string& username, std::string* error);

    // What the servers saw: "logons" per login server in order, the supernode's
    // "subscribes" and "statusUpdates", the "kicks" of older sign-ins, the commands
    // of the "pictureUploads", those the media server was asked ("media") and those
    // of the profile server ("profile"), and
    // the requests for offline users kept, refused and handed over ("offline").
    nlohmann::json records() const;

    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

private:
    bool startSupernode(std::string* error);
    bool startLoginSide(std::string* error);
    // The echo test user, present to everyone who names him and reached through the pipe.
    bool startEcho(std::string* error);
    // The started peer's key on the login servers and its location present at the rank.
    bool makePresent(VoicePeer& peer, int rank);
    // Serves each channel a web list named that is not served yet.
    void serveListed(const std::vector<ServicePages::ListedChannel>& channels);
    // The key text a user registered with the login servers; "" for none.
    std::string registeredKey(const std::string& user) const;
    nlohmann::json pictureCommands() const;
    nlohmann::json mediaCommands() const;
    nlohmann::json profileCommands() const;
    nlohmann::json offlineCounts() const;

    Options options_;
    std::filesystem::path pki_;
    std::optional<TestRoot> root_;
    std::unique_ptr<LoginCluster> cluster_;
    std::unique_ptr<CompanyNetworks> companies_;
    std::unique_ptr<Supernode> supernode_;
    std::unique_ptr<SubscribeAnswerer> subscriptions_;
    std::unique_ptr<ClientRelays> relays_;
    std::unique_ptr<ClientPresence> presence_;
    std::unique_ptr<OfflineMessages> offline_;
    std::unique_ptr<ReceiptRelay> receiptRelay_;
    std::unique_ptr<ServedChannels> servedChannels_;
    std::unique_ptr<SupernodeCommands> commands_;
    std::unique_ptr<AlertCommands> alerts_;
    std::unique_ptr<ServedConversations> conversations_;
    std::unique_ptr<PhoneVerifier> phones_;
    std::unique_ptr<MediaServer> media_;
    std::unique_ptr<PictureUploads> pictures_;
    SmartSupernode lists_;
    std::unique_ptr<ProfileServer> profiles_;
    std::unique_ptr<WebServer> pages_;
    std::unique_ptr<WebServer> checkPage_;
    std::mutex voicePeerMutex_;
    std::shared_ptr<VoicePeer> voicePeer_;
    std::shared_ptr<EchoService> echo_;
    int echoRouting_ = 0;
};

}  // namespace tovik::testnet
