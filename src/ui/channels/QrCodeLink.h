#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// The text of a scanned QR code read as a link to a user's or a channel's page: the
// name is all of the query after "name=" (further "&" parameters kept), its escapes
// decoded, 1 to kMaxNameLength characters; the service's two base links tell the
// kind. Any thread.
class QrCodeLink {
public:
    static constexpr int64_t kMaxNameLength = 254;

    // Nothing when the query does not begin with "name=", or the name is empty, too
    // long or badly escaped.
    static std::optional<std::string> getName(std::string_view text);
    // 1 for a channel link, 0 for a user link, else the kind of the last one.
    static int contactTypeOf(std::string_view text, int lastType);
};

}  // namespace tovik
