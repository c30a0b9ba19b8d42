#include "foundation/LanguageBundle.h"
#include "foundation/LocalePreferences.h"
#include "foundation/StringTable.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/LockedField.h"
#include "kit/log/Log.h"

#include <memory>

namespace tovik {
namespace {

// The language in force: replaced whole by setLanguage(), read from any thread.
struct Language {
    std::string id = "en";
    std::optional<std::string> path;           // the folder last tried, when it exists
    std::shared_ptr<const StringTable> table;  // none when the last load failed
    std::shared_ptr<const LanguageBundle> bundle;  // the folder of the table, none without one
};

struct Localization {
    LockedField<std::shared_ptr<const Language>> language{std::make_shared<const Language>()};
    std::string countryCode;
    bool metric = false;
};

bool loadLanguage(Localization& state, const std::string& code) {
    auto next = std::make_shared<Language>(*state.language.get());
    auto bundle = LanguageBundle::open(code);
    next->path = bundle ? std::optional<std::string>(bundle->path().string()) : std::nullopt;
    std::optional<StringTable> table;
    if (bundle) table = StringTable::load(bundle->path() / "tovik.po");
    next->table = table ? std::make_shared<const StringTable>(std::move(*table)) : nullptr;
    next->bundle = next->table ? bundle : nullptr;
    if (next->table) next->id = code;
    state.language.set(std::move(next));
    return state.language.get()->table != nullptr;
}

std::unique_ptr<Localization> setUp() {
    auto state = std::make_unique<Localization>();
    auto environment = LocalePreferences::processEnvironment();
    auto country = LocalePreferences::countryCode(environment);
    state->countryCode = country.value_or("");
    state->metric = LocalePreferences::isMetricCountry(country);

    std::string code = LocalePreferences::languageIdFor(LocalePreferences::preferredLanguage(environment));
    if (!loadLanguage(*state, code)) {
        TLOG_WARN("[SH]->init failed to load language {} defaulting to english", code);
        loadLanguage(*state, "en");
    }
    return state;
}

// Made once, by the first thread that needs it; others wait for it meanwhile. Never
// destroyed: the hub's threads, which the process does not join, read it while the
// process ends.
Localization& localization() {
    static Localization* const state = setUp().release();
    return *state;
}

}  // namespace

std::string SystemHelper::localize(const std::string& key) {
    auto language = localization().language.get();
    if (language->table) {
        if (auto text = language->table->lookup(key)) return text::replace(*text, kAppNamePlaceholder, kAppName);
    }
    return key;
}

std::string SystemHelper::localize(const std::string& key, const std::string& placeholder,
                                   const std::optional<std::string>& text) {
    std::string result = localize(key);
    if (!text) return result;
    return text::replace(result, placeholder, *text);
}

std::string SystemHelper::get(const std::string& key, const std::string& alter) {
    auto language = localization().language.get();
    return language->bundle ? language->bundle->localizedString(key, alter) : alter;
}

bool SystemHelper::setLanguage(const std::string& code) { return loadLanguage(localization(), code); }

std::string SystemHelper::getLanguageId() { return localization().language.get()->id; }

std::string SystemHelper::countryCode() { return localization().countryCode; }

bool SystemHelper::isMetric() { return localization().metric; }

std::string SystemHelper::reportLanguage() {
    auto language = localization().language.get();
    return fmt::format("Language Path: {} validBundle: {} Text:{}\n", language->path.value_or("(null)"),
                       boolString(language->table != nullptr), localize("options_feedback"));
}

std::string SystemHelper::boolString(bool value) { return value ? "Yes" : "No"; }

}  // namespace tovik
