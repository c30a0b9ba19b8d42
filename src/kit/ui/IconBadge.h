#pragma once

namespace tovik::kit::ui {

// The number on the application's icon; 0 shows none. The desktop has no icon to
// draw it on, so the stand-in only keeps the number. Safe from any thread.
class IconBadge {
public:
    static int number();
    static void setNumber(int number);
};

}  // namespace tovik::kit::ui
