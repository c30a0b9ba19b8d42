#include "contacts/ContactData.h"

#include "contacts/ContactModelHost.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"

namespace tovik {

std::string ContactData::contactDataFilename() {
    return StringHelper::md5hex(ContactModelHost::current()->accountFullName()) + ".contactData";
}

ContactData::CompareBlock ContactData::getCompareBlock() {
    return [](const std::shared_ptr<ContactData>& a, const std::shared_ptr<ContactData>& b) {
        if (!a || !b) return a ? -1 : (b ? 1 : 0);
        int order = text::compareIgnoreCase(a->name(), b->name());
        if (order) return order;
        int typeA = a->type();
        int typeB = b->type();
        return typeA < typeB ? -1 : (typeA > typeB ? 1 : 0);
    };
}

bool ContactData::isEqual(const ContactData& other) const {
    return text::equalsIgnoreCase(name(), other.name()) && type() == other.type();
}

std::size_t ContactData::hash() const {
    return std::hash<std::string>()(Utils::toUpperCase(name())) + std::size_t(type());
}

}  // namespace tovik
