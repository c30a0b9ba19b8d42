/*
 * Prepares a resources folder that points a client at this test network. write() reads the shipped
 * deployment, lets apply() put in the network's values, copies the folder, replaces the root
 * certificates and puts the new deployment in place as its last step, stopping at the first
 * failure it reports. apply() touches nothing but the JSON, and makeOwn() makes a fresh folder on
 * disk.
 */
#include "testnet/ResourcesFolder.h"

#include "kit/storage/DataFolders.h"

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string_view>

namespace tovik::testnet {

namespace {

// The copy of the web root in the folder, named as a resource.
constexpr const char* kWebRootName = "testnet-web-root.pem";

}  // namespace

// Sections that do not exist yet are created by the [] operator; one that exists as another kind
// of value, such as a text under "hosts", makes it throw.
void ResourcesFolder::apply(const NetworkDeployment& network, nlohmann::json& deployment) {
    // This reference stays good while other keys are added to the deployment below, because
    // nlohmann::json keeps its objects in a std::map.
    auto& hosts = deployment["hosts"];
    hosts["consumerLoginServer"] = network.loginServerHost;
    hosts["consumerLoginServerPort"] = network.loginServerPort;
    deployment["loginServerKeys"]["rsa512"] = network.loginServerKey;
    deployment["loginServerKeys"]["rsa1024"] = network.loginServerKey;
    if (!network.profileServer.empty()) hosts["profileServer"] = network.profileServer;
    // A company network's name without a dot is put under the first hosted cloud.
    if (!network.companyCloudDomain.empty()) {
        auto& clouds = deployment["customization"]["hostedCloudDomains"];
        // Makes sure that entry 0 exists. Further entries of a shipped list stay as they are.
        if (!clouds.is_array() || clouds.empty()) clouds = nlohmann::json::array({""});
        clouds[0] = network.companyCloudDomain;
    }
    // Without a content server the shipped values stay for everything below, even when
    // secureWebUrl is set.
    if (network.contentServer.empty()) return;
    hosts["contentServer"] = network.contentServer;
    // The plain-HTTP web side also answers the web lists, the abuse reports and the invitations.
    for (const char* host : {"channelSearchServer", "statisticsServer", "abuseReportServer", "reportsServer",
                             "serviceAlertServer", "invitationServer"})
        hosts[host] = network.contentServer;
    deployment["backupAddressPages"]["consumer"] = network.consumerPages;
    deployment["backupAddressPages"]["enterprise"] = network.enterprisePages;
    // The deployment holds just the file name; write() copies the certificate under that same
    // name, on the same condition of a content server.
    deployment["extraHttpsRootFile"] = kWebRootName;
    hosts["mainWebDomain"] = network.contentServer;
    // The sharing service goes over TLS, so it is the TLS web side's host; the plain
    // content host serves it only where the network runs no TLS web side.
    const std::string_view https = "https://";
    const std::string_view secure = network.secureWebUrl;
    const bool overTls = secure.substr(0, https.size()) == https;
    deployment["customization"]["sharingHost"] =
        overTls ? std::string(secure.substr(https.size())) : network.contentServer;
    deployment["customization"]["sharingScheme"] = overTls ? "https" : "http";
    if (!network.secureWebUrl.empty()) deployment["customization"]["webUrl"] = network.secureWebUrl;
}

bool ResourcesFolder::write(const std::filesystem::path& shipped, const std::filesystem::path& target,
                            const NetworkDeployment& network, std::string* error) {
    namespace fs = std::filesystem;
    const auto fail = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    // Read and changed before the target is touched, so an unreadable shipped deployment leaves
    // the target as it was.
    std::ifstream in(shipped / "deployment.json");
    nlohmann::json deployment = nlohmann::json::parse(in, nullptr, false);
    if (!deployment.is_object()) return fail("no JSON object in " + (shipped / "deployment.json").string());
    apply(network, deployment);

    std::error_code code;
    fs::create_directories(target, code);
    if (!code)
        fs::copy(shipped, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, code);
    if (code) return fail("cannot copy " + shipped.string() + " to " + target.string() + ": " + code.message());
    // The copy brought the shipped deployment along. It goes now, so that a failure in a later
    // step does not leave it standing for a finished folder.
    fs::remove(target / "deployment.json", code);
    // Both pinned roots are the network's: it has no enterprise root of its own.
    for (const char* pinned : {"tovik-root-ca.der", "kvs-root-ca.der"}) {
        fs::copy_file(network.rootCertificateFile, target / pinned, fs::copy_options::overwrite_existing, code);
        if (code) return fail("cannot write " + (target / pinned).string() + ": " + code.message());
    }
    if (!network.contentServer.empty()) {
        fs::copy_file(network.webRootFile, target / kWebRootName, fs::copy_options::overwrite_existing, code);
        if (code) return fail("cannot write " + (target / kWebRootName).string() + ": " + code.message());
    }
    const fs::path temporary = target / "deployment.json.part";
    {
        std::ofstream out(temporary);
        out << deployment.dump(2) << "\n";
        // Flushing brings a write error, such as a full disk, to light before the rename.
        if (!out.flush()) return fail("cannot write " + temporary.string());
    }
    // Both names are in one folder, so the rename swaps the file in as one step and a reader does
    // not meet a half-written deployment.
    fs::rename(temporary, target / "deployment.json", code);
    if (code) return fail("cannot write " + (target / "deployment.json").string() + ": " + code.message());
    return true;
}

std::filesystem::path ResourcesFolder::makeOwn(std::string* error) {
    std::error_code failed;
    const auto parent = kit::storage::dataFolder() / "testnet";
    std::filesystem::create_directories(parent, failed);
    std::string pattern = (parent / "resources-XXXXXX").string();
    // mkdtemp() writes the chosen letters over the six X in the pattern itself, which is why the
    // pattern is the path returned below.
    if (failed || !mkdtemp(pattern.data())) {
        if (error) *error = "cannot make a resources folder under " + parent.string();
        return {};
    }
    return pattern;
}

}  // namespace tovik::testnet
