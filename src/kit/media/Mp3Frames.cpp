/*
 * Walks an MP3 file frame by frame, adding up frame durations to know where each one begins, and
 * copies those whose start falls in the requested range.
 */
#include "kit/media/Mp3Frames.h"

#include <mpg123.h>

#include <memory>
#include <mutex>

namespace tovik::kit {

namespace {
// Lets the unique_ptr close and free the handle on each return path of read().
struct Mpg123Closer {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
}  // namespace

Mp3Frames Mp3Frames::read(const std::filesystem::path& file, MediaTime start, MediaTime duration) {
    static std::once_flag initialised;
    // mpg123 is initialised once per process, even when several threads arrive here together.
    std::call_once(initialised, [] { mpg123_init(); });
    Mp3Frames found;
    int status = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Closer> handle(mpg123_new(nullptr, &status));
    if (handle == nullptr) return found;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(handle.get(), file.c_str()) != MPG123_OK) return found;
    const double from = start.seconds();
    // -1 stands for no end, which is what a duration of zero or less asks for.
    const double to = duration.value > 0 ? from + duration.seconds() : -1;
    double at = 0;
    for (;;) {
        status = mpg123_framebyframe_next(handle.get());
        // NEW_FORMAT is not an error: mpg123 reports it with the first frame and when the format
        // changes, and that frame must be kept.
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT) break;
        unsigned long header = 0;
        unsigned char* body = nullptr;
        size_t bodyBytes = 0;
        if (mpg123_framedata(handle.get(), &header, &body, &bodyBytes) != MPG123_OK) break;
        const double frameSeconds = mpg123_tpf(handle.get());
        if (to >= 0 && at >= to) break;
        // Whole frames only, chosen by their start: at 1152 samples and 44100 Hz a frame lasts
        // about 0.0261 s, so a range from 1 s begins with frame 39, counted from 0, at about 1.019
        // s.
        if (at >= from) {
            for (int shift = 24; shift >= 0; shift -= 8) found.bytes.push_back(uint8_t(header >> shift));
            // The body belongs to the handle and is replaced as reading goes on, hence the copy.
            // mpg123 hands the 4 header bytes over as a number, so they are written back
            // big-endian first.
            found.bytes.insert(found.bytes.end(), body, body + bodyBytes);
            ++found.frames;
        }
        // Without a positive duration the position would stand still and the end of the range
        // would never be reached.
        if (frameSeconds <= 0) break;
        at += frameSeconds;
    }
    return found;
}

}  // namespace tovik::kit
