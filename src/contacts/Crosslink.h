#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "foundation/ContainerElement.h"

#include "foundation/LockedField.h"

namespace tovik {

// A link between one of the user's channels and another organization's network:
// its identifier, the network, the company's name and logo, and the link's
// settings. Each field is read and written whole from any thread.
class Crosslink {
public:
    using CompareBlock = Comparator<std::shared_ptr<Crosslink>>;

    explicit Crosslink(std::string identifier);

    static std::shared_ptr<Crosslink> create(std::string identifier,
                                             std::optional<std::string> company,
                                             std::optional<std::string> logoUrl);
    // nullptr unless the object holds a non-empty text under "id".
    static std::shared_ptr<Crosslink> createfromJson(const nlohmann::json& json);
    // Refreshes every field but the identifier from "params".
    void updateFromJson(const nlohmann::json& json);
    // Identifier, company and logo; the network and settings are not carried over.
    std::shared_ptr<Crosslink> copy() const;

    const std::string& getId() const { return identifier_; }
    std::optional<std::string> getNetwork() const { return network_.get(); }
    std::optional<std::string> getLogoUrl() const { return logoUrl_.get(); }
    std::optional<std::string> getCompany() const { return company_.get(); }
    // The settings as received; null when there are none.
    nlohmann::json getSettings() const { return settings_.get(); }
    // The company when it is not empty, else the identifier.
    std::string getDisplayName() const;
    // A value that changes with the logo URL (0 for none).
    double getTimestamp();

    // Identifiers, networks and logo URLs equal ignoring case, companies equal with
    // case kept, a missing text counting as empty.
    static bool equals(const std::shared_ptr<Crosslink>& object1,
                       const std::shared_ptr<Crosslink>& object2);
    // Identifiers ignoring case; a missing crosslink counts as the empty identifier.
    // A list sorted by it is searched for an identifier with create(identifier, ...).
    static CompareBlock getIdCompareBlock();

private:
    const std::string identifier_;
    LockedField<std::optional<std::string>> network_;
    LockedField<std::optional<std::string>> logoUrl_;
    LockedField<std::optional<std::string>> company_;
    LockedField<nlohmann::json> settings_;
    std::atomic<uint32_t> hashValue_{0};  // hash of the logo URL; 0 until computed
};

}  // namespace tovik
