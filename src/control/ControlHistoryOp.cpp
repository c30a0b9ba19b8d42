#include "control/ControlSessionOps.h"

#include "contacts/Contact.h"
#include "control/ControlEventJson.h"
#include "history/History.h"
#include "history/HistoryItem.h"
#include "history/HistoryItemMedia.h"
#include "history/HistoryRow.h"
#include "hub/TovikClient.h"
#include "media/ImageMessage.h"
#include "media/ImageMessageFlags.h"

namespace tovik {

namespace {

// Opening the store may take a while to load its entries.
constexpr double kSwitchGuardSeconds = 10;

nlohmann::ordered_json textOrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json();
}

// A picture keeps its progress in its flags, not in the delivery status the other
// kinds keep: told in the same words.
std::string pictureStatus(const HistoryItemMedia& picture) {
    const int32_t flags = picture.flags();
    if (ImageMessage::hasFailed(flags)) return HistoryItem::statusString(DeliveryStatus::Failed);
    const bool delivered = picture.isIncoming() ? (flags & IF_IMAGE_DOWNLOADED) : (flags & IF_CLIENT_DOWNLOADED);
    const bool sent = picture.isIncoming() ? (flags & IF_THUMBNAIL_DOWNLOADED) : (flags & IF_CLIENT_NOTIFIED);
    return HistoryItem::statusString(delivered ? DeliveryStatus::Delivered
                                     : sent    ? DeliveryStatus::Sent
                                               : DeliveryStatus::None);
}

nlohmann::ordered_json entryLine(const HistoryItem& item) {
    const HistoryRow row = item.serializeDb();
    nlohmann::ordered_json line;
    line["event"] = "history_entry";
    line["kind"] = textOrNull(row.type);
    line["incoming"] = item.isIncoming();
    // Voice entries name their contact through it, the others by name.
    const auto contact = item.getContact();
    line["contact"] = textOrNull(contact ? contact->name() : item.contactName());
    line["time"] = item.getTimestamp().value_or(0);
    if (const auto time = item.getTimestamp()) line["wallTime"] = controlWallTime(*time);
    const auto* picture = dynamic_cast<const HistoryItemMedia*>(&item);
    line["status"] = picture ? pictureStatus(*picture) : HistoryItem::statusString(item.getStatus());
    if (item.isAudio()) line["duration_ms"] = row.duration;
    if (const auto description = item.generateDescription(); !description.empty()) line["text"] = description;
    // The icon the history list shows for the entry's delivery state.
    if (const auto state = item.stateImage(); !state.empty()) line["state_image"] = state;
    return line;
}

// The settings' history switch: stored, then the store opened or closed to match;
// answered once that is done.
void switchHistory(TovikClient& hub, const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply) {
    const auto enable = ControlLineReader::flag(request, "enable");
    if (!enable) return reply->fail("\"enable\" must be true or false");
    hub.enableHistory(*enable, [reply, enable = *enable] { reply->succeed({{"enabled", enable}}); });
}

}  // namespace

void addHistoryOp(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub, ControlReply::Writer writer) {
    reader.addOp("history", [hub, writer](const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply) {
        if (request.contains("enable")) return switchHistory(*hub, request, reply);
        const auto contact = listedContact(request, *hub, reply, true);
        if (!contact) return;
        const auto history = hub->getHistory();
        if (!history || !history->isOpened()) return reply->fail("no history is open (sign in with history on)");
        int count = 0;
        for (const auto& item : history->items().queue()) {
            if (!item || (*contact && !item->matchContact(*contact))) continue;
            writer(ControlReply::line(entryLine(*item)));
            ++count;
        }
        reply->succeed({{"count", count}});
    }, kSwitchGuardSeconds);
}

}  // namespace tovik
