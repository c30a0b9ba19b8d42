#include "requests/CachedCommand.h"

#include "contacts/Contact.h"
#include "foundation/Text.h"

namespace tovik {

CachedCommand::CachedCommand(std::shared_ptr<Contact> contact, std::shared_ptr<TovikConnection> connection,
                             std::shared_ptr<ProtocolParser> parser, nlohmann::json json)
    : contact_(std::move(contact)),
      connection_(std::move(connection)),
      parser_(std::move(parser)),
      json_(std::move(json)) {}

CachedCommand::Compare CachedCommand::compareBlock() {
    return [](const CachedCommand& a, const CachedCommand& b) {
        int byName = text::compareIgnoreCase(a.contact_->name().value_or(""), b.contact_->name().value_or(""));
        if (byName != 0) return byName < 0;
        return a.contact_->cType() < b.contact_->cType();
    };
}

}  // namespace tovik
