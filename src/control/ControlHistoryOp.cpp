#include "control/ControlSessionOps.h"

#include "contacts/Contact.h"
#include "history/History.h"
#include "history/HistoryItem.h"
#include "history/HistoryRow.h"
#include "hub/TovikClient.h"

namespace tovik {

namespace {

nlohmann::ordered_json textOrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json();
}

nlohmann::ordered_json entryLine(const HistoryItem& item) {
    const HistoryRow row = item.serializeDb();
    nlohmann::ordered_json line;
    line["event"] = "history_entry";
    line["kind"] = textOrNull(row.type);
    line["incoming"] = item.isIncoming();
    line["contact"] = textOrNull(item.contactName());
    line["from"] = textOrNull(row.from);
    line["to"] = textOrNull(row.to);
    line["time"] = item.getTimestamp().value_or(0);
    line["status"] = HistoryItem::statusString(item.getStatus());
    if (item.isAudio()) line["duration_ms"] = row.duration;
    if (const auto description = item.generateDescription(); !description.empty()) line["text"] = description;
    return line;
}

}  // namespace

void addHistoryOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub, ControlReply::Writer writer) {
    reader.addOp("history", [hub, writer](const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply) {
        const auto contact = listedContact(request, *hub, reply, true);
        if (!contact) return;
        const auto history = hub->getHistory();
        if (!history || !history->isOpened()) return reply->fail("no history is open (sign in first)");
        int count = 0;
        for (const auto& item : history->items().queue()) {
            if (!item || (*contact && !item->matchContact(*contact))) continue;
            writer(ControlReply::line(entryLine(*item)));
            ++count;
        }
        reply->succeed({{"count", count}});
    });
}

}  // namespace tovik
