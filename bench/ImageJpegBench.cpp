// Encoding a 640-point message picture under the 150,000-byte limit when the first
// quality fits, against one bare libturbojpeg encode of the same pixels at that
// quality. Prints the throughput ratio (target at least 0.8).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <turbojpeg.h>

#include <cstdio>

#include "RatioReporter.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/ImageContext.h"
#include "media/ImageResize.h"

namespace {

// A picture with gradients and edges, closer to a photo than a flat colour.
std::shared_ptr<const tovik::kit::Image> picture() {
    tovik::kit::ImageContext context({640, 480}, true, 1);
    context.fillVerticalGradient(tovik::kit::Color::rgb255(20, 60, 140), tovik::kit::Color::rgb255(230, 200, 120));
    // Forty overlapping rectangles stay inside the picture: x runs from 0 to 585, so the last ends
    // at 625 of 640, and the lowest bottom edge is 200 + 150 + 60 = 410 of 480. The colour
    // channels stay within 0 to 255, as at i = 39 they are 234, 60 and 168.
    for (int i = 0; i < 40; ++i)
        context.fillRoundedRect(tovik::kit::Rect(i * 15.0, 200 + (i % 7) * 25.0, 40, 60), 8,
                                tovik::kit::Color::rgb255(i * 6, 255 - i * 5, (i * 37) % 255));
    return context.image();
}

// Drawn at the first call and kept, so both benchmarks encode the same pixels and take them before
// their timed loops.
const std::shared_ptr<const tovik::kit::Image>& shared() {
    static const auto image = picture();
    return image;
}

void OurJpegUnderLimit(benchmark::State& state) {
    const auto& image = shared();
    for (auto _ : state) {
        auto jpeg = tovik::ImageResize::JPEGImageOfMaxSize(image, 150000);
        if (jpeg.size() >= 150000) state.SkipWithError("over the limit");
        benchmark::DoNotOptimize(jpeg.data());
    }
}
BENCHMARK(OurJpegUnderLimit)->Repetitions(5)->ReportAggregatesOnly(false);

void BareTurboJpeg(benchmark::State& state) {
    const auto& image = shared();
    cairo_surface_t* surface = image->surface();
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface);
    for (auto _ : state) {
        // The handle is made and destroyed in every iteration, so its set-up counts in the
        // baseline's time.
        tjhandle handle = tjInitCompress();
        // A null buffer with size 0 makes tjCompress2 allocate the output itself, which is why
        // tjFree must follow each encode.
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        tjCompress2(handle, cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_stride(surface), cairo_image_surface_get_height(surface), TJPF_BGRX, &jpeg,
                    &size, TJSAMP_420, 95, 0);
        benchmark::DoNotOptimize(jpeg);
        tjFree(jpeg);
        tjDestroy(handle);
    }
}
BENCHMARK(BareTurboJpeg)->Repetitions(5)->ReportAggregatesOnly(false);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.fastest("OurJpegUnderLimit/");
    const double bare = reporter.fastest("BareTurboJpeg/");
    // The fastest values are times, so throughput ours / bare is bare's time over ours: 8 ms
    // against 10 ms gives 0.80.
    if (ours > 0 && bare > 0)
        std::printf("640-point picture under the limit, throughput ours / bare libturbojpeg: %.2f (target >= 0.8)\n",
                    bare / ours);
    benchmark::Shutdown();
    return 0;
}
