/*
 * Keeps a process-wide table of view factories and builds a view on request, waking it before the
 * caller gets it.
 */
#include "kit/ui/NibRegistry.h"

#include <map>

#include "kit/log/Log.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

namespace {
// Built on first use, so a registration during static initialisation finds the map ready.
std::map<std::string, NibRegistry::Factory>& factories() {
    static std::map<std::string, NibRegistry::Factory> all;
    return all;
}
}  // namespace

void NibRegistry::registerNib(const std::string& name, Factory factory) { factories()[name] = std::move(factory); }

bool NibRegistry::hasNib(const std::string& name) { return factories().count(name) != 0; }

std::shared_ptr<View> NibRegistry::loadNibNamed(const std::string& name) {
    auto found = factories().find(name);
    // An empty factory fails like an unknown name, although hasNib() reports it.
    if (found == factories().end() || !found->second) {
        TLOG_ERROR("[UI] No interface file named {}", name);
        return nullptr;
    }
    std::shared_ptr<View> view = found->second();
    if (view != nullptr) view->awakeFromNib();
    return view;
}

}  // namespace tovik::kit::ui
