#include "control/ControlVoiceOps.h"

#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "control/ControlEventJson.h"
#include "control/ControlSessionOps.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/audio/AudioDevice.h"
#include "kit/runloop/RunLoop.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"

#include <utility>

namespace tovik {

namespace {

using Reply = std::shared_ptr<ControlReply>;

// The engine takes a press up on its own queue, and a slow network may hold the begin.
constexpr double kTalkGuardSeconds = 10;

// Writes the line on the main run loop, where every other line is written.
void writeOnMain(const ControlReply::Writer& writer, nlohmann::ordered_json line) {
    kit::RunLoop::main()->perform([writer, line = std::move(line)] { writer(ControlReply::line(line)); });
}

std::string nameOf(const Contact& contact) { return contact.name().value_or(""); }

// Why a press to the contact would send nothing now, or nothing.
std::optional<std::string> whyNotTalk(const TovikClient& hub, const Contact& contact) {
    if (!hub.signedIn()) return "not signed in: sign in first";
    if (messageUnderWay(hub)) return std::string("a message is being sent: release it first");
    if (contact.cType() != ContactTypeUser || contact.isEcho()) return std::nullopt;
    if (!contact.isOnline() && contact.codecMask() == 0)
        return "no presence of " + nameOf(contact) + " has come yet: talk once EVENT_CONTACTS_CHANGED names him";
    if (!hub.isDirectCommunicationAllowed() && !contact.isReplying() && !ContactList::isEchoName(contact.name()))
        return std::string("this account may not message users directly");
    return std::nullopt;
}

}  // namespace

bool messageUnderWay(const TovikClient& hub) {
    const auto& engine = *hub.getMessageManager();
    return engine.getActiveMessageOut() || engine.isConnecting() || engine.isSending();
}

void addVoiceOps(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub, ControlReply::Writer writer) {
    auto& device = kit::audio::AudioDevice::instance();
    device.setTimelineListener([writer](double start) {
        writeOnMain(writer,
                    {{"event", "audio_in_start"}, {"monotonic", start}, {"wallTime", controlWallTimeOfMonotonic(start)}});
    });
    device.virtualBackend()->setSegmentListener([writer](const std::filesystem::path& file, double start) {
        writeOnMain(writer, {{"event", "audio_out_segment"},
                             {"file", file.string()},
                             {"monotonic", start},
                             {"wallTime", controlWallTimeOfMonotonic(start)}});
    });
    reader.addOp(
        "talk",
        [hub](const nlohmann::json& request, const Reply& reply) {
            const auto contact = listedContact(request, *hub, reply, false);
            if (!contact) return;
            if (const auto why = whyNotTalk(*hub, **contact)) return reply->fail(*why);
            // The first press asks for the microphone, as the platform would.
            if (!Tovik::isMicrophoneEnabled()) SystemHelper::requestMicrophone();
            if (!Tovik::isMicrophoneEnabled()) return reply->fail("the microphone is not allowed");
            hub->messageStart(*contact, nullptr, std::nullopt, 0);
            // The engine takes the press up on its own serial queue: behind it, the
            // start has begun the contact's message or let it go.
            const std::shared_ptr<Contact> listed = *contact;
            hub->getMessageManager()->afterQueuedWork([weak = std::weak_ptr<TovikClient>(hub), listed, reply] {
                const auto self = weak.lock();
                const auto out = self ? self->getMessageManager()->getActiveMessageOut() : nullptr;
                const bool begun = out && out->contact() == listed;
                kit::RunLoop::main()->perform([listed, reply, begun] {
                    if (begun) reply->succeed({{"contact", nameOf(*listed)}});
                    else reply->fail("the message to " + nameOf(*listed) + " did not begin (the log says why)");
                });
            });
        },
        kTalkGuardSeconds);
    reader.addOp("release", [hub](const nlohmann::json&, const Reply& reply) {
        if (!hub->getMessageManager()->getActiveMessageOut()) return reply->fail("no message is being sent");
        hub->messageEnd();
        reply->succeed();
    });
}

}  // namespace tovik
