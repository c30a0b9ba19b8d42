// Feeds arbitrary bytes as a channel picture's thumbnail URL (a profile server's
// answer) to the share link's folder reading: the folder it answers never holds a
// slash and is a part of the URL.
#include "FuzzSupport.h"

#include "ui/profile/ShareChannelLink.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string folder = tovik::ShareChannelLink::thumbnailFolder(url);
    if (folder.find('/') != std::string::npos || url.find(folder) == std::string::npos) std::abort();
    tovik::ShareChannelLink::microblogText(url);
    return 0;
}
