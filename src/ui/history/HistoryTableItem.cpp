#include "ui/history/HistoryTableItem.h"

#include <functional>
#include <optional>
#include <string>

#include "foundation/Text.h"
#include "history/HistoryItem.h"

namespace tovik {

std::shared_ptr<HistoryTableItem> HistoryTableItem::initWithHistoryItem(std::shared_ptr<HistoryItem> item) {
    auto row = std::make_shared<HistoryTableItem>();
    row->hi = std::move(item);
    return row;
}

const std::optional<std::string>& HistoryTableItem::foldedId() const {
    auto id = hi ? hi->itemId() : std::nullopt;
    if (id != id_ || (id && !folded_)) {
        folded_ = id ? std::optional<std::string>(text::foldCase(*id)) : std::nullopt;
        id_ = std::move(id);
    }
    return folded_;
}

// Folded texts are equal exactly when the texts are equal ignoring case.
bool HistoryTableItem::isEqual(const HistoryTableItem& other) const {
    // An entry without an id is the same row only as itself.
    if (this == &other) return true;
    const auto& id = foldedId();
    return id && id == other.foldedId();
}

size_t HistoryTableItem::hash() const { return std::hash<std::string>{}(foldedId().value_or("")); }

}  // namespace tovik
