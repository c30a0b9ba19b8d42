#pragma once

namespace tovik {

// Makes the crypto library safe for use from several threads. OpenSSL 3 locks its
// own state and tells threads apart by itself, and it releases its tables at
// exit, so there is nothing left to register: install() is a no-op, kept as the
// one place where a library that needs lock callbacks would get them.
class CryptoLibraryThreadLocks {
public:
    static void install() {}
};

}  // namespace tovik
