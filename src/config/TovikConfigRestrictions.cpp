// Restrictions that a parent or an administrator locks behind a passcode, and
// the passcode itself.
#include "config/TovikConfig.h"

#include "foundation/StringHelper.h"

#include <string_view>

namespace tovik {
namespace {

// The salt of the stored passcode hashes, a build setting (TOVIK_PASSCODE_SALT).
// Stored hashes verify only with the salt they were made with: never change it.
constexpr std::string_view kPasscodeSalt = TOVIK_PASSCODE_SALT;

constexpr bool isPrintableAscii(std::string_view text) {
    for (char c : text) {
        if (c < 0x20 || c > 0x7e) return false;
    }
    return true;
}
static_assert(kPasscodeSalt.size() == 10 && isPrintableAscii(kPasscodeSalt),
              "the passcode salt is 10 printable ASCII characters");

// Earlier versions stored the passcode itself, always 4 characters long.
constexpr size_t kPlainPasscodeLength = 4;

std::string passcodeHash(const std::string& passcode) {
    return StringHelper::md5hex(passcode + std::string(kPasscodeSalt));
}

}  // namespace

bool TovikConfig::lockRestrictions() const { return storedBool(cSlockRestrictions(), false); }
void TovikConfig::setLockRestrictions(bool value) { store(cSlockRestrictions(), value); }

std::optional<std::string> TovikConfig::getPassCode() const { return storedText(cSpasscode()); }

void TovikConfig::saveRestrictionPasscode(const std::string& passcode) {
    std::string hash = passcodeHash(passcode);
    store(cSpasscode(), std::move(hash));
}

void TovikConfig::clearRestrictionPasscode() { store(cSpasscode(), std::string()); }

bool TovikConfig::isRestrictionPasscodeEqual(const std::string& passcode) {
    const std::string hash = passcodeHash(passcode);
    std::lock_guard lock(configSync);
    auto stored = getPassCode();
    if (!stored) return false;
    if (stored->size() != kPlainPasscodeLength) return *stored == hash;
    if (*stored != passcode) return false;
    // A matched passcode in the clear is replaced by its hash at once.
    store(cSpasscode(), hash);
    saveConfig();
    return true;
}

bool TovikConfig::allowIncomingContacts() const { return storedBool(cSallowIncomingContacts(), true); }
void TovikConfig::setAllowIncomingContacts(bool value) { store(cSallowIncomingContacts(), value); }

bool TovikConfig::allowIncomingChannels() const { return storedBool(cSallowIncomingChannels(), true); }
void TovikConfig::setAllowIncomingChannels(bool value) { store(cSallowIncomingChannels(), value); }

bool TovikConfig::allowAddDeleteContacts() const { return storedBool(cSallowAddDeleteContacts(), true); }
void TovikConfig::setAllowAddDeleteContacts(bool value) { store(cSallowAddDeleteContacts(), value); }

bool TovikConfig::allowAddDeleteChannels() const { return storedBool(cSallowAddDeleteChannels(), true); }
void TovikConfig::setAllowAddDeleteChannels(bool value) { store(cSallowAddDeleteChannels(), value); }

bool TovikConfig::allowAccountManagement() const { return storedBool(cSallowAccounts(), true); }
void TovikConfig::setAllowAccounts(bool value) { store(cSallowAccounts(), value); }

bool TovikConfig::allowImageMessage() const { return serverFirstBool(cSallowImageMessage(), true); }

bool TovikConfig::allowImageMessageServerDefined() const {
    auto settings = getServerSettings();
    return settings && settings->contains(cSallowImageMessage());
}

void TovikConfig::setAllowImageMessage(bool value) { store(cSallowImageMessage(), value); }

bool TovikConfig::disableSharing() const { return storedBool(cSdisableSharing(), false); }
bool TovikConfig::disablePrivateSharing() const { return storedBool(cSdisablePrivateSharing(), false); }

}  // namespace tovik
