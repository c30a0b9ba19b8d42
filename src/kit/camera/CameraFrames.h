#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/graphics/Image.h"

namespace tovik::kit {

// What the cameras see: one picture at a time, handed to every running capture
// session the moment it comes. Pictures come from tests, from image files and from
// the desktop window (a PNG dropped on it). Before the first the cameras see a test
// picture the kit draws (colour bars). Main thread only.
class CameraFrames {
public:
    using Observer = std::function<void(const std::shared_ptr<const Image>&)>;

    static void show(std::shared_ptr<const Image> frame);
    // show() of a picture file; false, showing nothing new, when it is none.
    static bool showFile(const std::string& path);
    static std::shared_ptr<const Image> current();
    // For tests: no picture at all, so that a still taken now has none.
    static void clear();

    // Told of every new picture; answers the id to remove it with.
    static int addObserver(Observer observer);
    static void removeObserver(int id);
};

}  // namespace tovik::kit
