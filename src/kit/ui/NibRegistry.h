#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tovik::kit::ui {

class View;

// The interface files of the screens by name: each name has a factory that builds
// the view (or cell) with its parts and outlets in place; loading runs the view's
// awake step (awakeFromNib) after the factory, as the platform does. Main thread only.
class NibRegistry {
public:
    using Factory = std::function<std::shared_ptr<View>()>;

    // A later registration of a name replaces the earlier one.
    static void registerNib(const std::string& name, Factory factory);
    static bool hasNib(const std::string& name);
    // The view of the named file, awake; nullptr for a name without a factory or a
    // factory that built nothing.
    static std::shared_ptr<View> loadNibNamed(const std::string& name);
    // The same, as the kind the caller expects; nullptr when it is another kind.
    template <class T>
    static std::shared_ptr<T> load(const std::string& name) {
        return std::dynamic_pointer_cast<T>(loadNibNamed(name));
    }
};

}  // namespace tovik::kit::ui
