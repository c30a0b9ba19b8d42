#include "kit/net/TypeOfService.h"

#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>

namespace tovik::kit::net {

void setTypeOfService(int descriptor, int value, const char* kind) {
    if (setsockopt(descriptor, IPPROTO_IP, IP_TOS, &value, sizeof value) != 0) {
        std::fprintf(stderr, "%s socket error at socket IP_TOS option: %d\n", kind, errno);
        return;
    }
    int readBack = 0;
    socklen_t length = sizeof readBack;
    if (getsockopt(descriptor, IPPROTO_IP, IP_TOS, &readBack, &length) != 0)
        std::fprintf(stderr, "%s socket error to get IP_TOS option\n", kind);
    else
        std::fprintf(stderr, "%s socket changing IP_TOS opt = %d\n", kind, readBack);
}

}  // namespace tovik::kit::net
