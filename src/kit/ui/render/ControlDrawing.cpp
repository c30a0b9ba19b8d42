/*
 * Paints the stock look of labels, buttons, fields, switches, sliders, bars and the like into an
 * ImageContext, in the view's own bounds coordinates. Renderer calls drawContent once the
 * background and the view's drawRect are done, and drawOverSubviews after the children, so that
 * content lies under the subviews while accessory marks and separators lie over them. Both entry
 * points find the view's kind by dynamic_cast and either draw it there or hand it to a helper. The
 * helpers keep no state between calls: they read the view's properties each time and fall back to
 * default colours where none is set.
 */
#include "kit/ui/render/ControlDrawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/graphics/ImageContext.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/MapView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Slider.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/render/MapDrawing.h"

namespace tovik::kit::ui {

namespace {

using Align = ImageContext::TextAlign;

// Shared by the switch that is off and the whole length of a slider's track.
const Color kTrack = Color::white(0.85);
// Dark enough for 4.5:1 on a white field or a search bar's grey one, as text needs.
const Color kPlaceholder = Color::white(0.38);
// Dark enough for a 3:1 contrast on a light row, as a control's part needs.
const Color kAccessoryGrey = Color::white(0.5);
// The bezel's top strip has the lower grey level, which makes it darker than the frame and gives
// the sunken look.
const Color kBezelEdge = Color::white(0.5);
const Color kBezelTop = Color::white(0.3);

// Left is also the answer for an alignment that is neither centre nor right.
Align alignOf(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Center: return Align::Center;
        case TextAlignment::Right: return Align::Right;
        default: return Align::Left;
    }
}

// The rectangle the image takes in the bounds by the content mode.
Rect fitted(Size image, Rect bounds, ContentMode mode) {
    // An image without a size has no scale, and the divisions below would be by zero, so it gets
    // the whole bounds.
    if (image.width <= 0 || image.height <= 0) return bounds;
    double sx = bounds.width() / image.width, sy = bounds.height() / image.height;
    // An image of 100 by 50 in bounds of 40 by 40 gives sx 0.4 and sy 0.8. Aspect fit takes 0.4
    // and yields 40 by 20; aspect fill takes 0.8 and yields 80 by 40.
    double s = 1;
    switch (mode) {
        case ContentMode::ScaleToFill: return bounds;
        case ContentMode::ScaleAspectFit: s = std::min(sx, sy); break;
        case ContentMode::ScaleAspectFill: s = std::max(sx, sy); break;
        case ContentMode::Center: s = 1; break;
    }
    Size size{image.width * s, image.height * s};
    // Half the spare room goes on each side. With aspect fill the spare room is negative: 80 wide
    // in 40 starts at -20, and the part outside the bounds is cut only if the view clips to its
    // bounds.
    return {bounds.x() + (bounds.width() - size.width) / 2, bounds.y() + (bounds.height() - size.height) / 2,
            size.width, size.height};
}

// The text, over its shadow (the same text moved by the offset) where a shadow colour is set.
// Wrapped lines, as one line, sit in the middle of a frame taller than they are, so
// that a row's title lines up with the icon and the controls centred beside it.
void drawLabel(ImageContext& context, Label& label) {
    Rect b = label.bounds();
    // A frame 60 high with 36 of wrapped text starts the text 12 down. Text taller than its frame
    // starts at the top, so that its first lines stay in view and the end is what runs out.
    const double wrappedTop =
        label.numberOfLines == 1
            ? 0
            : std::max(0.0, (b.height() -
                             TextLayout::measure(label.text, label.font, b.width(), TextLayout::Lines::Wrapped).height) /
                                2);
    // Shadow and text go through the same steps, so the two differ only by the offset and the
    // colour. Only a single line uses the fitted font; wrapped text keeps the label's own font,
    // the one wrappedTop was measured with.
    auto draw = [&](Rect room, const Color& color) {
        if (label.numberOfLines == 1) {
            context.drawTextLine(label.text, room, label.fittedFont(), color, alignOf(label.textAlignment));
        } else {
            context.drawText(label.text, {room.x(), room.y() + wrappedTop, room.width(), room.height() - wrappedTop},
                             label.font, color, ImageContext::TextMode::Fill, 1.0, alignOf(label.textAlignment));
        }
    };
    // The shadow comes first so that the text covers it. The decorating mark must be taken off
    // again before the text itself is drawn, or the text would count as decoration too.
    if (label.shadowColor) {
        context.setDecorating(true);
        draw({b.x() + label.shadowOffset.width, b.y() + label.shadowOffset.height, b.width(), b.height()},
             *label.shadowColor);
        context.setDecorating(false);
    }
    draw(b, label.textColor.value_or(Color::blackColor()));
}

// Draws the background image, then the icon, then the title. Icon and title are centred together
// as one group; a title without an icon is centred alone in the room its insets leave.
void drawButton(ImageContext& context, Button& button) {
    Rect b = button.bounds();
    if (auto background = button.backgroundImageForState(button.state()); background && background->image)
        context.drawStretchableImage(*background->image, background->capInsets, b);
    // Doubles as the sign of whether an icon was placed: it stays at the left edge without one,
    // and the title's alignment at the end depends on that.
    double textStart = b.x();
    if (auto image = button.currentImage()) {
        Size size = image->size();
        std::string title = button.currentTitle();
        double textWidth =
            title.empty() ? 0 : TextLayout::measure(title, button.titleLabel->font, 0, TextLayout::Lines::Single).width;
        // In a button 100 wide, an icon of 20 and a title of 40 leave 40 spare, so the icon starts
        // at 20 and the title at 40.
        double x = b.x() + (b.width() - size.width - textWidth) / 2;
        context.drawIcon(*image, {x, b.y() + (b.height() - size.height) / 2, size.width, size.height});
        textStart = x + size.width;
    }
    std::string title = button.currentTitle();
    if (title.empty()) return;
    Color color = button.titleColorForState(button.state()).value_or(button.tintColor.value_or(Color::systemTintColor()));
    // The insets move and narrow the title only; the icon has been placed without them.
    EdgeInsets in = button.titleEdgeInsets;
    Rect room{textStart + in.left, b.y() + in.top, b.x() + b.width() - textStart - in.left - in.right,
              b.height() - in.top - in.bottom};
    // After an icon the title must start right beside it, hence left; centring it in the rest of
    // the button would pull the pair apart.
    context.drawTextLine(title, room, button.titleLabel->font, color,
                         textStart > b.x() ? Align::Left : Align::Center);
}

// The focused field's caret after its text (at its start while the placeholder shows).
void drawCaret(ImageContext& context, TextField& field, Rect room) {
    // Measures the displayed text, the same string the field draws, so that the caret stands at
    // the end of what is seen. The width is held to the room, which keeps the caret of a long text
    // at the right edge.
    const double textWidth =
        field.text.empty()
            ? 0
            : std::min(room.width(),
                       TextLayout::measure(field.displayedText(), field.font, 0, TextLayout::Lines::Single).width);
    double x = room.x() + textWidth;
    // Centred text ends half its width past the middle: 40 of text in a room of 100 ends at 70,
    // which is (100 + 40) / 2.
    if (field.textAlignment == TextAlignment::Center) x = room.x() + (room.width() + textWidth) / 2;
    if (field.textAlignment == TextAlignment::Right) x = room.x() + room.width();
    // A 15 point font gives a caret 18 high, centred in the room; a lower room shortens it.
    const double height = std::min(room.height(), field.font.pointSize * 1.2);
    context.fillRect({x, room.y() + (room.height() - height) / 2, 2, height},
                     field.tintColor.value_or(Color::systemTintColor()));
}

// The border goes first, the text over it, and the caret last. Text and caret share the room the
// field itself gives, so that both keep the same distance from the border.
void drawTextField(ImageContext& context, TextField& field) {
    Rect b = field.bounds();
    switch (field.borderStyle) {
        case TextField::BorderStyle::RoundedRect: context.strokeRoundedRectInside(b, 5, 1, Color::white(0.75)); break;
        case TextField::BorderStyle::Line: context.strokeRoundedRectInside(b, 0, 1, Color::white(0.75)); break;
        // A white well sunk into what lies behind it: a dark frame, darker along the top.
        case TextField::BorderStyle::Bezel:
            // Renderer has already filled a background colour the field has, and white here would
            // cover it.
            if (!field.backgroundColor) context.fillRect(b, Color::whiteColor());
            context.strokeRoundedRectInside(b, 0, 1, kBezelEdge);
            context.fillRect({b.x(), b.y(), b.width(), 2}, kBezelTop);
            break;
        case TextField::BorderStyle::None: break;
    }
    Rect room = field.textRoom();
    // An empty field draws in the placeholder's colour, and the alignment is the same for both, so
    // the text starts where the placeholder stood.
    Color color = field.text.empty() ? field.placeholderColor.value_or(kPlaceholder)
                                     : field.textColor.value_or(Color::blackColor());
    context.drawTextLine(field.displayedText(), room, field.font, color, alignOf(field.textAlignment));
    if (field.isFirstResponder()) drawCaret(context, field, room);
}

void drawTextView(ImageContext& context, TextView& view) {
    // In content coordinates: the text scrolls with the offset.
    double inset = TextView::kTextInset;
    // At least as tall as the content, so that lines below the visible part have room when they
    // are scrolled to. A view narrower than its two insets gets a width of zero, not a negative
    // one.
    Rect room{inset, inset, std::max(0.0, view.bounds().width() - 2 * inset),
              std::max(view.contentSize.height, view.bounds().height())};
    if (view.text.empty()) {
        context.drawText(view.placeholder, room, view.font, view.placeholderColor.value_or(kPlaceholder),
                         ImageContext::TextMode::Fill, 1.0, alignOf(view.textAlignment));
    } else {
        context.drawText(view.text, room, view.font, view.textColor.value_or(Color::blackColor()),
                         ImageContext::TextMode::Fill, 1.0, alignOf(view.textAlignment));
    }
}

// The knob keeps 2 points from the track's edge all round. In a switch of 51 by 31 it is 27 across
// and starts at 2 when off and at 51 - 27 - 2 = 22 when on.
void drawSwitch(ImageContext& context, Switch& control) {
    Rect b = control.bounds();
    double radius = b.height() / 2;
    context.fillRoundedRect(b, radius, control.isOn() ? control.tintColor.value_or(Color::rgb255(76, 217, 100)) : kTrack);
    double knob = b.height() - 4;
    double x = control.isOn() ? b.x() + b.width() - knob - 2 : b.x() + 2;
    context.fillRoundedRect({x, b.y() + 2, knob, knob}, knob / 2, Color::whiteColor());
}

// The thumb's middle travels from half a thumb inside the left edge to half a thumb inside the
// right one, so the thumb stays within the bounds at both ends of the range.
void drawSlider(ImageContext& context, Slider& slider) {
    Rect b = slider.bounds();
    double span = slider.maximumValue - slider.minimumValue;
    // A range of 0 to 10 at 2.5 gives 0.25 of the way. Where minimum and maximum are equal the
    // thumb rests at the start, as the division would have no answer.
    double share = span != 0 ? (slider.value() - slider.minimumValue) / span : 0;
    double track = std::max(0.0, b.width() - Slider::kThumbSize);
    double cx = b.x() + Slider::kThumbSize / 2 + share * track, cy = b.y() + b.height() / 2;
    context.fillRect({b.x() + Slider::kThumbSize / 2, cy - 1, track, 2}, kTrack);
    // Lies over the grey track and ends at the thumb's middle, under the thumb, so no gap shows
    // between them.
    context.fillRect({b.x() + Slider::kThumbSize / 2, cy - 1, cx - b.x() - Slider::kThumbSize / 2, 2},
                     slider.tintColor.value_or(Color::systemTintColor()));
    context.addArc({cx, cy}, Slider::kThumbSize / 2 - 2, 0, 2 * std::numbers::pi);
    context.fillPath(Color::whiteColor());
    // The fill and the outline each get an arc of their own, as each paints the path built just
    // before it.
    context.addArc({cx, cy}, Slider::kThumbSize / 2 - 2, 0, 2 * std::numbers::pi);
    context.strokePath(Color::white(0.8), 0.5);
}

void drawSegments(ImageContext& context, SegmentedControl& segments) {
    Rect b = segments.bounds();
    int count = segments.numberOfSegments();
    // Without segments there is nothing to outline, and the width below would be divided by zero.
    if (count == 0) return;
    Color tint = segments.tintColor.value_or(Color::systemTintColor());
    double width = b.width() / count;
    for (int i = 0; i < count; ++i) {
        Rect part{b.x() + i * width, b.y(), width, b.height()};
        bool selected = i == segments.selectedSegmentIndex();
        // The list of own colours may be shorter than the segments; one past its end counts as
        // having none.
        const std::optional<Color> own =
            size_t(i) < segments.segmentTintColors.size() ? segments.segmentTintColors[size_t(i)] : std::nullopt;
        // A segment's own colour wins over the selection: such a segment looks the same selected
        // or not, and its title is black in both cases. Otherwise the selected segment is white on
        // the tint and the others have the tint on the plain background.
        if (own) {
            context.fillRect(part, *own);
        } else if (selected) {
            context.fillRect(part, tint);
        }
        context.drawTextLine(segments.titleForSegmentAtIndex(i), part, Font::systemFont(13),
                             own ? Color::blackColor() : selected ? Color::whiteColor() : tint, Align::Center);
    }
    // Last, so that the fills do not cover the frame's inner edge.
    context.strokeRoundedRectInside(b, 4, 1, tint);
}

// Twelve spokes round the middle, fading behind the brightest: a still of the turning spinner.
// It keeps its own size of 20 points, centred in a larger frame, as screens lay a spinner
// out with room about it.
void drawSpinner(ImageContext& context, ActivityIndicatorView& spinner) {
    constexpr double kSpinnerSide = 20;
    Rect b = spinner.bounds();
    // Takes the smallest of both sides and 20, so a frame of 100 by 12 gives a radius of 6, and
    // one of 50 by 50 stops at 10.
    double radius = std::min({b.width(), b.height(), kSpinnerSide}) / 2;
    if (radius <= 0) return;
    Point middle{b.x() + b.width() / 2, b.y() + b.height() / 2};
    Color colour = spinner.tintColor.value_or(Color::grayColor());
    for (int i = 0; i < 12; ++i) {
        double angle = i * 2 * std::numbers::pi / 12;
        double c = std::cos(angle), s = std::sin(angle);
        // At the full radius of 10 a spoke runs from 4.5 to 9 points from the middle and is 1.6
        // wide; the width does not fall below 1 in a small spinner.
        context.moveToPoint({middle.x + c * radius * 0.45, middle.y + s * radius * 0.45});
        context.addLineToPoint({middle.x + c * radius * 0.9, middle.y + s * radius * 0.9});
        Color spoke = colour;
        // The first spoke has a quarter of the colour's alpha and the last all of it. Multiplying
        // keeps a tint that is itself translucent so.
        spoke.alpha *= 0.25 + 0.75 * i / 11.0;
        context.strokePath(spoke, std::max(1.0, radius * 0.16));
    }
}

// Each item in its equal share of the bar: its image over its title, the selected one on
// the selection indicator, each title in its state's colour.
void drawTabBar(ImageContext& context, TabBar& bar) {
    Rect b = bar.bounds();
    // The plain grey goes under the background image too, so it shows through where that image is
    // transparent. The thin line along the top edge comes after both.
    context.fillRect(b, Color::white(0.97));
    if (bar.backgroundImage && bar.backgroundImage->image)
        context.drawStretchableImage(*bar.backgroundImage->image, bar.backgroundImage->capInsets, b);
    context.fillRect({b.x(), b.y(), b.width(), 0.5}, Color::white(0.7));
    // An empty bar keeps its background and line, and the division by the number of items is not
    // reached.
    if (bar.items.empty()) return;
    double width = b.width() / static_cast<double>(bar.items.size());
    for (size_t i = 0; i < bar.items.size(); ++i) {
        const auto& item = *bar.items[i];
        bool selected = bar.selectedIndex == i;
        // A selected item without an image for that state keeps its usual one.
        auto image = selected && item.selectedImage ? item.selectedImage : item.image;
        Rect slot{b.x() + static_cast<double>(i) * width, b.y(), width, b.height()};
        if (selected && bar.selectionIndicatorImage && bar.selectionIndicatorImage->image)
            context.drawStretchableImage(*bar.selectionIndicatorImage->image, bar.selectionIndicatorImage->capInsets,
                                         slot);
        // The image has the band from 4 to 30 points below the bar's top and the title the one
        // from 32 to 46, so they do not meet. An image of 52 by 52 in a slot 80 wide shrinks by
        // half to 26 by 26.
        if (image) {
            context.drawIcon(*image, fitted(image->size(), {slot.x(), slot.y() + 4, width, 26},
                                            ContentMode::ScaleAspectFit));
        }
        context.drawTextLine(item.title, {slot.x(), slot.y() + 32, width, 14}, Font::systemFont(10),
                             bar.itemTitleColor(i), Align::Center);
    }
}

// The mark of a row's accessory type in its slot: a chevron, a circled "i" or a tick.
void drawAccessoryType(ImageContext& context, TableViewCell& cell) {
    // The cell decides where the slot is; an empty slot means no mark, and a cell being edited
    // shows none either.
    const Rect slot = cell.accessoryTypeFrame();
    if (slot.width() <= 0 || cell.editing) return;
    const Color tint = cell.tintColor.value_or(Color::systemTintColor());
    const double middle = slot.y() + slot.height() / 2;
    const auto chevron = [&](double x) {
        context.moveToPoint({x - 4, middle - 7});
        context.addLineToPoint({x + 3, middle});
        context.addLineToPoint({x - 4, middle + 7});
        context.strokePath(kAccessoryGrey, 2);
    };
    const auto detailButton = [&](double x) {
        // From the circle's own start, not joined to a point an earlier drawing left.
        context.moveToPoint({x + 10, middle});
        context.addArc({x, middle}, 10, 0, 2 * std::numbers::pi);
        context.strokePath(tint, 1.5);
        context.drawTextLine("i", {x - 10, middle - 10, 20, 20}, Font::boldSystemFont(14), tint, Align::Center);
    };
    // Each mark ends at this same x, 8 points inside the slot. With a slot from 0 to 40 it is 32:
    // the chevron's tip is at 29 + 3, the circle spans 12 to 32, and the tick runs from 16 to 32.
    const double end = slot.x() + slot.width() - 8;
    switch (cell.accessoryType) {
        case TableViewCellAccessoryType::DisclosureIndicator: chevron(end - 3); break;
        case TableViewCellAccessoryType::DetailButton:
        // Both detail types draw the circled letter alone, without a chevron.
        case TableViewCellAccessoryType::DetailDisclosureButton: detailButton(end - 10); break;
        case TableViewCellAccessoryType::Checkmark:
            context.moveToPoint({end - 16, middle});
            context.addLineToPoint({end - 10, middle + 6});
            context.addLineToPoint({end, middle - 7});
            context.strokePath(tint, 2.5);
            break;
        case TableViewCellAccessoryType::None: break;
    }
}

}  // namespace

// The first cast that fits decides, so a class derived from one of these is drawn like its base,
// and a new kind derived from one listed must be tested before it. A view that fits none draws
// nothing here.
void ControlDrawing::drawContent(ImageContext& context, View& view) {
    if (auto image = dynamic_cast<ImageView*>(&view)) {
        // A highlighted view without a highlighted image keeps showing the usual one. Cap insets
        // go before the content mode: such an image is stretched over the whole bounds, while the
        // others are placed by fitted.
        auto shown = image->highlighted && image->highlightedImage ? image->highlightedImage : image->image;
        if (shown && image->capInsets)
            context.drawStretchableImage(*shown, *image->capInsets, image->bounds());
        else if (shown && shown->isIcon())
            context.drawIcon(*shown, fitted(shown->size(), image->bounds(), image->contentMode));
        else if (shown)
            context.drawImage(*shown, fitted(shown->size(), image->bounds(), image->contentMode));
    } else if (auto label = dynamic_cast<Label*>(&view)) {
        drawLabel(context, *label);
    } else if (auto button = dynamic_cast<Button*>(&view)) {
        drawButton(context, *button);
    } else if (auto field = dynamic_cast<TextField*>(&view)) {
        drawTextField(context, *field);
    } else if (auto textView = dynamic_cast<TextView*>(&view)) {
        drawTextView(context, *textView);
    } else if (auto toggle = dynamic_cast<Switch*>(&view)) {
        drawSwitch(context, *toggle);
    } else if (auto slider = dynamic_cast<Slider*>(&view)) {
        drawSlider(context, *slider);
    } else if (auto segments = dynamic_cast<SegmentedControl*>(&view)) {
        drawSegments(context, *segments);
    } else if (auto tabs = dynamic_cast<TabBar*>(&view)) {
        drawTabBar(context, *tabs);
    } else if (auto map = dynamic_cast<MapView*>(&view)) {
        MapDrawing::draw(context, *map);
    } else if (auto spinner = dynamic_cast<ActivityIndicatorView*>(&view)) {
        // A stopped spinner stays visible only if it is set not to hide.
        if (spinner->isAnimating() || !spinner->hidesWhenStopped) drawSpinner(context, *spinner);
    }
}

// The cell's mark and the table's lines are drawn once the children are in place, as a cell's or
// row's own background would otherwise cover them.
void ControlDrawing::drawOverSubviews(ImageContext& context, View& view) {
    if (auto cell = dynamic_cast<TableViewCell*>(&view)) drawAccessoryType(context, *cell);
    auto table = dynamic_cast<TableView*>(&view);
    if (table == nullptr) return;
    Color color = table->separatorColor.value_or(TableView::defaultSeparatorColor());
    // One over the scale is one pixel in points: 0.5 at a scale of 2.
    for (const Rect& line : table->separatorFrames(1 / context.scale())) context.fillRect(line, color);
}

}  // namespace tovik::kit::ui
