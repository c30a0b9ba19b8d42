#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace tovik {

// What the rest of the client asks of the edition it serves: the application's
// name, the TLS realm of the edition's servers, the support and main page
// addresses. One at a time is in force, held by the hub (TovikClient::
// getCustomization). The base class carries the service's deployment values;
// CustomizatonStock (consumer) and CustomizationMesh (enterprise) specialize it.
//
// Texts that change after creation are read and written under the object's lock,
// so a customization may be read from any thread.
class Customization {
public:
    Customization();
    virtual ~Customization() = default;

    // Fixed texts.
    static const std::string& keyWeb();
    static const std::string& keyRealm();
    static const std::string& keyHttps();
    static const std::string& keyHttp();
    static const std::string& download();
    static const std::string& notFound();
    static const std::string& serversConfigName();
    // The name of an edition's own configuration file; the client reads none.
    static const std::string& oemConfigName();
    // The hosted-cloud domains: the enterprise edition's own, the service's former
    // name's, and another hosted brand's (deployment values).
    static const std::string& vemtrixDomain();
    static const std::string& quillmarkDomain();
    static const std::string& moraventDomain();

    // Constants::webUrl() + "/report/".
    virtual std::string problemReportUrl() const;
    virtual std::string forgotPasswordUrl() const;
    virtual std::string supportUrl() const;
    virtual std::string supportVemtrixUrl() const;
    virtual std::string mainUrl() const;
    virtual bool isMesh() const { return false; }
    virtual bool isTovikPublic() const { return false; }

    const std::string& appName() const { return appName_; }
    const std::string& appCopyright() const { return appCopyright_; }
    const std::string& supportEmail() const { return supportEmail_; }
    const std::string& supportSite() const { return supportSite_; }
    const std::string& supportSiteVemtrix() const { return supportSiteVemtrix_; }
    const std::string& shareMessageMetadata() const { return shareMessageMetadata_; }
    const std::string& shareMessageUpload() const { return shareMessageUpload_; }

    std::optional<std::string> networkUrl() const;
    std::optional<std::string> network() const;
    std::optional<std::string> tlsRealm() const;
    bool custom() const { return custom_; }
    bool ready() const { return ready_; }
    bool valid() const { return valid_; }

    Customization(const Customization&) = delete;
    Customization& operator=(const Customization&) = delete;

protected:
    void setNetworkUrl(std::optional<std::string> value);
    void setNetwork(std::optional<std::string> value);
    void setTlsRealm(std::optional<std::string> value);
    void setCustom(bool value) { custom_ = value; }
    void setReady(bool value) { ready_ = value; }
    void setValid(bool value) { valid_ = value; }

private:
    const std::string appName_;
    const std::string appCopyright_;
    const std::string mainUrl_;
    const std::string supportEmail_;
    const std::string supportSite_;
    const std::string supportSiteVemtrix_;
    const std::string shareMessageMetadata_;
    const std::string shareMessageUpload_;

    mutable std::mutex mutex_;
    std::optional<std::string> networkUrl_;
    std::optional<std::string> network_;
    std::optional<std::string> tlsRealm_;
    std::atomic<bool> custom_{false};
    std::atomic<bool> ready_{false};
    std::atomic<bool> valid_{false};
};

// The consumer edition: fixed values, the service's own TLS name as realm.
class CustomizatonStock : public Customization {
public:
    CustomizatonStock();
    bool isMesh() const override { return false; }
    bool isTovikPublic() const override { return true; }
};

}  // namespace tovik
