/*
 * Finds enabled buttons a person could not make sense of and returns one line of text for each
 * finding. A button first has to show something itself or lie over something that does. Those with
 * an untitled, named picture are then compared with the first button of the same panel that had
 * that picture, so the order of the input decides which one is named first.
 */
#include "harness/ButtonFaces.h"

#include <functional>
#include <map>
#include <utility>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace tovik::test {

using namespace kit::ui;

namespace {

// Strict comparisons: frames that merely touch do not overlap, such as one spanning 0 to 10 beside
// one starting at 10.
bool overlaps(const kit::Rect& a, const kit::Rect& b) {
    return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
           b.y() < a.y() + a.height();
}

bool showsItself(const Button& button) {
    if (button.currentImage() || !button.currentTitle().empty()) return true;
    // Looked up for the state the button is in now; a background without an image does not count.
    const auto background = button.backgroundImageForState(button.state());
    return background && background->image;
}

// A picture (an image view's, or another button's) or a text under its frame, in its
// panel or inside the button itself: what it stands for.
bool liesOverAFace(const Button& button) {
    const kit::Rect frame = button.convertRectToView(button.bounds(), nullptr);
    // A std::function because the lambda calls itself by name to walk the tree. A hidden or nearly
    // clear view ends the walk for everything inside it.
    std::function<bool(const View&)> faceIn = [&](const View& view) {
        if (view.hidden || view.alpha <= 0.01) return false;
        const auto picture = dynamic_cast<const ImageView*>(&view);
        const auto text = dynamic_cast<const Label*>(&view);
        const auto pictured = dynamic_cast<const Button*>(&view);
        // The button itself is no face for itself, yet its subviews are still searched below.
        // Frames are compared in window coordinates, since the views have different parents.
        if (&view != &button &&
            ((picture && picture->image) || (text && !text->text.empty()) || (pictured && pictured->currentImage())) &&
            overlaps(view.convertRectToView(view.bounds(), nullptr), frame))
            return true;
        for (const auto& inner : view.subviews())
            if (faceIn(*inner)) return true;
        return false;
    };
    // The search starts at the direct parent and goes down from there, so a face elsewhere on the
    // screen does not count.
    const auto panel = button.superview();
    return panel ? faceIn(*panel) : faceIn(button);
}

std::string nameOf(const Button& button) {
    if (!button.accessibilityIdentifier.empty()) return button.accessibilityIdentifier;
    if (!button.accessibilityLabel.empty()) return "\"" + button.accessibilityLabel + "\"";
    return "a button";
}

// What a button does, as far as a person is told: its identifier or its label.
std::string actionOf(const Button& button) {
    return button.accessibilityIdentifier.empty() ? button.accessibilityLabel : button.accessibilityIdentifier;
}

}  // namespace

std::vector<std::string> unclearButtons(const std::vector<std::shared_ptr<Button>>& shown) {
    std::vector<std::string> unclear;
    // Keyed by panel and picture name, so the same picture in two panels is no conflict.
    std::map<std::pair<const View*, std::string>, const Button*> pictures;
    for (const auto& button : shown) {
        if (!button->enabled) continue;
        if (!showsItself(*button) && !liesOverAFace(*button)) {
            unclear.push_back(nameOf(*button) + " shows neither a picture nor a title");
            continue;
        }
        // A title tells buttons apart that share a picture (a clock beside each duration).
        const auto image = button->currentImage();
        // Without a picture name or an action there is nothing to compare, so such a button is
        // neither reported nor remembered.
        if (!image || image->name().empty() || actionOf(*button).empty() || !button->currentTitle().empty()) continue;
        // emplace keeps the first entry, and later buttons are compared with that one alone: for
        // actions play, stop, stop behind one picture, the first is paired with the second and the
        // third, but those two not with each other.
        const auto [first, added] = pictures.emplace(std::pair{button->superview().get(), image->name()}, button.get());
        if (!added && actionOf(*first->second) != actionOf(*button))
            unclear.push_back(nameOf(*first->second) + " and " + nameOf(*button) + " show one picture, " +
                              image->name());
    }
    return unclear;
}

}  // namespace tovik::test
