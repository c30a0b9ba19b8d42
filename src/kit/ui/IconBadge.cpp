/*
 * Keeps one process-wide number in an atomic; a negative one, such as -3, is stored as 0.
 */
#include "kit/ui/IconBadge.h"

#include <atomic>

namespace tovik::kit::ui {

namespace {
std::atomic<int>& badge() {
    static std::atomic<int> number{0};
    return number;
}
}  // namespace

int IconBadge::number() { return badge(); }
void IconBadge::setNumber(int number) { badge() = number < 0 ? 0 : number; }

}  // namespace tovik::kit::ui
