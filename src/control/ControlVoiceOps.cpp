#include "control/ControlVoiceOps.h"

#include "control/ControlSessionOps.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/audio/AudioDevice.h"
#include "kit/runloop/RunLoop.h"

namespace tovik {

namespace {

// Writes the line on the main run loop, where every other line is written.
void writeOnMain(const ControlReply::Writer& writer, nlohmann::ordered_json line) {
    kit::RunLoop::main()->perform([writer, line = std::move(line)] { writer(ControlReply::line(line)); });
}

}  // namespace

void addVoiceOps(ControlLineReader& reader, const std::shared_ptr<TovikClient>& hub, ControlReply::Writer writer) {
    auto& device = kit::audio::AudioDevice::instance();
    device.setTimelineListener([writer](double start) {
        writeOnMain(writer, {{"event", "audio_in_start"}, {"monotonic", start}});
    });
    device.virtualBackend()->setSegmentListener([writer](const std::filesystem::path& file, double start) {
        writeOnMain(writer, {{"event", "audio_out_segment"}, {"file", file.string()}, {"monotonic", start}});
    });
    reader.addOp("talk", [hub](const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply) {
        const auto contact = listedContact(request, *hub, reply, false);
        if (!contact) return;
        // The first press asks for the microphone, as the platform would.
        if (!Tovik::isMicrophoneEnabled()) SystemHelper::requestMicrophone();
        hub->messageStart(*contact, nullptr, std::nullopt, 0);
        reply->succeed();
    });
    reader.addOp("release", [hub](const nlohmann::json&, const std::shared_ptr<ControlReply>& reply) {
        hub->messageEnd();
        reply->succeed();
    });
}

}  // namespace tovik
