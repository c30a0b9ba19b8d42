#include "hub/CommandValue.h"

#include <functional>

namespace tovik {

const CommandValue& CommandValue::operator[](const std::string& key) const {
    // Never destroyed: the command thread, which the process does not join, may
    // still read a command's data while the process ends.
    static const CommandValue* const nil = new CommandValue;
    const auto* dictionary = std::get_if<std::shared_ptr<const Dictionary>>(&value_);
    if (dictionary == nullptr) return *nil;
    const auto found = (*dictionary)->find(key);
    return found == (*dictionary)->end() ? *nil : found->second;
}

std::optional<double> CommandValue::number() const {
    if (const auto* flag = std::get_if<bool>(&value_)) return *flag ? 1.0 : 0.0;
    if (const auto* integer = std::get_if<int64_t>(&value_)) return static_cast<double>(*integer);
    if (const auto* real = std::get_if<double>(&value_)) return *real;
    return std::nullopt;
}

bool CommandValue::asBool() const { return number().value_or(0) != 0; }

int64_t CommandValue::asInteger() const {
    if (const auto* integer = std::get_if<int64_t>(&value_)) return *integer;
    return static_cast<int64_t>(number().value_or(0));
}

double CommandValue::asDouble() const { return number().value_or(0); }

std::optional<std::string> CommandValue::asText() const {
    if (const auto* text = std::get_if<std::string>(&value_)) return *text;
    return std::nullopt;
}

const CommandValue::List& CommandValue::asList() const {
    static const List empty;
    const auto* list = std::get_if<std::shared_ptr<const List>>(&value_);
    return list == nullptr ? empty : **list;
}

std::vector<std::string> CommandValue::asTexts() const {
    std::vector<std::string> texts;
    for (const auto& item : asList()) texts.push_back(item.asText().value_or(""));
    return texts;
}

CommandValue CommandValue::texts(const std::vector<std::string>& texts) {
    List list;
    for (const auto& text : texts) list.emplace_back(text);
    return list;
}

bool operator==(const CommandValue& a, const CommandValue& b) {
    if (const auto first = a.number()) {
        const auto second = b.number();
        if (!second) return false;
        const auto* x = std::get_if<int64_t>(&a.value_);
        const auto* y = std::get_if<int64_t>(&b.value_);
        // Two integers exactly, also beyond what a double holds.
        return x != nullptr && y != nullptr ? *x == *y : *first == *second;
    }
    if (a.value_.index() != b.value_.index()) return false;
    if (const auto* object = std::get_if<CommandValue::Object>(&a.value_))
        return object->pointer == std::get<CommandValue::Object>(b.value_).pointer;
    if (const auto* text = std::get_if<std::string>(&a.value_)) return *text == std::get<std::string>(b.value_);
    using Dictionary = std::shared_ptr<const CommandValue::Dictionary>;
    using List = std::shared_ptr<const CommandValue::List>;
    if (const auto* dictionary = std::get_if<Dictionary>(&a.value_))
        return **dictionary == *std::get<Dictionary>(b.value_);
    if (const auto* list = std::get_if<List>(&a.value_)) return **list == *std::get<List>(b.value_);
    return true;  // both nil
}

namespace {

// Each kind's hash starts from its own seed, so that nil, an empty text, an empty
// dictionary and an empty list differ; numbers share one, as 1, 1.0 and true are equal.
enum class Seed : std::size_t { Nil = 0x9e37, Number, Text, Dictionary, List, Object };

std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::size_t CommandValue::hash() const {
    if (const auto value = number()) {
        // By the double: an integer equals a double that it rounds to (std::hash gives
        // 0.0 and -0.0 one hash).
        return combine(std::size_t(Seed::Number), std::hash<double>{}(*value));
    }
    if (const auto* text = std::get_if<std::string>(&value_))
        return combine(std::size_t(Seed::Text), std::hash<std::string>{}(*text));
    if (const auto* object = std::get_if<Object>(&value_))
        return combine(std::size_t(Seed::Object), std::hash<const void*>{}(object->pointer.get()));
    if (const auto* dictionary = std::get_if<std::shared_ptr<const Dictionary>>(&value_)) {
        std::size_t seed = std::size_t(Seed::Dictionary);
        for (const auto& [key, item] : **dictionary)
            seed = combine(combine(seed, std::hash<std::string>{}(key)), item.hash());
        return seed;
    }
    if (const auto* list = std::get_if<std::shared_ptr<const List>>(&value_)) {
        std::size_t seed = std::size_t(Seed::List);
        for (const auto& item : **list) seed = combine(seed, item.hash());
        return seed;
    }
    return std::size_t(Seed::Nil);
}

}  // namespace tovik
