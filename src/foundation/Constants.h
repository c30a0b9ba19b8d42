#pragma once

#include "foundation/NetworkAddress.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// The table of everything about the service that is fixed in the client or set
// once per edition and sign-in: endpoint URLs, the default servers, ports,
// keep-alive intervals, time-outs, limits, setting defaults, the RSA key size
// with its built-in login-server key, and the alternate addresses the service
// may publish. Host names and keys are deployment values (see Deployment).
//
// Class operations only. The process-wide state is built on first use; each
// value is read and replaced under one lock, so readers on any thread see either
// the old or the new value, never a torn one. Setters are called by the hub's
// command thread, the login-server connector and the customization.
class Constants {
public:
    Constants() = delete;

    // --- Endpoint URLs ("http://", host, path; the alternate host where one is set) ---
    static std::string alertsListUrl();
    static std::string categoryListUrl();
    static std::string topicsListUrl();
    static std::string blueToothLeListUrl();
    static std::string themeListUrl();
    static std::string channelSearchUrl();
    static std::string trendingChannelsUrl();
    static std::string abuseReportUrl();
    static std::string channelAbuseReportUrl();
    static std::string userAbuseReportUrl();
    static std::string channelsBaseUrl();
    static std::string usersBaseUrl();
    static std::string forgotPasswordUrl();
    static std::string channelHashUrl();
    static std::string inviteInfoUrl();
    static std::string firstRunUrl();
    static std::string generateInviteUrl();
    static std::string serviceAlertUrl();
    // The web root: "https://" and the main web domain, or the alternate "webServer".
    static std::string webUrl();
    // Consumer edition: the built update page; enterprise: the servers configuration's
    // "update" (nothing when it named none).
    static std::optional<std::string> getUpdateBaseUrl();

    // --- Servers ---
    // The alternate login server of the current edition (Version::isMesh) when set,
    // else the default login server; the stored object itself, or nothing.
    static std::shared_ptr<const NetworkAddress> loginServer();
    // A copy of: the enterprise alternate login server (enterprise edition), else the
    // consumer alternate login server (consumer edition), else the default login
    // server; nothing when none is set.
    static std::shared_ptr<NetworkAddress> getLoginServer();
    // The consumer alternate login server when it has a host, else the built-in
    // consumer login server on port 443, TCP.
    static std::shared_ptr<NetworkAddress> getConsumerLoginServer();
    // Sets the default login server; nothing changes for none.
    static void setLoginServer(const std::shared_ptr<const NetworkAddress>& address);
    // Copies of the alternate profile server, else the profile server; of the
    // location server.
    static std::shared_ptr<NetworkAddress> getProfileServer();
    static std::shared_ptr<NetworkAddress> getLocationServer();

    // --- Network, domains, login-server key and RSA size ---
    // The enterprise network's name from the servers configuration; empty otherwise.
    static std::string getNetwork();
    static void setNetworkString(const std::string& network);
    static std::string defaultMeshDomain();
    static std::string defaultVemtrixUrl();
    static std::string alternateMeshDomain();
    // The alternate enterprise domain when set, else the default one.
    static std::string currentMeshDomain();
    // Base64 DER PKCS#1 public key of the login server; nothing in the enterprise
    // edition until a login reply picks one.
    static std::optional<std::string> loginServerKey();
    static void setLoginServerKey(const std::optional<std::string>& key);
    static int64_t getRsaSize();
    // Stores the size and picks the built-in key: the 1024-bit one for 1024, 2048
    // and 4096, the 512-bit one for any other size.
    static void setRsaSize(int64_t bits);

    // --- Ports and keep-alive intervals (seconds) ---
    // The deployment's consumer login-server port, 443 unless it names another.
    static int64_t loginServerPort();
    static int64_t supernodeUdpPort() { return 28225; }
    static std::vector<int64_t> getSupernodeTcpPorts();
    static int64_t getSnkaIntervalMobile();
    static int64_t getSnkaIntervalWiFi();
    static int64_t getSnkaTimeoutMobile() { return getSnkaIntervalMobile() + 30; }
    static int64_t getSnkaTimeoutWiFi() { return getSnkaIntervalWiFi() + 30; }
    static int64_t getRlkaIntervalMobile() { return 30; }
    static int64_t getRlkaIntervalWiFi() { return 30; }
    static int64_t getRlkaTimeoutMobile() { return getRlkaIntervalMobile() + 30; }
    static int64_t getRlkaTimeoutWiFi() { return getRlkaIntervalWiFi() + 30; }
    static int64_t getDefaultSnkaServerInterval() { return 290; }

    // --- Time-outs: seconds, except loginTimeout in milliseconds ---
    static int64_t httpRequestTimeout() { return 15; }
    static int64_t networkOperationTimeout() { return 10; }
    static int64_t loginTimeout() { return 20000; }
    static int64_t reputationTimeout() { return 10; }
    static int64_t findLocationsTimeout() { return 20; }
    static int64_t findNearestTimeout() { return 20; }
    static int64_t downloadImageTimeout() { return 120; }
    static int64_t uploadImageTimeout() { return 60; }
    static int64_t contactSubscribeTimeout() { return 5; }
    static int64_t contactUnsubscribeTimeout() { return 5; }
    static int64_t statusUpdateTimeout() { return 5; }
    static int64_t toContactTimeout() { return 5; }
    static int64_t toChannelTimeout() { return 5; }
    static int64_t toSupernodeTimeout() { return 5; }
    static int64_t toForeignSupernodeTimeout() { return 5; }
    static int64_t toProfileServerTimeout() { return 5; }

    // --- Sizes, limits and setting defaults ---
    static int64_t jitterBufferSize() { return 800; }  // ms
    static int64_t maxImageDimension() { return 640; }  // px
    static int64_t maxThumbnailDimension() { return 90; }  // px
    static int64_t maxProfileImageSize() { return 100000; }  // bytes
    static int64_t maxProfileThumbnailSize() { return 10000; }  // bytes
    static int64_t maxAlertLength() { return 140; }  // characters
    static int64_t maxCaptionLength() { return 140; }  // characters
    static int64_t minimumPasswordLength() { return 4; }  // characters
    static int64_t getDefaultPlaybackAmplifierGain() { return 0; }
    static int64_t getDefaultOfflineMessageDuration() { return 60000; }  // ms
    static int64_t getDefaultOfflineUserVoices() { return 100; }
    static int64_t getDefaultOfflineUserVoicesMesh() { return 100; }
    static int64_t defaultVoiceHistorySize() { return 1000; }
    static int64_t defaultImageHistorySize() { return 1000; }
    static int64_t defaultAlertHistorySize() { return 10000; }
    static int64_t defaultAdminHistorySize() { return 5000; }
    static int64_t defaultLocationHistorySize() { return 10000; }
    static int64_t getDefaultChannelAdminInterruptTime() { return 20; }  // s
    static int64_t getDefaultChannelUserInterruptTime() { return 60; }  // s

    // --- Values kept with the table that the client itself does not read ---
    static int64_t uiIdleTimeout() { return 20; }  // s
    static int64_t kickTimeout() { return 5; }  // s
    static int64_t supernodeSubscribeTimeout() { return 5; }  // s
    static int64_t supernodeUnsubscribeTimeout() { return 5; }  // s
    static int64_t snkaIntervalDefault() { return 600; }  // s
    static int64_t getDefaultRecordAmplifierGain() { return 0; }
    static int64_t getDefaultOfflineUserImages() { return 100; }
    static int64_t getDefaultOfflineUserImagesMesh() { return 100; }
    static int64_t getDefaultOfflineChannelImages() { return 3; }
    static int64_t getDefaultOfflineChannelImagesMesh() { return 100; }
    static int64_t getDefaultOfflineUserAlerts() { return 100; }
    static int64_t getDefaultfflineUserAlertsMesh() { return 100; }

    // --- Edition defaults, servers configuration, alternate addresses ---
    // Sets the edition's ports, default servers and login-server key.
    static void setDefaults(bool mesh);
    // Applies an enterprise network's servers configuration: "login" becomes the
    // default login server (port 443 when it gives no valid one); in the enterprise
    // edition "network" and "update" become the network text and update URL, in
    // the consumer edition the network text is emptied. Nothing for none.
    static void setServers(const std::optional<nlohmann::json>& config);
    // Takes the alternate addresses the service publishes: the enterprise edition
    // its login server and domain only; the consumer edition its login and
    // profile servers, web root and the hosts of the list URLs. Empty hosts leave
    // their URLs as they are. Nothing for none.
    static void setAlternateAddresses(const std::optional<nlohmann::json>& addresses);
    static void clearAlternateAddresses();
    // Whether the current edition has an alternate login server.
    static bool hasAlternateAddresses();
};

}  // namespace tovik
