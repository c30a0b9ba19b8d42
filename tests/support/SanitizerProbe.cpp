// Provokes one sanitizer report, named by the first argument, so that a test can
// read what a person would see: "use-after-free" (inside the kit's library),
// "overflow" (a signed overflow) or "race" (two threads writing one value).
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "kit/text/Utf16.h"

namespace {

int useAfterFree() {
    auto text = std::make_unique<std::string>(64, 'a');
    const char* bytes = text->data();
    const size_t size = text->size();
    text.reset();
    return static_cast<int>(tovik::kit::text::utf16Length({bytes, size}));
}

int overflow(int start) {
    int value = start;
    value += INT_MAX;
    return value;
}

int race() {
    int shared = 0;
    std::thread other([&] { shared = 1; });
    shared = 2;
    other.join();
    return shared;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (std::strcmp(argv[1], "use-after-free") == 0) return useAfterFree();
    // The count of arguments keeps the compiler from folding the sum away.
    if (std::strcmp(argv[1], "overflow") == 0) return overflow(argc - 1);
    if (std::strcmp(argv[1], "race") == 0) return race();
    return 2;
}
