// The hub's contact and channel operations that the requests and the contact
// model call.
#include "contacts/Channel.h"
#include "contacts/ContactData.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/PersistentStorageImpl.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "foundation/Text.h"
#include "protocol/ProtocolParser.h"
#include "signin/CurrentSupernode.h"
#include "protocol/TovikProtocol.h"
#include "signin/AccountManager.h"

#include <algorithm>

namespace tovik {
namespace {
// An element without "type" reads as this, which is skipped like an empty name.
constexpr int kNoContactType = 5;
}  // namespace

void TovikClient::onChannelSubscribeStarted() {
    TLOG_DEBUG("[TC] onChannelSubscribeStarted");
    ++contactListChangeNotices_;
}

bool TovikClient::verifySupernodeSignature(ProtocolParser& parser) const {
    // Another sender's packet is simply not the supernode's: no error to log.
    const auto stage = CurrentSupernode::installed();
    // Without an installed supernode, or when the sender's name differs in more than case, the
    // answer is false before the signature is tested. A packet that merely bears the supernode's
    // name still has to pass the test below.
    if (!stage || !text::equalsIgnoreCase(parser.username(), stage->currentUsername())) return false;
    return parser.isSupernodeSignatureValid();
}

// Applies the stored contact data twice: to the cache of records, and to the matching contact if
// the list holds one. The flag changes only the wording of the log lines; both values read the
// same stored text.
void TovikClient::getContactData(bool fromStore) {
    if (AccountManager::getFullName().empty()) return;
    const std::string text = PersistentStorageImpl::getInstance()->getString(ContactData::contactDataFilename());
    if (text.empty()) return;
    const auto document = JsonHelper::JSONValue(text);
    // Text that does not parse and a document without the list both end as nullopt, so one test
    // below covers the two.
    const auto list = document ? JsonHelper::arrayForKey(*document, TovikProtocol::contactDataList()) : std::nullopt;
    if (!list) {
        TLOG_DEBUG("[TC] getContactData ({}): no contact data list", fromStore ? "stored list" : "server list");
        return;
    }
    // getContactList calls this method while it sets up a new list. It installs that list first,
    // so this nested call finds it held and does not build another.
    const auto contacts = getContactList();
    for (const auto& item : *list) {
        if (!item.is_object()) continue;
        const std::string name = JsonHelper::stringForKey(item, TovikProtocol::name()).value_or("");
        // A missing type and one that does not read as an integer both become 5, and the element
        // is skipped below.
        const int type = item.contains(TovikProtocol::type())
                             ? static_cast<int>(JsonHelper::integerForKey(item, TovikProtocol::type(), kNoContactType))
                             : kNoContactType;
        if (name.empty() || type == kNoContactType) continue;
        auto data = ContactData::initWithName(name, type);
        data->setImageMessageType(JsonHelper::stringForKey(item, TovikProtocol::imageType()).value_or(""));
        data->setImageSupport(static_cast<int>(JsonHelper::integerForKey(item, TovikProtocol::images(), 0)));
        data->setFeatureFlags(static_cast<int>(JsonHelper::integerForKey(item, TovikProtocol::featureFlags(), 0)));
        {
            // One record per contact: a newer reading replaces the one kept before.
            std::lock_guard lock(stateMutex_);
            // Erasing and adding under one lock keeps a concurrent getCachedContactData from
            // seeing the contact without its record.
            std::erase_if(cachedContactData_, [&](const auto& kept) { return kept->isEqual(*data); });
            cachedContactData_.push_back(data);
        }
        // Every type other than user is looked up as a channel. A name that the list does not hold
        // changes no contact, but its record stays in the cache.
        if (type == ContactTypeUser) {
            if (auto user = contacts->getUser(name)) {
                user->setImageSupport(data->imageSupport());
                user->setFeatureFlags(data->featureFlags());
                TLOG_DEBUG("[TC] getContactData ({}): user {}", fromStore ? "stored list" : "server list", name);
            }
        } else if (auto channel = contacts->getChannel(name)) {
            channel->setImageSupport(data->imageSupport());
            channel->setImageMessageType(data->imageMessageType().value_or(""));
            TLOG_DEBUG("[TC] getContactData ({}): channel {}", fromStore ? "stored list" : "server list", name);
        }
    }
}

// The vector is copied under the lock, so a caller can walk it without holding the lock. The
// records themselves are shared with the cache, not copied.
std::vector<std::shared_ptr<ContactData>> TovikClient::getCachedContactData() const {
    std::lock_guard lock(stateMutex_);
    return cachedContactData_;
}

}  // namespace tovik
