#pragma once

#include <string>
#include <string_view>

namespace tovik {

// An RSA public key as one line of text: the PKCS#1 RSAPublicKey (DER) in base64,
// that is the body of its "RSA PUBLIC KEY" PEM form without the marker lines and
// without line breaks (188 characters for a 1024-bit key, 360 for 2048 bits).
class PublicKeyText {
public:
    static constexpr std::string_view kBeginLine = "-----BEGIN RSA PUBLIC KEY-----";
    static constexpr std::string_view kEndLine = "-----END RSA PUBLIC KEY-----";

    // The text between the begin marker line and the line break before the end
    // marker line, with every line break removed; empty when a marker is missing.
    static std::string fromPem(std::string_view pem);
    // The PEM form of a text: lines of 64 characters between the marker lines. A
    // text that already breaks its lines after every 64 characters (LF or CR LF)
    // gives the same PEM.
    static std::string toPem(std::string_view text);
};

}  // namespace tovik
