#include "foundation/Version.h"

#include "foundation/LockedField.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tovik {
namespace {

// The version of the build: the project version that CMake hands down.
std::string shortVersionString() {
#ifdef TOVIK_VERSION
    std::string version = TOVIK_VERSION;
    if (!version.empty()) return version;
#endif
    return "1.71";
}

// The kept version text is replaced whole while other threads read it: a reader
// gets the old text or the new, never a torn one.
struct VersionState {
    LockedField<std::shared_ptr<const std::string>> text{std::make_shared<const std::string>("1.0")};
    std::atomic<bool> read{false};
    std::mutex meshMutex;
    bool mesh = false;
};

// Never destroyed: the hub's threads, which the process does not join, read it while
// the process ends.
VersionState& state() {
    static VersionState* const versionState = new VersionState;
    return *versionState;
}

}  // namespace

std::string Version::getAppVersion() {
    VersionState& s = state();
    if (!s.read.load()) {
        s.text.set(std::make_shared<const std::string>(shortVersionString()));
        s.read.store(true);
    }
    return *s.text.get();
}

std::string Version::getAppVersionRead() {
    auto version = std::make_shared<const std::string>(shortVersionString());
    state().text.set(version);
    return *version;
}

bool Version::isMesh() {
    VersionState& s = state();
    std::lock_guard lock(s.meshMutex);
    return s.mesh;
}

void Version::setMesh(bool mesh) {
    VersionState& s = state();
    std::lock_guard lock(s.meshMutex);
    s.mesh = mesh;
}

}  // namespace tovik
