/*
 * Compares and describes the push-to-talk target, taking each separately locked field through its
 * getter.
 */
#include "contacts/SelectedContact.h"

#include "foundation/StringHelper.h"
#include "foundation/Text.h"

namespace tovik {

bool SelectedContact::hasSubchannel() const { return subchannel() || channelUser(); }

bool SelectedContact::isSame(const std::shared_ptr<Contact>& contact, const std::optional<std::string>& subchannel,
                             const std::optional<std::string>& channelUser, int roles) const {
    if (contact != this->contact()) return false;
    if (!text::equalsIgnoreCase(StringHelper::emptyIfNull(subchannel), StringHelper::emptyIfNull(this->subchannel())))
        return false;
    // The local keeps the user alive while its name is read, even if another thread replaces the
    // selection. No user and a user with an empty name compare alike.
    auto held = this->channelUser();
    std::string heldName = held ? held->name() : std::string();
    return text::equalsIgnoreCase(StringHelper::emptyIfNull(channelUser), heldName) && roles == this->roles();
}

std::string SelectedContact::description() const {
    auto current = contact();
    std::string text = current ? current->toString() : std::string();
    // A contact shown as "Ops" with sub-channel "east" and user "ann" reads "Ops [east] -> ann".
    if (auto sub = subchannel()) text += " [" + *sub + "]";
    if (auto user = channelUser(); user && !user->name().empty()) text += " -> " + user->name();
    return text;
}

}  // namespace tovik
