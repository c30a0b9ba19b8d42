#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

namespace tovik {

// The data of an internal command: nil, a number, a text, a dictionary of named
// values, a list, or an object of the system (an account, a contact, a history
// item) held strongly. Workers read it as the dispatch table says: a missing key,
// or a value of another kind, reads as nil, false, 0 or no text.
//
// A value is immutable once built; copies share the objects they hold. Any thread.
class CommandValue {
public:
    using Dictionary = std::map<std::string, CommandValue>;
    using List = std::vector<CommandValue>;

    CommandValue() = default;
    CommandValue(std::nullptr_t) {}
    CommandValue(bool value) : value_(value) {}
    CommandValue(int value) : value_(static_cast<int64_t>(value)) {}
    CommandValue(int64_t value) : value_(value) {}
    CommandValue(double value) : value_(value) {}
    CommandValue(std::string value) : value_(std::move(value)) {}
    CommandValue(const char* value) : value_(std::string(value)) {}
    CommandValue(Dictionary value) : value_(std::make_shared<const Dictionary>(std::move(value))) {}
    CommandValue(List value) : value_(std::make_shared<const List>(std::move(value))) {}
    // An empty pointer is nil.
    template <class T>
    CommandValue(std::shared_ptr<T> object) {
        if (object) value_ = Object{std::const_pointer_cast<void>(std::static_pointer_cast<const void>(object)), typeid(T)};
    }

    // A list of the texts.
    static CommandValue texts(const std::vector<std::string>& texts);

    bool isNil() const { return std::holds_alternative<std::monostate>(value_); }
    bool isText() const { return std::holds_alternative<std::string>(value_); }
    bool isDictionary() const { return std::holds_alternative<std::shared_ptr<const Dictionary>>(value_); }

    // The value under the key of a dictionary; nil for a missing key or when this
    // is no dictionary.
    const CommandValue& operator[](const std::string& key) const;
    // Numbers other than 0 are true; anything else is false.
    bool asBool() const;
    // Numbers, a floating-point one cut towards 0; anything else is 0.
    int64_t asInteger() const;
    double asDouble() const;
    std::optional<std::string> asText() const;
    // The list, or an empty one.
    const List& asList() const;
    // The list's texts in order, each other element as no text ("").
    std::vector<std::string> asTexts() const;
    // The object when it was stored as exactly this type, else nullptr.
    template <class T>
    std::shared_ptr<T> asObject() const {
        const auto* object = std::get_if<Object>(&value_);
        if (object == nullptr || object->type != std::type_index(typeid(T))) return nullptr;
        return std::static_pointer_cast<T>(object->pointer);
    }

    // Numbers (flags included) by value, texts exactly, dictionaries key by key,
    // lists element by element, objects by identity.
    friend bool operator==(const CommandValue& a, const CommandValue& b);
    // Equal values (==) have equal hashes; unequal ones rarely do.
    std::size_t hash() const;

private:
    struct Object {
        std::shared_ptr<void> pointer;
        std::type_index type;
    };
    std::optional<double> number() const;

    // Dictionaries and lists are shared, so that copies of a value cost no copy of them.
    std::variant<std::monostate, bool, int64_t, double, std::string, std::shared_ptr<const Dictionary>,
                 std::shared_ptr<const List>, Object>
        value_;
};

}  // namespace tovik
