#include "control/ControlVoiceOps.h"

#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "control/ControlEventJson.h"
#include "control/ControlSessionOps.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/Event.h"
#include "kit/audio/AudioDevice.h"
#include "kit/runloop/RunLoop.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"

#include <utility>
#include <vector>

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

// Answers a talk once the engine has taken the press up, which it announces as a
// change of the message state: ok when the contact's message is the one going out,
// else an error. Main thread, where the bus delivers and the ops run.
class TalkStarts : public EventListener {
public:
    explicit TalkStarts(std::weak_ptr<TovikClient> hub) : hub_(std::move(hub)) {}

    void expect(std::shared_ptr<Contact> contact, Reply reply) { pending_.emplace_back(std::move(contact), std::move(reply)); }

    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (!event || event->type() != EVENT_MESSAGE_STATE_CHANGED || pending_.empty()) return;
        const auto hub = hub_.lock();
        const auto out = hub ? hub->getMessageManager()->getActiveMessageOut() : nullptr;
        for (const auto& [contact, reply] : std::exchange(pending_, {})) {
            if (out && out->contact() == contact) reply->succeed({{"contact", nameOf(*contact)}});
            else reply->fail("the message to " + nameOf(*contact) + " did not begin (the log says why)");
        }
    }

private:
    const std::weak_ptr<TovikClient> hub_;
    std::vector<std::pair<std::shared_ptr<Contact>, Reply>> pending_;
};

// Why a press to the contact would send nothing now, or nothing.
std::optional<std::string> whyNotTalk(const TovikClient& hub, const Contact& contact) {
    if (!hub.signedIn()) return "not signed in: sign in first";
    const auto& engine = *hub.getMessageManager();
    if (engine.getActiveMessageOut() || engine.isConnecting() || engine.isSending())
        return std::string("a message is being sent: release it first");
    if (contact.cType() != ContactTypeUser || contact.isEcho()) return std::nullopt;
    if (!contact.isOnline() && contact.codecMask() == 0)
        return "no presence of " + nameOf(contact) + " has come yet: talk once EVENT_CONTACTS_CHANGED names him";
    if (!hub.isDirectCommunicationAllowed() && !contact.isReplying() && !ContactList::isEchoName(contact.name()))
        return std::string("this account may not message users directly");
    return std::nullopt;
}

}  // namespace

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
    auto starts = std::make_shared<TalkStarts>(hub);
    hub->addListener(starts);
    reader.addOp(
        "talk",
        [hub, starts](const nlohmann::json& request, const Reply& reply) {
            const auto contact = listedContact(request, *hub, reply, false);
            if (!contact) return;
            if (const auto why = whyNotTalk(*hub, **contact)) return reply->fail(*why);
            // The first press asks for the microphone, as the platform would.
            if (!Tovik::isMicrophoneEnabled()) SystemHelper::requestMicrophone();
            if (!Tovik::isMicrophoneEnabled()) return reply->fail("the microphone is not allowed");
            starts->expect(*contact, reply);
            hub->messageStart(*contact, nullptr, std::nullopt, 0);
        },
        kTalkGuardSeconds);
    reader.addOp("release", [hub](const nlohmann::json&, const Reply& reply) {
        if (!hub->getMessageManager()->getActiveMessageOut()) return reply->fail("no message is being sent");
        hub->messageEnd();
        reply->succeed();
    });
}

}  // namespace tovik
