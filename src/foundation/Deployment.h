#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovik {

// The values that belong to one deployment of the service rather than to the
// program: host names, the built-in login-server keys, the service's TLS names,
// support and web addresses. Read once per process from the bundled resource
// "deployment.json", so a deployment changes them without a new build; a
// missing or broken file is logged and leaves every value empty. Immutable after
// the first call; safe from any thread.
struct Deployment {
    // Hosts of the service's endpoints.
    std::string contentServer;
    std::string channelSearchServer;
    std::string statisticsServer;
    std::string abuseReportServer;
    std::string reportsServer;
    std::string mainWebDomain;
    std::string invitationServer;
    std::string serviceAlertServer;
    std::string consumerLoginServer;
    std::string locationServer;
    std::string profileServer;
    std::string defaultEnterpriseDomain;
    // The host of the short channel links ("/cc/" and "/k/") that the share screen gives.
    std::string shortLinkServer;
    // The consumer login server's port: "consumerLoginServerPort" of "hosts", 443
    // when absent or not a port (a test network listens elsewhere).
    int consumerLoginServerPort = 443;

    // Base64 DER PKCS#1 RSA public keys with 512-bit and 1024-bit moduli.
    std::string loginServerKey512;
    std::string loginServerKey1024;

    // The TCP ports a supernode is tried on, in order, in the consumer and the
    // enterprise edition.
    std::vector<int64_t> supernodeTcpPorts;
    std::vector<int64_t> enterpriseSupernodeTcpPorts;

    // The consumer service's TLS name first, then the enterprise edition service's.
    std::vector<std::string> serviceTlsNames;

    std::string mainUrl;
    std::string supportEmail;
    std::string supportSite;
    std::string supportSiteVemtrix;
    std::string sharingHost;
    // The message-sharing service's URL scheme ("http" or "https"); empty for
    // plain HTTP.
    std::string sharingScheme;
    // The service's secure web address (the problem reports, the support pages),
    // "https://" and a host; empty: "https://" and mainWebDomain.
    std::string webUrl;
    // The enterprise edition's own domain, the former name's, another hosted brand's.
    std::vector<std::string> hostedCloudDomains;

    // The published pages that carry backup server addresses, in the order they
    // are read: a social-media profile page, then a hosted web page; one list per
    // edition.
    std::vector<std::string> alternateConsumerServerLocations;
    std::vector<std::string> alternateMeshServerLocations;
    // A root certificate file (PEM) that HTTPS answers may also chain to, beside the
    // system's roots: a path, or a resource name; empty for none.
    std::string extraHttpsRootFile;
    // extraHttpsRootFile as a path: a resource name is looked up in the resources.
    std::string extraHttpsRootPath() const;

    static const Deployment& get();
};

}  // namespace tovik
