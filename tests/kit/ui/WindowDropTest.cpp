/*
 * Feeds file drop events to the window's input handler and checks the camera's current frame. A
 * picture becomes the frame; a text file is taken as handled but leaves the earlier frame in
 * place.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "kit/camera/CameraFrames.h"
#include "kit/graphics/Image.h"
#include "kit/storage/DataFolders.h"
#include "kit/ui/window/WindowInput.h"

namespace tovik::kit::ui {
namespace {

// What SDL hands over when a file is dropped on the window (the file name is the
// program's to free).
SDL_Event dropOf(const std::string& path) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    // Copied with SDL's own allocator, because whoever handles the event releases the name with
    // SDL_free.
    event.drop.file = SDL_strdup(path.c_str());
    return event;
}

TEST(WindowDropTest, ADroppedPictureIsTheCamerasNextFrame) {
    CameraFrames::clear();
    std::string picture = (storage::dataFolder() / "frame.png").string();
    std::string text = (storage::dataFolder() / "notes.txt").string();
    ASSERT_TRUE(Image::filled({6, 4}, Color::greenColor(), 1)->writeAtomically(picture));
    FILE* notes = std::fopen(text.c_str(), "w");
    ASSERT_NE(notes, nullptr);
    std::fputs("not a picture", notes);
    std::fclose(notes);

    WindowInput input(1);
    EXPECT_TRUE(input.handle(dropOf(picture)));
    auto frame = CameraFrames::current();
    ASSERT_NE(frame, nullptr);
    // Six points wide at a scale of 1 gives six pixels.
    EXPECT_EQ(frame->pixelWidth(), 6);
    EXPECT_TRUE(input.handle(dropOf(text)));
    // Compares pointers, so even an equal picture loaded anew would fail.
    EXPECT_EQ(CameraFrames::current(), frame);
}

}  // namespace
}  // namespace tovik::kit::ui
