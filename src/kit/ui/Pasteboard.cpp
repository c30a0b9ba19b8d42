/*
 * Creates the one shared pasteboard at its first use.
 */
#include "kit/ui/Pasteboard.h"

namespace tovik::kit::ui {

Pasteboard& Pasteboard::general() {
    static Pasteboard board;
    return board;
}

}  // namespace tovik::kit::ui
