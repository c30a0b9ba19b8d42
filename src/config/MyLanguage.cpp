#include "config/MyLanguage.h"

#include "foundation/LanguageBundle.h"
#include "foundation/LocalePreferences.h"
#include "foundation/LockedField.h"
#include "kit/log/Log.h"

#include <memory>

namespace tovik {
namespace {

std::shared_ptr<const LanguageBundle> openLogged(const std::string& code) {
    TLOG_INFO("preferredLang: {}", code);
    return LanguageBundle::open(code);
}

// The kept folder, replaced whole; the first use takes the preferred language.
// Never destroyed: threads the process does not join read it while it ends.
LockedField<std::shared_ptr<const LanguageBundle>>& bundle() {
    static auto* const kept = new LockedField<std::shared_ptr<const LanguageBundle>>([] {
        auto preferred = LocalePreferences::preferredLanguage(LocalePreferences::processEnvironment());
        return preferred ? openLogged(*preferred) : nullptr;
    }());
    return *kept;
}

}  // namespace

void MyLanguage::setLanguage(const std::string& code) { bundle().set(openLogged(code)); }

std::string MyLanguage::get(const std::string& key, const std::string& alter) {
    auto kept = bundle().get();
    return kept ? kept->localizedString(key, alter) : alter;
}

}  // namespace tovik
