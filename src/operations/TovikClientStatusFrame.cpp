// Which incoming commands count as the current supernode's.
#include "hub/TovikClient.h"

#include "foundation/Text.h"
#include "protocol/ProtocolParser.h"
#include "signin/CurrentSupernode.h"
#include "transport/Server.h"

namespace tovik {

bool TovikClient::verifySupernodeSignature(ProtocolParser& parser) const {
    // Another sender's packet is simply not the supernode's: no error to log.
    const auto stage = CurrentSupernode::installed();
    if (!stage || !text::equalsIgnoreCase(parser.username(), stage->currentUsername())) return false;
    // The TLS pipe itself vouches for what comes through it.
    if (Server::get()->isTLS() && parser.viaTcpPipe()) return true;
    return parser.isSupernodeSignatureValid();
}

}  // namespace tovik
