#pragma once

#include <string>

namespace tovik::kit {

// Names the calling thread for the operating system. Linux keeps at most 15
// bytes, so a longer name is shortened (never inside a UTF-8 character).
void setCurrentThreadName(const std::string& name);

// The name the calling thread was last given with setCurrentThreadName, in full.
const std::string& currentThreadName();

}  // namespace tovik::kit
