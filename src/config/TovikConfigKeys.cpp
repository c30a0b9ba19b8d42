#include "config/TovikConfigKeys.h"

namespace tovik {

// Never destroyed: worker threads still finishing at exit read the keys.
#define TOVIK_DEFINE_CONFIG_KEY(name, text)                            \
    const std::string& TovikConfigKeys::name() {                       \
        static const std::string* const value = new std::string{text}; \
        return *value;                                                 \
    }
TOVIK_CONFIG_KEY_NAMES(TOVIK_DEFINE_CONFIG_KEY)
#undef TOVIK_DEFINE_CONFIG_KEY

}  // namespace tovik
