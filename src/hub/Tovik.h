#pragma once

#include "hub/TovikClient.h"

#include <memory>

namespace tovik {

// The accessor class: class operations that reach the process-wide objects.
class Tovik {
public:
    // The single client hub, made on the first call (once, also when first called
    // from several threads at the same time); never nullptr. Any thread.
    static const std::shared_ptr<TovikClient>& getClient();

    Tovik() = delete;
};

}  // namespace tovik
