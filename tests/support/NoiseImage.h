#pragma once

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/ImageContext.h"

#include <memory>
#include <random>

namespace tovik::test {

// Random 2-point blocks at scale 1: the worst case for JPEG, so even the lowest
// quality stays long.
inline std::shared_ptr<const kit::Image> noise(int side) {
    kit::ImageContext context({double(side), double(side)}, true, 1);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < side; y += 2)
        for (int x = 0; x < side; x += 2)
            context.fillRect(kit::Rect(x, y, 2, 2), kit::Color::rgb255(byte(random), byte(random), byte(random)));
    return context.image();
}

}  // namespace tovik::test
