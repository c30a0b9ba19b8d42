/*
 * Keeps the desktop camera's current frame and passes each new one to the observers, directly
 * inside show(). The frame, the observers and the id counter share one static object, made on
 * first use with a drawn test picture as its frame.
 */
#include "kit/camera/CameraFrames.h"

#include <iterator>
#include <map>
#include <vector>

#include "kit/graphics/Font.h"
#include "kit/graphics/ImageContext.h"
#include "kit/log/Log.h"

namespace tovik::kit {

namespace {

// What the desktop's camera sees before a picture is dropped on the window: colour
// bars with a caption, so that a shot taken then is a picture a person recognises.
std::shared_ptr<const Image> testPicture() {
    constexpr double width = 640, height = 480;
    const Color bars[] = {Color::white(0.75),         Color::rgb(0.75, 0.75, 0), Color::rgb(0, 0.75, 0.75),
                          Color::rgb(0, 0.75, 0),     Color::rgb(0.75, 0, 0.75), Color::rgb(0.75, 0, 0),
                          Color::rgb(0, 0, 0.75)};
    ImageContext context({width, height}, true, 1);
    // Seven bars across 640 give about 91.4 each. Each is drawn 1 wider than its step, so
    // fractional edges leave no gap; the next bar covers the excess.
    const double bar = width / std::size(bars);
    for (size_t i = 0; i < std::size(bars); ++i) context.fillRect({bar * double(i), 0, bar + 1, height}, bars[i]);
    // The caption strip covers the lowest quarter, from 360 to 480, over the bars.
    context.fillRect({0, height * 0.75, width, height * 0.25}, Color::white(0.1));
    context.drawTextLine("Tovik test camera", {0, height * 0.75, width, height * 0.25}, Font::systemFont(40),
                         Color::whiteColor(), ImageContext::TextAlign::Center);
    return context.takeImage();
}

struct Frames {
    std::shared_ptr<const Image> current = testPicture();
    std::map<int, CameraFrames::Observer> observers;
    int nextId = 1;
};

Frames& frames() {
    static Frames f;
    return f;
}

}  // namespace

void CameraFrames::show(std::shared_ptr<const Image> frame) {
    // A null frame changes nothing; clear() is the way to have none.
    if (frame == nullptr) return;
    // Stored before the observers run, so current() already gives them this frame.
    frames().current = frame;
    // A copy: an observer may stop observing while it is told.
    std::vector<Observer> observers;
    // Ids ascend, so observers are told in the order they were added. One removed during the round
    // is still called in it.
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

// Leaves no frame rather than the test picture, and the observers are not told.
void CameraFrames::clear() { frames().current.reset(); }

int CameraFrames::addObserver(Observer observer) {
    // Ids start at 1 and are not reused after a removal, so a stale id cannot remove a later
    // observer.
    int id = frames().nextId++;
    frames().observers[id] = std::move(observer);
    return id;
}

void CameraFrames::removeObserver(int id) { frames().observers.erase(id); }

}  // namespace tovik::kit
