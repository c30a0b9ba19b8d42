#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tovik {

// An optional text in the room of one pointer: nothing, the empty text, or one heap
// block holding the length and the bytes. The contact model has many text fields
// that are mostly unset, where a std::optional<std::string> takes 40 bytes each.
class CompactText {
public:
    CompactText() = default;
    explicit CompactText(const std::optional<std::string>& text) {
        if (!text) return;
        if (text->empty()) {
            data_ = &emptyMark_;
            return;
        }
        size_t size = text->size();
        data_ = new char[sizeof size + size];
        std::memcpy(data_, &size, sizeof size);
        std::memcpy(data_ + sizeof size, text->data(), size);
    }
    CompactText(CompactText&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
    CompactText& operator=(CompactText&& other) noexcept {
        swap(other);
        return *this;
    }
    CompactText(const CompactText&) = delete;
    CompactText& operator=(const CompactText&) = delete;
    ~CompactText() {
        if (data_ != &emptyMark_) delete[] data_;
    }

    std::optional<std::string> get() const {
        const auto text = view();
        return text ? std::optional<std::string>(*text) : std::nullopt;
    }
    // The text in place, valid while this holds it.
    std::optional<std::string_view> view() const {
        if (data_ == nullptr) return std::nullopt;
        if (data_ == &emptyMark_) return std::string_view();
        size_t size = 0;
        std::memcpy(&size, data_, sizeof size);
        return std::string_view(data_ + sizeof size, size);
    }
    // Asks the processor to fetch the text's block, for a reader of many that will
    // soon read this one.
    void prefetch() const {
        if (data_ != nullptr) __builtin_prefetch(data_);
    }
    void swap(CompactText& other) noexcept { std::swap(data_, other.data_); }

private:
    // Where data_ points for the empty text, which needs no block of its own.
    static inline char emptyMark_ = 0;
    char* data_ = nullptr;
};

}  // namespace tovik
