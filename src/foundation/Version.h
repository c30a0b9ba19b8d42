#pragma once

#include <string>

namespace tovik {

// The running version and the process-wide edition flag (enterprise or not).
// Safe from any thread.
class Version {
public:
    // The version, read from the build once and then kept.
    static std::string getAppVersion();
    // The version read from the build on every call, replacing the kept one.
    static std::string getAppVersionRead();
    static bool isMesh();
    static void setMesh(bool mesh);
};

}  // namespace tovik
