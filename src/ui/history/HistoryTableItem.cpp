#include "ui/history/HistoryTableItem.h"

#include <functional>
#include <optional>
#include <string>

#include "foundation/Text.h"
#include "history/HistoryItem.h"

namespace tovik {

namespace {

std::optional<std::string> idOf(const HistoryTableItem& item) { return item.hi ? item.hi->itemId() : std::nullopt; }

}  // namespace

std::shared_ptr<HistoryTableItem> HistoryTableItem::initWithHistoryItem(std::shared_ptr<HistoryItem> item) {
    auto row = std::make_shared<HistoryTableItem>();
    row->hi = std::move(item);
    return row;
}

bool HistoryTableItem::isEqual(const HistoryTableItem& other) const {
    // An entry without an id is the same row only as itself.
    if (this == &other) return true;
    const auto id = idOf(*this);
    return id && text::equalsIgnoreCase(*id, idOf(other));
}

size_t HistoryTableItem::hash() const { return std::hash<std::string>{}(text::foldCase(idOf(*this).value_or(""))); }

}  // namespace tovik
