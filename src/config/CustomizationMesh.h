#pragma once

#include "config/Customization.h"

#include <optional>
#include <string>
#include <vector>

namespace tovik {

// The enterprise edition's customization for one network. Creating it obtains the
// network's servers configuration (the active account's stored copy, else a
// synchronous download of "<network>/download/servers.config"), keeps a
// downloaded copy with the account and applies it to Constants. The constructor
// blocks for up to Constants::httpRequestTimeout(): never create one on the main
// thread. Afterwards it may be read from any thread.
class CustomizationMesh : public Customization {
public:
    // An enterprise customization for no network yet: the edition's fields only;
    // no servers configuration is fetched or applied, so it is not ready.
    CustomizationMesh();
    // Builds the customization for the network at that address (initWithNetworkUrl).
    explicit CustomizationMesh(const std::string& networkUrl);

    bool isMesh() const override { return true; }
    // With a TLS realm: whether it is one of the service's own TLS names; without:
    // whether the network is hosted under one of the hosted-cloud domains.
    bool isTovikPublic() const override;
    // The main page with "%lang%" replaced by the locale's language code.
    std::string mainUrl() const override;
    std::string forgotPasswordUrl() const override;
    std::string supportUrl() const override;

    // The network's web address, or the alternate enterprise domain (under the
    // network's name when there is one) once the service published one.
    std::optional<std::string> currentDomain() const;
    // Applies the active account's stored copy; answers whether it yields a usable
    // login server and network.
    bool readDownloadedConfigs();
    // Applies a configuration text; answers whether a usable login server and a
    // network name are in force afterwards.
    bool readServersConfig(const std::optional<std::string>& text);
    // Obtains a configuration: the stored copy when usable, else a download.
    bool fetchConfigs();
    // Whether the text's host (for a URL) or the text (for a domain) lies in one of
    // the hosted-cloud domains, on a label boundary. Nothing counts as inside.
    bool isTovikCloud(const std::optional<std::string>& text) const;
    const std::vector<std::string>& arrayVemtrixDomains() const { return arrayVemtrixDomains_; }

    // "https://" for addresses in the default enterprise domain, else "http://",
    // then the address without its scheme and blanks, ending in "/".
    static std::optional<std::string> normalizeVemtrixUrl(const std::optional<std::string>& text);
    // The file of that name from the network's "download" folder; the empty text
    // unless the final answer is status 200 with a body that is not "NOT FOUND".
    static std::string downloadConfig(const std::string& fileName, const std::optional<std::string>& address);

private:
    std::vector<std::string> arrayVemtrixDomains_;
};

}  // namespace tovik
