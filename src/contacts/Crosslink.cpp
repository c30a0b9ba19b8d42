/*
 * Builds crosslinks from parts or from JSON, refreshes them, compares them and derives a number
 * from the logo URL. Creation from JSON checks the identifier and then runs the same refresh as a
 * later update, so both read the fields in one way. A refresh also resets the cached hash, which
 * is computed again when next asked for. Fields are locked one by one, so a reader during a
 * refresh can meet new and old values side by side.
 */
#include "contacts/Crosslink.h"

#include <utility>

#include "foundation/JsonHelper.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

// FNV-1a over the text's bytes; 0 is kept for "not computed".
uint32_t textHash(const std::string& text) {
    uint32_t hash = 2166136261u;
    // Bytes are taken as unsigned, so one of 128 or more does not sign-extend into the upper bits
    // of the hash.
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash ? hash : 1;
}

}  // namespace

Crosslink::Crosslink(std::string identifier) : identifier_(std::move(identifier)) {}

std::shared_ptr<Crosslink> Crosslink::create(std::string identifier,
                                             std::optional<std::string> company,
                                             std::optional<std::string> logoUrl) {
    auto link = std::make_shared<Crosslink>(std::move(identifier));
    link->company_.set(std::move(company));
    link->logoUrl_.set(std::move(logoUrl));
    return link;
}

std::shared_ptr<Crosslink> Crosslink::createfromJson(const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto identifier = JsonHelper::stringForKey(json, TovikProtocol::identifier());
    if (!identifier || identifier->empty()) return nullptr;
    auto link = std::make_shared<Crosslink>(std::move(*identifier));
    link->updateFromJson(json);
    return link;
}

void Crosslink::updateFromJson(const nlohmann::json& json) {
    if (!json.is_object()) return;
    // A refresh replaces rather than merges: a text the helper does not find in params clears its
    // field, and without params the else branch clears all four.
    if (auto params = JsonHelper::dictionaryForKey(json, TovikProtocol::params())) {
        network_.set(JsonHelper::stringForKey(*params, TovikProtocol::network()));
        logoUrl_.set(JsonHelper::stringForKey(*params, TovikProtocol::companyLogo()));
        company_.set(JsonHelper::stringForKey(*params, TovikProtocol::companyName()));
        settings_.set(JsonHelper::dictionaryForKey(*params, TovikProtocol::settings()).value_or(nlohmann::json()));
    } else {
        network_.set(std::nullopt);
        logoUrl_.set(std::nullopt);
        company_.set(std::nullopt);
        settings_.set(nlohmann::json());
    }
    hashValue_ = 0;
}

std::shared_ptr<Crosslink> Crosslink::copy() const {
    // The copy starts with a hash of 0 and computes its own when asked.
    return create(identifier_, getCompany(), getLogoUrl());
}

std::string Crosslink::getDisplayName() const {
    auto company = getCompany();
    return company && !company->empty() ? *company : identifier_;
}

double Crosslink::getTimestamp() {
    if (hashValue_ == 0) {
        auto logo = getLogoUrl();
        // Without a logo the value stays 0, so the next call simply looks again. A double holds
        // each 32-bit hash exactly.
        hashValue_ = logo && !logo->empty() ? textHash(*logo) : 0;
    }
    return double(hashValue_.load());
}

bool Crosslink::equals(const std::shared_ptr<Crosslink>& object1,
                       const std::shared_ptr<Crosslink>& object2) {
    // Two null links count as equal; past the next test both exist and can be dereferenced.
    if (object1 == object2) return true;
    if (!object1 || !object2) return false;
    return StringHelper::safeCompareIgnoreCase(object1->identifier_, object2->identifier_) &&
           StringHelper::safeCompareIgnoreCase(object1->getNetwork(), object2->getNetwork()) &&
           StringHelper::safeCompareIgnoreCase(object1->getLogoUrl(), object2->getLogoUrl()) &&
           StringHelper::safeCompare(object1->getCompany(), object2->getCompany());
}

Crosslink::CompareBlock Crosslink::getIdCompareBlock() {
    return [](const std::shared_ptr<Crosslink>& a, const std::shared_ptr<Crosslink>& b) {
        return text::compareIgnoreCase(a ? a->getId() : std::string(), b ? b->getId() : std::string());
    };
}

}  // namespace tovik
