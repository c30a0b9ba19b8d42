#include "foundation/LanguageBundle.h"

#include "kit/bundle/Bundle.h"

#include <system_error>

namespace tovik {

std::shared_ptr<const LanguageBundle> LanguageBundle::open(const std::string& code) {
    auto folder = kit::Bundle::resourcePath(code, "lproj");
    if (!folder) return nullptr;
    std::filesystem::path file = *folder / "messages.po";
    std::error_code error;
    std::optional<StringTable> table;
    if (std::filesystem::exists(file, error)) table = StringTable::load(file);
    return std::make_shared<const LanguageBundle>(*folder, std::move(table));
}

std::string LanguageBundle::localizedString(const std::string& key, const std::string& fallback) const {
    if (defaultTable_) {
        if (auto text = defaultTable_->lookup(key)) return *text;
    }
    return fallback;
}

}  // namespace tovik
