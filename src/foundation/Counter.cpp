#include "foundation/Counter.h"

#include <limits>

namespace tovik {

void Counter::invalidate() {
    std::lock_guard lock(mutex_);
    setInvalid(true);
}

bool Counter::set(int32_t newValue) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        setInvalid(false);
        if (newValue != value()) {
            setValue(newValue);
            changed = true;
        }
    }
    if (changed) onChanged();
    return changed;
}

int32_t Counter::get() const {
    std::lock_guard lock(mutex_);
    return value();
}

bool Counter::isInvalid() const {
    std::lock_guard lock(mutex_);
    return invalid();
}

void Counter::increase() {
    {
        std::lock_guard lock(mutex_);
        // Going past the largest value would be undefined.
        if (value() == std::numeric_limits<int32_t>::max()) return;
        setValue(value() + 1);
        setInvalid(true);
    }
    onChanged();
}

void Counter::decrease() {
    {
        std::lock_guard lock(mutex_);
        if (value() < 1) return;
        setValue(value() - 1);
        setInvalid(true);
    }
    onChanged();
}

}  // namespace tovik
