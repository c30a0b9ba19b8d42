#include "kit/camera/CameraFrames.h"

#include <map>
#include <vector>

#include "kit/log/Log.h"

namespace tovik::kit {

namespace {

struct Frames {
    std::shared_ptr<const Image> current;
    std::map<int, CameraFrames::Observer> observers;
    int nextId = 1;
};

Frames& frames() {
    static Frames f;
    return f;
}

}  // namespace

void CameraFrames::show(std::shared_ptr<const Image> frame) {
    if (frame == nullptr) return;
    frames().current = frame;
    // A copy: an observer may stop observing while it is told.
    std::vector<Observer> observers;
    for (const auto& [id, observer] : frames().observers) observers.push_back(observer);
    for (const Observer& observer : observers) observer(frame);
}

bool CameraFrames::showFile(const std::string& path) {
    auto image = Image::fromFile(path);
    if (image == nullptr) {
        TLOG_WARN("[Camera] Not a picture, the camera keeps its frame: {}", path);
        return false;
    }
    show(image);
    return true;
}

std::shared_ptr<const Image> CameraFrames::current() { return frames().current; }

void CameraFrames::clear() { frames().current.reset(); }

int CameraFrames::addObserver(Observer observer) {
    int id = frames().nextId++;
    frames().observers[id] = std::move(observer);
    return id;
}

void CameraFrames::removeObserver(int id) { frames().observers.erase(id); }

}  // namespace tovik::kit
