/*
 * Turns events into readable text: a type number becomes its name through a table built at compile
 * time, and the attached object is rendered according to the type it holds.
 */
#include "hub/events/Event.h"

#include "contacts/Contact.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace tovik {
namespace {

// Must be at least the highest number in TOVIK_EVENT_TYPES; a larger number there would stop the
// constant evaluation and the build.
constexpr int kLastTypeNumber = 132;

constexpr std::array<std::string_view, kLastTypeNumber + 1> makeTypeNames() {
    std::array<std::string_view, kLastTypeNumber + 1> names{};
#define TOVIK_EVENT_TYPE_NAME(name, number) names[number] = #name;
    TOVIK_EVENT_TYPES(TOVIK_EVENT_TYPE_NAME)
#undef TOVIK_EVENT_TYPE_NAME
    return names;
}

constexpr auto kTypeNames = makeTypeNames();

}  // namespace

std::string_view eventTypeName(int type) {
    if (type < 0 || type > kLastTypeNumber || kTypeNames[static_cast<size_t>(type)].empty()) return "??";
    return kTypeNames[static_cast<size_t>(type)];
}

// any_cast matches the exact type without conversions, so a float or an unsigned value reaches the
// last line and prints its type name.
std::string describeEventObject(const std::any& object) {
    if (!object.has_value()) return "(null)";
    if (const auto* text = std::any_cast<std::string>(&object)) return *text;
    if (const auto* text = std::any_cast<const char*>(&object)) return *text != nullptr ? *text : "(null)";
    if (const auto* flag = std::any_cast<bool>(&object)) return *flag ? "1" : "0";
    if (const auto* number = std::any_cast<int>(&object)) return fmt::format("{}", *number);
    if (const auto* number = std::any_cast<int64_t>(&object)) return fmt::format("{}", *number);
    if (const auto* number = std::any_cast<double>(&object)) return fmt::format("{}", *number);
    // dump() throws if a string in the JSON is not valid UTF-8.
    if (const auto* json = std::any_cast<nlohmann::json>(&object)) return json->dump();
    if (const auto* contact = std::any_cast<std::shared_ptr<Contact>>(&object))
        return *contact != nullptr ? (*contact)->description() : "(null)";
    if (const auto* names = std::any_cast<std::vector<std::string>>(&object))
        return fmt::format("({})", fmt::join(*names, ", "));
    return fmt::format("<{}>", object.type().name());
}

std::string Event::toString(int type) const {
    return fmt::format("{} Err[{}] Data[{}]", eventTypeName(type), errorCode(), describeEventObject(eventData()));
}

}  // namespace tovik
