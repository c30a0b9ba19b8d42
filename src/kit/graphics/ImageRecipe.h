#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"

namespace tovik::kit {

// How one of the application's images is drawn: a glyph of the icon font, or a shape
// drawn by code, in a colour at a size in points. Drawn at the screen's scale, it is
// as sharp at scale 3 as at 1.
struct ImageRecipe {
    enum class Kind {
        Glyph,      // the icon font's glyph of the ligature in `argument`
        Badge,      // that glyph in white on the colour: a picture not yet there
        Label,      // the text of `argument` (a short word such as "1.5x") in bold
        Dot,        // a disc: a presence dot; with a ligature in `argument`, its glyph in white on the disc
        Ring,       // a circle's outline
        Button,     // a rounded, framed face: stretchable between its rounded caps
        Header,     // a face with rounded top corners: a menu's header, stretchable
        Fill,       // the colour over the whole size: lines, backgrounds
        Underline,  // the colour with a darker bottom line: a row that repeats across
        Shade,      // a soft gradient from the colour to clear, `argument` "down" or "up"
        Tab,        // a selected tab: a face of the colour with a darker bar along its bottom
        TalkButton, // the talk button: a shaded disc of the colour with a microphone
        Meter,      // the level meter around the talk button: a ring of ticks
        Logo,       // the application's logo
    };

    Kind kind = Kind::Fill;
    std::string argument;
    Color color;
    Size size;

    // One line of the table: "name kind argument colour width height", the argument
    // "-" where the kind takes none, the colour "#RRGGBB" or "#RRGGBBAA". Nothing for a
    // line that does not read so; error then says why.
    static std::optional<std::pair<std::string, ImageRecipe>> parseLine(const std::string& line, std::string* error);
};

// The table of the application's images by file name ("online.png"), read from the
// resource file kFile of the images folder: one recipe a line, a line that starts with "#" is a comment.
// A designer changes a picture in one line. Loaded once; safe from any thread.
class ImageTable {
public:
    static constexpr const char* kFile = "images.txt";

    // The table in the text; lines that do not read are logged with their number and
    // left out.
    static ImageTable parse(const std::string& text);
    static ImageTable load(const std::filesystem::path& path);
    // The table of the bundled resources.
    static const ImageTable& shared();

    const ImageRecipe* find(const std::string& name) const;
    const std::map<std::string, ImageRecipe>& recipes() const { return recipes_; }

private:
    std::map<std::string, ImageRecipe> recipes_;
};

}  // namespace tovik::kit
