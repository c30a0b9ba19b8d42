// The channel categories: the server's list once loaded, else the built-in ones.
#include "config/TovikConfig.h"

#include "foundation/SystemHelper.h"

namespace tovik {

void TovikConfig::setCategoryList(const std::vector<CategoryEntry>& categories) {
    arrayCategories.set(std::make_shared<const std::vector<CategoryEntry>>(categories));
}

std::vector<CategoryEntry> TovikConfig::getCategoryList() const {
    if (auto categories = arrayCategories.get(); categories && !categories->empty()) return *categories;
    static constexpr const char* kBuiltInCodes[] = {"news",   "politics",   "sports", "humor",
                                                     "local",  "religion",   "technology", "health",
                                                     "dating", "cars",       "marketplace"};
    std::vector<CategoryEntry> builtIn;
    for (const char* code : kBuiltInCodes) {
        builtIn.emplace_back(code, SystemHelper::localize(std::string("category_") + code));
    }
    return builtIn;
}

bool TovikConfig::hasCategories() const {
    auto categories = arrayCategories.get();
    return categories && !categories->empty();
}

}  // namespace tovik
