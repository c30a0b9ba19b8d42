#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Font.h"
#include "kit/graphics/Geometry.h"

namespace tovik::kit::ui {

class View;

// The edits a menu offers to the first responder.
enum class EditAction { Copy, Paste };

// The one edit menu over the screen: shown at a target rectangle, it offers what the
// first responder answers it can do (View::canPerformAction), and a person's choice
// goes to that responder and closes the menu. Main thread only.
class MenuController {
public:
    static MenuController& sharedMenuController();

    // The rectangle the menu points at, in the view's coordinates.
    void setTargetRect(Rect rect, const std::shared_ptr<View>& view);
    // Shown only when the first responder can do at least one of the edits.
    void setMenuVisible(bool visible, bool animated = false);
    bool isMenuVisible() const { return visible_; }

    // The edits offered while shown, in menu order, and their titles ("Copy").
    const std::vector<EditAction>& menuItems() const { return items_; }
    static std::string titleOf(EditAction action);
    // The target rectangle on the screen.
    Rect targetRectOnScreen() const;
    // Where each item shows on the screen while the menu does: side by side in a bar
    // kHeight high just above the target (below it when there is no room above).
    struct Item {
        EditAction action;
        Rect frame;
    };
    static constexpr double kHeight = 36;
    static Font font();
    std::vector<Item> itemFrames() const;
    // A press on the screen: on an item of the shown menu it chooses that item and
    // answers true (the press is the menu's); elsewhere it closes the menu and the
    // press goes on to the screens.
    bool pressAt(Point point);
    // A person's choice: the responder performs it if it still can; the menu closes.
    bool chooseItem(EditAction action);

private:
    Rect target_;
    std::weak_ptr<View> targetView_;
    bool visible_ = false;
    std::vector<EditAction> items_;
};

}  // namespace tovik::kit::ui
