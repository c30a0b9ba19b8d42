#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "kit/graphics/Image.h"
#include "kit/graphics/Screen.h"

namespace tovik::test {

// Pictures of one colour on a screen of scale 1, for the picture helpers' tests.
const kit::Pixel kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};

inline std::shared_ptr<const kit::Image> solid(const kit::Color& color, kit::Size size = {40, 40}) {
    return kit::Image::filled(size, color, 1);
}

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Screen::setScale(1); }
    void TearDown() override { kit::Screen::reset(); }
};

}  // namespace tovik::test
