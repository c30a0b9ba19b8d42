/*
 * Measures text by building a pango layout and reading its logical extents. The font configuration
 * is built once and shared, while each thread keeps its own font map and context, made at its
 * first layout and released when the thread ends.
 */
#include "kit/graphics/TextLayout.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <filesystem>

#include "kit/graphics/PangoText.h"

namespace tovik::kit {

namespace {

// One fontconfig configuration holding only the bundled faces, shared by all threads
// (fontconfig configurations are reference counted and thread-safe).
FcConfig* bundledFonts() {
    // Initialising a local static runs once even when threads race here, so the faces are added
    // before another thread can see the configuration.
    static FcConfig* config = [] {
        FcConfig* c = FcConfigCreate();
        // File by file: a folder would want a writable font cache, which we do not need.
        std::error_code error;
        // With the error argument, a folder that cannot be opened yields no entries instead of
        // throwing.
        for (const auto& entry : std::filesystem::directory_iterator(TextLayout::kFontDirectory, error)) {
            if (entry.path().extension() == ".ttf")
                FcConfigAppFontAddFile(c, reinterpret_cast<const FcChar8*>(entry.path().c_str()));
        }
        FcConfigAppFontAddFile(c, reinterpret_cast<const FcChar8*>(TextLayout::kIconFontFile));
        return c;
    }();
    return config;
}

// Pango font maps and contexts are not thread-safe: each thread has its own.
struct ThreadContext {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;

    ThreadContext() {
        fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        // Replaces the default configuration before the context is created, so that no layout
        // looks up an installed font.
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), bundledFonts());
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        // Without this pango rounds glyph positions to whole units, and the widths of long texts
        // would drift.
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~ThreadContext() {
        // The context refers to the font map, so it is released first.
        g_object_unref(context);
        pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(fontMap));
        g_object_unref(fontMap);
    }
    ThreadContext(const ThreadContext&) = delete;
    ThreadContext& operator=(const ThreadContext&) = delete;
};

PangoContext* threadContext() {
    thread_local ThreadContext context;
    return context.context;
}

}  // namespace

namespace detail {

PangoLayout* createLayout(const std::string& text, const Font& font, double maxWidth, TextLayout::Lines lines) {
    PangoLayout* layout = pango_layout_new(threadContext());
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.c_str());
    pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size ignores the font map's resolution: 12 becomes 12 * 1024 = 12288 pango
    // units, or 12 units of the layout.
    pango_font_description_set_absolute_size(description, font.pointSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    // Single ignores maxWidth, leaving the layout's width unset.
    if (lines == TextLayout::Lines::Wrapped && maxWidth > 0) {
        pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

}  // namespace detail

Size TextLayout::measure(const std::string& text, const Font& font, double maxWidth, Lines lines) {
    // Pango gives even an empty layout the height of a line, hence the early return.
    if (text.empty()) return {};
    PangoLayout* layout = detail::createLayout(text, font, maxWidth, lines);
    PangoRectangle logical{};
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    // Pango units become fractions of a point here: 12800 / 1024 = 12.5.
    return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

}  // namespace tovik::kit
