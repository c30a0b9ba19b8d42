// A full screen of table rows and labels drawn by the screen renderer, against the
// same rectangles and texts drawn with bare cairo and pango. Prints the ratio of
// the fastest repetitions: our time / bare time (target at most 1.5).
#include "RatioReporter.h"

#include "kit/graphics/Screen.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/render/Renderer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>

namespace {

using namespace tovik;
using namespace tovik::kit;

// Draws the same 375 x 667 picture at double scale in two ways and compares the times. OurScreen
// builds a view tree once and renders it unchanged in each iteration, with Rows supplying the
// table's cells. BareCairoPango issues the matching fills and texts directly, on a new surface
// each time. The sizes, the row text and the alternating shades have to agree on both sides, or
// the ratio compares different work.
constexpr double kWidth = 375, kHeight = 667, kScale = 2;
constexpr double kBar = 64, kRow = 44;
constexpr int kRows = 14;  // (667 - 64) / 44, the last one cut

std::string rowText(int64_t row) { return "Contact number " + std::to_string(row) + " with a long name"; }

class Rows : public ui::TableViewDataSource {
public:
    // More rows than the 14 that fit, so the table is filled to its lower edge.
    int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 100; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath p) override {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->textLabel->text = rowText(p.row);
        // The same shades as the bare side's level: 0.95 for odd rows, white for even ones.
        cell->backgroundColor = p.row % 2 ? Color::white(0.95) : Color::whiteColor();
        return cell;
    }
};

void OurScreen(benchmark::State& state) {
    auto root = std::make_shared<ui::View>();
    root->setFrame({0, 0, kWidth, kHeight});
    root->backgroundColor = Color::whiteColor();
    auto bar = std::make_shared<ui::Label>();
    bar->setFrame({0, 0, kWidth, kBar});
    bar->backgroundColor = Color::rgb255(40, 40, 48);
    bar->textColor = Color::whiteColor();
    bar->textAlignment = ui::TextAlignment::Center;
    bar->text = "Contacts";
    auto table = std::make_shared<ui::TableView>();
    table->setFrame({0, kBar, kWidth, kHeight - kBar});
    // This local keeps the data source alive for the whole loop.
    auto rows = std::make_shared<Rows>();
    table->dataSource = rows;
    root->addSubview(table);
    root->addSubview(bar);
    // Asked for before the loop, so this layout pass is not timed.
    root->layoutIfNeeded();
    for (auto _ : state) benchmark::DoNotOptimize(ui::Renderer::render(*root, kScale));
}

// The bare libraries: one surface, the same rectangles, the same texts in the same
// face and size, each line cut with an ellipsis like a label's.
void BareCairoPango(benchmark::State& state) {
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
    // An absolute size is in drawing units, not points, so it does not depend on a font
    // resolution. The scale of 2 turns 17 units into 34 pixels.
    pango_font_description_set_absolute_size(font, 17 * PANGO_SCALE);
    auto text = [&](cairo_t* cr, const std::string& s, double x, double y, double w, double h, bool centre) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        // The ellipsis and the centring both work against this width; without it pango would
        // neither cut the line nor have a space to centre it in.
        pango_layout_set_width(layout, int(w * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_alignment(layout, centre ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
        pango_layout_set_text(layout, s.c_str(), int(s.size()));
        int pw = 0, ph = 0;
        pango_layout_get_size(layout, &pw, &ph);
        // Centres the text vertically. Pango reports its height in units of 1/PANGO_SCALE: a
        // layout 20 high in a row of 44 starts 12 below the row's top.
        cairo_move_to(cr, x, y + (h - double(ph) / PANGO_SCALE) / 2);
        pango_cairo_show_layout(cr, layout);
        // A layout is made for each text, 15 per picture, and each has to be released here.
        g_object_unref(layout);
    };
    for (auto _ : state) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth * kScale), int(kHeight * kScale));
        cairo_t* cr = cairo_create(surface);
        // From here on coordinates are in the 375 x 667 space, while the surface has 750 x 1334
        // pixels.
        cairo_scale(cr, kScale, kScale);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, kWidth, kHeight);
        cairo_fill(cr);
        for (int row = 0; row < kRows; ++row) {
            // The last row starts at 64 + 13 * 44 = 636 and would end at 680; cairo cuts it at the
            // surface's edge, 667.
            double y = kBar + row * kRow;
            double level = row % 2 ? 0.95 : 1;
            cairo_set_source_rgb(cr, level, level, level);
            cairo_rectangle(cr, 0, y, kWidth, kRow);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            text(cr, rowText(row), 15, y, kWidth - 30, kRow, false);
        }
        cairo_set_source_rgb(cr, 40 / 255.0, 40 / 255.0, 48 / 255.0);
        cairo_rectangle(cr, 0, 0, kWidth, kBar);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        text(cr, "Contacts", 0, 0, kWidth, kBar, true);
        cairo_destroy(cr);
        // Completes any pending drawing before the pixels are read. The surface outlives the
        // context because it holds its own reference, released below.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
    pango_font_description_free(font);
}

BENCHMARK(OurScreen)->Unit(benchmark::kMillisecond)->Repetitions(5);
// Both sides need the same time unit, since the reporter keeps times in the unit set here and main
// divides them as they are.
BENCHMARK(BareCairoPango)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tovik::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.fastest("OurScreen/");
    const double bare = reporter.fastest("BareCairoPango/");
    // A side that did not run gives 0, which would make the division meaningless. Times are
    // compared, so 12 ms against 10 ms prints 1.20.
    if (ours > 0 && bare > 0)
        std::printf("screen of rows and labels, renderer / bare cairo and pango: %.2f (target <= 1.5)\n", ours / bare);
    benchmark::Shutdown();
    return 0;
}
