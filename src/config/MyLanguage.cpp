#include "config/MyLanguage.h"

#include "foundation/LanguageBundle.h"
#include "foundation/LocalePreferences.h"
#include "kit/log/Log.h"

#include <atomic>
#include <memory>

namespace tovik {
namespace {

std::shared_ptr<const LanguageBundle> openLogged(const std::string& code) {
    TLOG_INFO("preferredLang: {}", code);
    return LanguageBundle::open(code);
}

// The kept folder, replaced whole; the first use takes the preferred language.
std::atomic<std::shared_ptr<const LanguageBundle>>& bundle() {
    static std::atomic<std::shared_ptr<const LanguageBundle>> kept = [] {
        auto preferred = LocalePreferences::preferredLanguage(LocalePreferences::processEnvironment());
        return preferred ? openLogged(*preferred) : nullptr;
    }();
    return kept;
}

}  // namespace

void MyLanguage::setLanguage(const std::string& code) { bundle().store(openLogged(code)); }

std::string MyLanguage::get(const std::string& key, const std::string& alter) {
    auto kept = bundle().load();
    return kept ? kept->localizedString(key, alter) : alter;
}

}  // namespace tovik
