#include "testnet/TestNetwork.h"

#include "foundation/Deployment.h"
#include "foundation/JsonHelper.h"
#include "foundation/RsaKeys.h"
#include "foundation/RsaKeysImpl.h"
#include "testnet/GreetingWav.h"
#include "testnet/LoginChannels.h"
#include "testnet/UserNames.h"
#include "wire/TovikProtocol.h"

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tovik::testnet {

namespace {

constexpr size_t kDeadServer = 1;
constexpr size_t kSlowServer = 2;
constexpr const char* kLoopback = "127.0.0.1";
// The features the service switches on for its users ("f" of the logon): group
// conversations.
constexpr int64_t kServiceFeatures = 4;

int portOf(const std::string& hostAndPort) { return std::stoi(hostAndPort.substr(hostAndPort.rfind(':') + 1)); }

}  // namespace

TestNetwork::TestNetwork(Options options) : options_(std::move(options)) {}

TestNetwork::~TestNetwork() {
    // The echo finds its listeners through the relays and the login servers.
    if (echo_) supernode_->removeRequestAnswerer(echoRouting_);
    echo_.reset();
    // The answerers go before the supernode they answer on.
    pictures_.reset();
    phones_.reset();
    alerts_.reset();
    commands_.reset();
    conversations_.reset();
    receiptRelay_.reset();
    if (cluster_) {
        cluster_->channels()->setCreated(nullptr);
        cluster_->channels()->setUpdated(nullptr);
    }
    if (profiles_) profiles_->setChannelProfileChanged(nullptr);
    if (checkPage_) checkPage_->pages().setChannelsListed(nullptr);
    companies_.reset();  // it serves their channels
    servedChannels_.reset();
    if (relays_) relays_->setStoreTaker(nullptr);
    offline_.reset();
    // The subscriptions tell the presence of each subscription until they go.
    if (subscriptions_) subscriptions_->setSubscribed(nullptr);
    if (relays_) relays_->setHeld(nullptr);
    presence_.reset();
    relays_.reset();
    subscriptions_.reset();
    if (supernode_) supernode_->stop();
    if (media_) media_->stop();
    std::error_code ignored;
    if (!pki_.empty()) std::filesystem::remove_all(pki_, ignored);
}

bool TestNetwork::start(std::string* error) {
    return startSupernode(error) && startLoginSide(error) && startEcho(error);
}

bool TestNetwork::startSupernode(std::string* error) {
    // With a system-chosen TCP port, its number may be taken for UDP: try again.
    for (int attempt = 0; attempt < 20 && !supernode_; ++attempt) {
        auto made = std::make_unique<Supernode>(options_.supernode);
        if (made->start(error)) supernode_ = std::move(made);
        else if (options_.supernode.tcpPort != 0) break;
    }
    if (!supernode_) return false;
    // The subscribe first: its answer makes the connection the client's pipe, on
    // which the presence commands and the list edits follow.
    subscriptions_ = std::make_unique<SubscribeAnswerer>(*supernode_);
    // Each client learns its own relay location from the subscribe and others'
    // from presence, which watches before the commands answer.
    relays_ = std::make_unique<ClientRelays>(*supernode_);
    subscriptions_->setOwnLocation([relays = relays_.get()](const std::string& user) { return relays->locationOf(user); });
    // Keys come from the login servers, which clients register with before any
    // presence can pass.
    presence_ = std::make_unique<ClientPresence>(*supernode_, *relays_, *subscriptions_,
                                                 [this](const std::string& user) { return registeredKey(user); });
    subscriptions_->setSubscribed(
        [presence = presence_.get()](const std::string& user, bool anew) { presence->resume(user, anew); });
    // A copy enciphered to a user is only handed to him under the key it was
    // enciphered to, which the login servers know him by.
    offline_ = std::make_unique<OfflineMessages>(*supernode_, *relays_, *subscriptions_,
                                                 [this](const std::string& user) {
                                                     return cluster_ ? cluster_->at(0).userKey(user) : std::string();
                                                 });
    // What reaches the relay of a user on standby waits in the store, as the
    // service keeps it at his offline location until he is back.
    relays_->setHeld([supernode = supernode_.get(), presence = presence_.get()](const std::string& owner) {
        return presence->isOnStandby(owner) && !supernode->hasPipeOf(owner);
    });
    // So do the voice packets and the end of a message it keeps, wherever their owner is.
    relays_->setStoreTaker([offline = offline_.get()](const std::string& owner, const std::vector<uint8_t>& packet) {
        return offline->takeAtRelay(owner, packet);
    });
    receiptRelay_ = std::make_unique<ReceiptRelay>(*supernode_, *subscriptions_);
    servedChannels_ = std::make_unique<ServedChannels>(*supernode_, *relays_, *subscriptions_,
                                                       [this](const std::string& user) { return registeredKey(user); });
    servedChannels_->checkPasswordsWith([this](const std::string& channel) {
        const auto found = cluster_ ? cluster_->channels()->find(channel) : std::nullopt;
        return found ? found->passhash : std::string();
    });
    commands_ = std::make_unique<SupernodeCommands>(*supernode_);
    // After the commands, whose failing switch covers them too.
    alerts_ = std::make_unique<AlertCommands>(*supernode_);
    // Ahead of the smart supernode, whose conversation answers it carries on.
    conversations_ = std::make_unique<ServedConversations>(*supernode_, lists_, *servedChannels_, *subscriptions_);
    lists_.attachTo(*supernode_);
    phones_ = std::make_unique<PhoneVerifier>(*supernode_, [this] {
        return cluster_ ? cluster_->accounts() : std::shared_ptr<LoginAccounts>();
    });
    media_ = std::make_unique<MediaServer>();
    if (!media_->start()) return (*error = "the media server cannot listen", false);
    pictures_ = std::make_unique<PictureUploads>(*supernode_, *media_);
    return true;
}

bool TestNetwork::startLoginSide(std::string* error) {
    const auto fail = [error](const char* reason) { return (*error = reason, false); };
    std::string tlsName = options_.serviceTlsName;
    if (tlsName.empty()) {
        const auto& names = Deployment::get().serviceTlsNames;
        if (names.empty()) return fail("the deployment names no service TLS name");
        tlsName = names.front();
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "testnet-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return fail("cannot make a folder for the test root");
    pki_ = pattern;
    if (!(root_ = TestRoot::make(pki_, tlsName))) return fail("cannot make the test root");

    cluster_ = std::make_unique<LoginCluster>(options_.loginServers);
    if (!cluster_->start(root_->serverIdentity())) return fail("cannot start the login servers");
    const nlohmann::json extras = {{"servers", loginServerAddresses()},
                                   {"supernodes", nlohmann::json::array({supernodeAddress()})}};
    for (size_t i = 0; i < cluster_->size(); ++i) {
        LoginServer& server = cluster_->at(i);
        server.setLogonExtras(extras);
        server.setUserKey(subscriptions_->username(), subscriptions_->publicKeyText());
        if (i == kDeadServer) server.setDead(true);
        auto behaviour = server.behaviour();
        behaviour.f = kServiceFeatures;
        if (i == kSlowServer) behaviour.delaySeconds = kSlowSeconds;
        server.setBehaviour(behaviour);
    }
    // Plain TCP, as the client's supernode connection: a client off TLS reaches the
    // profile server that way too, its bodies enciphered under the login servers' key.
    // A channel its clients create is served as the service serves channels, so that
    // its owner and members connect to it, and what its staff grant there is kept in
    // the directory, whose staff and restriction lists the screens read.
    cluster_->channels()->setCreated([served = servedChannels_.get(), directory = std::weak_ptr(cluster_->channels())](
                                         const std::string& name, const LoginChannel& channel, int options) {
        const auto location = served->serve(name, channel.owner, options);
        if (location) location->keepDirectory(directory.lock());
    });
    // A new type is told in the channel's status, as the service tells it.
    cluster_->channels()->setUpdated([served = servedChannels_.get()](const std::string& name, const LoginChannel&,
                                                                      int options) {
        served->optionsChanged(name, options);
    });
    profiles_ = std::make_unique<ProfileServer>(cluster_->keyPair());
    // A signed-in user's uploads are checked with the key the login servers took.
    profiles_->setKeyLookup([this](const std::string& user) { return registeredKey(user); });
    // Greetings are handed out as files the players read, as the service does.
    profiles_->setGreetingToWav(greetingAsWav);
    if (!profiles_->start()) return fail("cannot start the profile server");
    // A served channel's picture rule is its profile's, once the profile server holds one.
    servedChannels_->tellImageTypesWith([profiles = profiles_.get()](const std::string& channel) {
        const auto profile = profiles->profile(channel, true);
        return profile ? JsonHelper::stringForKey(*profile, TovikProtocol::img()).value_or("") : std::string();
    });
    profiles_->setChannelProfileChanged(
        [served = servedChannels_.get()](const std::string& channel) { served->profileChanged(channel); });

    pages_ = std::make_unique<WebServer>(cluster_->at(0).hostAndPort());
    checkPage_ = std::make_unique<WebServer>(cluster_->at(0).hostAndPort());
    if (!pages_->start(root_->webIdentity()) || !checkPage_->start()) return fail("cannot start the web side");
    // Password recovery looks the address up among the accounts the login servers keep.
    pages_->setAccounts(cluster_->accounts());
    // The sharing service checks a signature with the key the user registered with.
    pages_->pages().setKeyLookup([this](const std::string& user) { return registeredKey(user); });
    checkPage_->setAccounts(cluster_->accounts());
    lists_.setChartHost(checkPage_->authority());
    // The charts it names show the figures the control gave.
    checkPage_->pages().setReputationLookup(
        [this](const std::string& channel, const std::string& user) -> std::optional<std::pair<int64_t, int64_t>> {
            const auto figures = lists_.reputationOf(channel, user);
            if (!figures) return std::nullopt;
            return std::pair{figures->rep, figures->rep6m};
        });
    // A trending or found channel is listened to, joined and asked for its users at
    // once from its row: the channels a list names are served, in the directory under
    // their owners, by the time the list arrives.
    checkPage_->pages().setChannelsListed(
        [this](const std::vector<ServicePages::ListedChannel>& channels) { serveListed(channels); });
    // The channel search looks for the searched name in the directory, as the service's does.
    checkPage_->pages().setChannelSearch(
        [directory = cluster_->channels()](const std::string& name) { return directory->search(name); });
    checkPage_->pages().setList("/themes/list/themeList.txt", ThemeArchives::list(checkPage_->url(ThemeArchives::kPath)));
    // A company's channels are served as listed ones are, their owner a member.
    companies_ = std::make_unique<CompanyNetworks>(
        cluster_->at(0).hostAndPort(), cluster_->accounts(),
        [this](const std::string& channel, const std::string& owner) { serveListed({{channel, owner}}); });
    if (!companies_->start()) return fail("cannot start the company networks' web side");
    return true;
}

bool TestNetwork::startEcho(std::string* error) {
    echo_ = std::make_shared<EchoService>(
        [this](const std::string& user) { return voiceDestinationOf(user, nullptr); });
    // Rank 20: a client that sends through its pipe alone reaches it there too.
    echo_->setPipe(supernode_.get());
    echoRouting_ = supernode_->addRequestAnswerer(ContactPeer::routing({echo_}));
    if (!makePresent(*echo_, 20)) return (*error = "the echo service cannot listen", false);
    return true;
}

bool TestNetwork::makePresent(VoicePeer& peer, int rank) {
    const auto key = peer.publicKey()->serialize();
    if (!key || !peer.start()) return false;
    for (size_t i = 0; i < cluster_->size(); ++i) cluster_->at(i).setUserKey(peer.username(), *key);
    presence_->addPeer(peer.username(), peer.location(rank));
    return true;
}

void TestNetwork::serveListed(const std::vector<ServicePages::ListedChannel>& channels) {
    const auto directory = cluster_->channels();
    for (const auto& listed : channels) {
        auto channel = directory->find(listed.name);
        if (!channel) {
            channel.emplace();
            channel->owner = listed.owner.empty() ? subscriptions_->username() : listed.owner;
            directory->add(listed.name, *channel);
        }
        servedChannels_->serve(listed.name, channel->owner, 0);
    }
}

// The login servers share their accounts, so the first knows every key.
std::string TestNetwork::registeredKey(const std::string& user) const {
    return cluster_ ? cluster_->at(0).userKey(user) : std::string();
}

NetworkDeployment TestNetwork::deployment() const {
    NetworkDeployment made;
    made.loginServerHost = kLoopback;
    made.loginServerPort = portOf(cluster_->at(0).hostAndPort());
    made.loginServerKey = cluster_->at(0).ownKey();
    made.rootCertificateFile = root_->rootDerFile();
    made.profileServer = std::string(kLoopback) + ":" + std::to_string(portOf(profiles_->address()));
    made.contentServer = checkPage_->authority();
    made.consumerPages = {pages_->url("/alternate/consumer.html")};
    made.enterprisePages = {pages_->url("/alternate/enterprise.html")};
    made.webRootFile = root_->rootPemFile();
    made.secureWebUrl = pages_->url("");
    made.companyCloudDomain = companies_->cloudDomain();
    return made;
}

std::string TestNetwork::supernodeAddress() const {
    return supernode_->host() + ":" + std::to_string(supernode_->tcpPort());
}

nlohmann::json TestNetwork::loginServerAddresses() const {
    nlohmann::json addresses = nlohmann::json::array();
    for (size_t i = 0; i < cluster_->size(); ++i) addresses.push_back(cluster_->at(i).hostAndPort());
    return addresses;
}

nlohmann::json TestNetwork::pictureCommands() const {
    nlohmann::json commands = nlohmann::json::array();
    for (const auto& upload : pictures_->uploads()) commands.push_back(upload.command);
    return commands;
}

nlohmann::json TestNetwork::profileCommands() const {
    nlohmann::json commands = nlohmann::json::array();
    for (const auto& request : profiles_->requests())
        commands.push_back(JsonHelper::stringForKey(request.body, TovikProtocol::command()).value_or(""));
    return commands;
}

nlohmann::json TestNetwork::mediaCommands() const {
    nlohmann::json commands = nlohmann::json::array();
    for (const auto& request : media_->received()) commands.push_back(request.command);
    return commands;
}

nlohmann::json TestNetwork::offlineCounts() const {
    const auto counts = offline_->counts();
    return {{"kept", counts.kept},
            {"refused", counts.refused},
            {"delivered", counts.delivered},
            {"messages", offline_->messages()}};
}

std::shared_ptr<VoicePeer> TestNetwork::voicePeer(const std::string& username) {
    std::lock_guard lock(voicePeerMutex_);
    if (voicePeer_) return lowerCase(voicePeer_->username()) == lowerCase(username) ? voicePeer_ : nullptr;
    auto peer = std::make_shared<VoicePeer>(username);
    // Rank 10: reached over UDP only, since no pipe leads to it.
    if (!makePresent(*peer, 10)) return nullptr;
    return voicePeer_ = std::move(peer);
}

std::optional<VoicePeer::Destination> TestNetwork::voiceDestinationOf(const std::string& username,
                                                                      std::string* error) {
    const auto fail = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    auto key = std::make_shared<RsaKeyPublicImpl>();
    if (!key->deserialize(registeredKey(username))) return fail("the login servers know no key of " + username);
    // "UDP <host>:<port> <rank>"
    const std::string location = relays_->locationOf(username);
    const auto colon = location.rfind(':');
    const int port = colon == std::string::npos ? 0 : std::atoi(location.c_str() + colon + 1);
    if (location.rfind("UDP ", 0) != 0 || port <= 0) return fail("no relay location for " + username);
    return VoicePeer::Destination{location.substr(4, colon - 4), port, std::move(key)};
}

std::shared_ptr<VoicePeer> TestNetwork::existingVoicePeer() {
    std::lock_guard lock(voicePeerMutex_);
    return voicePeer_;
}

nlohmann::json TestNetwork::records() const {
    nlohmann::json logons = nlohmann::json::array();
    for (size_t i = 0; i < cluster_->size(); ++i) {
        int64_t count = 0;
        for (const auto& request : cluster_->at(i).requests()) count += request.command == "logon";
        logons.push_back(count);
    }
    return {{"logons", logons},
            {"subscribes", subscriptions_->subscribes().size()},
            {"reconnects", subscriptions_->reconnects()},
            {"statusUpdates", commands_->commandsNamed("status_update").size()},
            {"kicks", commands_->redirects().size()},
            {"pictureUploads", pictureCommands()},
            {"media", mediaCommands()},
            {"profile", profileCommands()},
            {"presence", presence_->pushes()},
            {"offline", offlineCounts()},
            {"relayedReceipts", receiptRelay_->relayed()}};
}

}  // namespace tovik::testnet
