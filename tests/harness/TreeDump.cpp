/*
 * Writes a view and all that lies below it as indented text by walking the tree depth first, each
 * parent before its subviews. A line starts with the view's kind and frame, and then gains a part
 * for each thing that applies to it, so that a plain view's line stays short. The walk appends to
 * one string, which is handed back at the end.
 */
#include "harness/TreeDump.h"

#include <fmt/format.h>

#include <typeinfo>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/MapView.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

namespace tovik::test {

namespace {

using namespace kit::ui;

void dump(const View& view, int depth, std::string& out) {
    kit::Rect f = view.frame();
    // The empty string is padded to twice the depth, so a view at depth 3 starts after six spaces.
    // The type's name comes as the compiler's library spells it, which may be a mangled form.
    std::string line = fmt::format("{:{}}{} ({} {}; {} {})", "", depth * 2, typeid(view).name(), f.x(), f.y(),
                                   f.width(), f.height());
    // These are separate checks, not a chain of else: a view that is of several of these kinds
    // gets the part of each.
    if (auto label = dynamic_cast<const Label*>(&view)) line += fmt::format(" text=\"{}\"", label->text);
    if (auto button = dynamic_cast<const Button*>(&view)) line += fmt::format(" title=\"{}\"", button->currentTitle());
    // Takes what the field displays rather than the text it holds, so that a secret stays masked
    // in a test's output.
    if (auto field = dynamic_cast<const TextField*>(&view)) line += fmt::format(" shows=\"{}\"", field->displayedText());
    if (auto textView = dynamic_cast<const TextView*>(&view))
        line += fmt::format(" shows=\"{}\"", textView->text.empty() ? textView->placeholder : textView->text);
    if (auto toggle = dynamic_cast<const Switch*>(&view)) line += toggle->isOn() ? " on" : " off";
    if (auto control = dynamic_cast<const Control*>(&view); control && !control->enabled) line += " disabled";
    if (auto map = dynamic_cast<const MapView*>(&view)) {
        CoordinateRegion r = map->region();
        // Six decimals of a degree of latitude are about 11 centimetres.
        line += fmt::format(" centre={:.6f},{:.6f} span={:.6f},{:.6f} annotations={} overlays={}", r.center.latitude,
                            r.center.longitude, r.span.latitudeDelta, r.span.longitudeDelta, map->annotations().size(),
                            map->overlays().size());
    }
    if (!view.accessibilityIdentifier.empty()) line += fmt::format(" id={}", view.accessibilityIdentifier);
    if (!view.accessibilityLabel.empty()) line += fmt::format(" label=\"{}\"", view.accessibilityLabel);
    if (!view.accessibilityValue.empty()) line += fmt::format(" value=\"{}\"", view.accessibilityValue);
    if (!view.accessibilityHint.empty()) line += fmt::format(" hint=\"{}\"", view.accessibilityHint);
    if (view.accessibilityElementsHidden) line += " unread";
    if (view.maskView) line += " masked";
    // Where a scroll view stands and which view takes the keys explain many a click
    // that landed elsewhere.
    if (const kit::Point origin = view.bounds().origin; origin.x != 0 || origin.y != 0)
        line += fmt::format(" scrolled={},{}", origin.x, origin.y);
    if (view.isFirstResponder()) line += " focused";
    if (view.hidden) line += " hidden";
    if (view.alpha < 1) line += fmt::format(" alpha={}", view.alpha);
    out += line + "\n";
    // Subviews of a hidden view are written too, though the harness's searches skip them: the dump
    // shows why a search found nothing.
    for (const auto& subview : view.subviews()) dump(*subview, depth + 1, out);
}

}  // namespace

std::string dumpTree(const View& root) {
    std::string out;
    dump(root, 0, out);
    return out;
}

}  // namespace tovik::test
