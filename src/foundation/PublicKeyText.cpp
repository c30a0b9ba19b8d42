#include "foundation/PublicKeyText.h"

#include <algorithm>

namespace tovik {

std::string PublicKeyText::fromPem(std::string_view pem) {
    size_t begin = pem.find(kBeginLine);
    if (begin == std::string_view::npos) return std::string();
    begin = pem.find('\n', begin);
    size_t end = pem.find(kEndLine, begin == std::string_view::npos ? 0 : begin);
    if (begin == std::string_view::npos || end == std::string_view::npos) return std::string();
    std::string body(pem.substr(begin + 1, end - begin - 1));
    body.erase(std::remove_if(body.begin(), body.end(), [](char c) { return c == '\n' || c == '\r'; }), body.end());
    return body;
}

std::string PublicKeyText::toPem(std::string_view text) {
    std::string pem(kBeginLine);
    pem += '\n';
    size_t position = 0;
    while (position < text.size()) {
        size_t part = std::min<size_t>(64, text.size() - position);
        pem.append(text.substr(position, part));
        position += part;
        if (part == 64 && position < text.size()) pem += '\n';
        while (position < text.size() && (text[position] == '\r' || text[position] == '\n')) ++position;
    }
    pem += '\n';
    pem += kEndLine;
    pem += '\n';
    return pem;
}

}  // namespace tovik
