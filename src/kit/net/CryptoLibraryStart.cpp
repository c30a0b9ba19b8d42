// Not including CryptoLibraryStart.h: its pre-initialisation entry belongs in the
// programs, not in this shared library.
#include <openssl/crypto.h>

namespace tovik::kit::net {

void startCryptoLibraryWithoutExitHandler();

void startCryptoLibraryWithoutExitHandler() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

}  // namespace tovik::kit::net
