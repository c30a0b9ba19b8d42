#pragma once

#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

// What the two blocked lists share: the table and its header with the explaining
// text, the back button, the tick of a row and its spoken label. Main thread only.
class BlockedListLook {
public:
    static constexpr double kHeaderHeight = 80;

    // A table over the screen's view with a header label inside a header view,
    // both made here; the screen's back button does back.
    static std::shared_ptr<kit::ui::TableView> setUp(kit::ui::ViewController& screen, const std::string& titleKey,
                                                     std::shared_ptr<kit::ui::View>& header,
                                                     std::shared_ptr<kit::ui::Label>& label,
                                                     std::function<void()> back);
    // "cellSelected32.png" or "cellUnselected32.png".
    static std::shared_ptr<const kit::Image> tick(bool selected);
    // "<name>, <selected or not>".
    static std::string spokenLabel(const std::string& name, bool selected);
    // Done on the right (the action) or nothing.
    static void showDoneButton(kit::ui::ViewController& screen, bool show, std::function<void()> done);
};

}  // namespace tovik
