#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/ContainerElement.h"
#include <utility>

#include "foundation/LockedField.h"

namespace tovik {

// What the program keeps about a contact from one sign-in to the next apart from
// the contact list: its picture support and feature flags. Each field is read and
// written whole from any thread.
class ContactData {
public:
    using CompareBlock = Comparator<std::shared_ptr<ContactData>>;

    ContactData(std::string name, int type) : name_(std::move(name)), type_(type) {}
    static std::shared_ptr<ContactData> initWithName(std::string name, int type) {
        return std::make_shared<ContactData>(std::move(name), type);
    }

    std::string name() const { return name_.get(); }
    void setName(std::string name) { name_.set(std::move(name)); }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    int imageSupport() const { return imageSupport_; }
    void setImageSupport(int imageSupport) { imageSupport_ = imageSupport; }
    // A channel's picture policy ("admin", "open" or "premod").
    std::optional<std::string> imageMessageType() const { return imageMessageType_.get(); }
    void setImageMessageType(std::optional<std::string> type) {
        imageMessageType_.set(std::move(type));
    }
    int featureFlags() const { return featureFlags_; }
    void setFeatureFlags(int flags) { featureFlags_ = flags; }

    // Storage key of the active account's contact data store: the account file stem
    // (MD5 hex of the account's full name) and ".contactData".
    static std::string contactDataFilename();

    // Names ignoring case, then the smaller type first; a missing record sorts after.
    static CompareBlock getCompareBlock();
    // The same name ignoring case and the same type.
    bool isEqual(const ContactData& other) const;
    bool operator==(const ContactData& other) const { return isEqual(other); }
    std::size_t hash() const;

private:
    LockedField<std::string> name_;
    std::atomic<int> type_;
    std::atomic<int> imageSupport_{0};
    LockedField<std::optional<std::string>> imageMessageType_;
    std::atomic<int> featureFlags_{0};
};

}  // namespace tovik
