/*
 * Turns host names into numeric address texts on a global dispatch queue, through the system's
 * resolver or one a test has set. lookUp() chooses the resolver on the calling thread; the queued
 * block runs it and passes its result to done.
 */
#include "kit/net/NameLookup.h"

#include "kit/dispatch/DispatchQueue.h"

#include <netdb.h>
#include <sys/socket.h>

#include <memory>
#include <mutex>

namespace tovik::kit::net {
namespace {

std::mutex resolverMutex;
// Callers hold resolverMutex while they use the reference. An empty function means that no test
// resolver is set.
NameLookup::Resolver& testResolver() {
    static auto* resolver = new NameLookup::Resolver();  // lives for the process
    return *resolver;
}

NameLookup::Resolver currentResolver() {
    std::lock_guard lock(resolverMutex);
    return testResolver() ? testResolver() : NameLookup::Resolver(&NameLookup::resolveWithSystem);
}

}  // namespace

NameLookup::Result NameLookup::resolveWithSystem(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (code != 0) {
        // EAI_SYSTEM only says that the reason is in errno; other codes are getaddrinfo's own
        // numbers.
        const int number = code == EAI_SYSTEM ? errno : code;
        return SocketError{SocketError::Kind::System, number, host + ": " + gai_strerror(code)};
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> held(found, &freeaddrinfo);
    std::vector<std::string> addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[NI_MAXHOST];
        // NI_NUMERICHOST formats the address without a reverse lookup. An entry that cannot be
        // formatted is left out, and if none remains the result is an error with code 0.
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0)
            addresses.emplace_back(text);
    }
    if (addresses.empty()) return SocketError{SocketError::Kind::System, 0, "no address for " + host};
    return addresses;
}

void NameLookup::lookUp(const std::string& host, std::function<void(Result)> done) {
    // The resolver is copied into the block here, so a later setResolverForTesting() does not
    // affect a lookup already queued.
    DispatchQueue::global(DispatchQueue::Priority::Default)->async(
        [host, done = std::move(done), resolve = currentResolver()] { done(resolve(host)); });
}

void NameLookup::setResolverForTesting(Resolver resolver) {
    std::lock_guard lock(resolverMutex);
    testResolver() = std::move(resolver);
}

}  // namespace tovik::kit::net
