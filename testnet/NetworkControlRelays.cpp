// The control's ops for the links between clients.
#include "testnet/NetworkControl.h"
#include "contacts/Contact.h"

#include "kit/audio/WavFile.h"
#include "testnet/TestNetwork.h"
#include "testnet/VoiceAnalysis.h"

namespace tovik::testnet {

// Checks the kind and the range in one place, so the ops can read all their numbers first and
// refuse once. With most = 1, 0.25 comes back as it is, while 1.5, -0.1 and the text "0.25" give
// nullopt.
std::optional<double> NetworkControl::numberAt(const nlohmann::json& request, const char* key, double most,
                                               double def) {
    const auto found = request.find(key);
    // The default is returned without a range check, so a caller must pass one that suits it.
    if (found == request.end()) return def;
    if (!found->is_number()) return std::nullopt;
    const double value = found->get<double>();
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(value >= 0 && value <= most)) return std::nullopt;
    return value;
}

void NetworkControl::addRelayOps() {
    reader_.addOp("link", [this](const nlohmann::json& request, const auto& reply) {
        const auto to = ControlLineReader::text(request, "to");
        // The limit is the largest uint32_t, which keeps the cast below in range; a fraction is
        // cut off there, 2.7 becoming 2.
        const auto seed = numberAt(request, "seed", 4294967295.0, 1);
        const auto loss = numberAt(request, "loss", 1);
        const auto reorder = numberAt(request, "reorder", 1);
        const auto duplicate = numberAt(request, "duplicate", 1);
        const auto delay = numberAt(request, "delay_ms", 60000);
        const auto jitter = numberAt(request, "jitter_ms", 60000);
        if (!to || to->empty()) return reply->fail("\"to\" must be a user name");
        if (!seed || !loss || !reorder || !duplicate || !delay || !jitter)
            return reply->fail("\"loss\", \"reorder\" and \"duplicate\" must be 0 to 1, \"delay_ms\" and \"jitter_ms\" "
                               "0 to 60000, \"seed\" a number of 0 or more");
        // Every switch the op knows is filled in from this one request. One that names only "loss"
        // therefore passes 0 for the delay, jitter, reorder and duplicate and 1 for the seed, and
        // does not carry over what an earlier op gave.
        LinkFaults faults;
        faults.seed = static_cast<uint32_t>(*seed);
        faults.loss = *loss;
        faults.reorder = *reorder;
        faults.duplicate = *duplicate;
        faults.delayMs = *delay;
        faults.jitterMs = *jitter;
        network_.relays().setFaults(*to, faults);
        reply->succeed();
    });
    // Works on the two files alone and captures nothing of the network, so it can be asked
    // whatever state the clients are in.
    reader_.addOp("compare", [](const nlohmann::json& request, const auto& reply) {
        const auto reference = ControlLineReader::text(request, "reference");
        const auto output = ControlLineReader::text(request, "output");
        if (!reference || !output) return reply->fail("\"reference\" and \"output\" must be WAV file paths");
        std::string error;
        const auto said = kit::audio::WavFile::read(*reference, error);
        // The second file is read only when the first could be, so error still holds the reason of
        // the read that failed.
        const auto played = said ? kit::audio::WavFile::read(*output, error) : std::nullopt;
        if (!said || !played) return reply->fail(error);
        // Each envelope is made with its own file's sample rate, so the two files need not share
        // one; from here on both are counted in windows.
        const auto saidLevels = VoiceAnalysis::envelope(said->samples, static_cast<int32_t>(said->sampleRate));
        const auto playedLevels = VoiceAnalysis::envelope(played->samples, static_cast<int32_t>(played->sampleRate));
        const auto alignment = VoiceAnalysis::align(saidLevels, playedLevels, static_cast<int>(playedLevels.size()));
        // The lag and the silence are counted in windows and turned into milliseconds here. Were a
        // window 20 ms, a lag of 7 windows would be reported as 140. The silence is measured at
        // the lag just found, so the output's delay is not itself taken for a gap.
        reply->succeed({{"correlation", alignment.correlation},
                        {"offset_ms", alignment.lagWindows * VoiceAnalysis::kWindowMs},
                        {"longest_silence_ms", VoiceAnalysis::longestSilenceInSpeech(saidLevels, playedLevels,
                                                                                     alignment.lagWindows) *
                                                   VoiceAnalysis::kWindowMs}});
    });
    reader_.addOp("offline_refusal", [this](const nlohmann::json& request, const auto& reply) {
        const auto to = ControlLineReader::text(request, "to");
        const auto error = request.find("error");
        // A missing "error" is refused and not read as null, so a misspelt key cannot lift a
        // refusal unnoticed.
        if (!to || to->empty() || error == request.end() || !(error->is_string() || error->is_null()))
            return reply->fail("\"to\" must be a user name and \"error\" a text or null");
        // A null becomes nullopt, which makes setRefusal() erase the user's entry; a text replaces
        // the one set before.
        network_.offlineMessages().setRefusal(*to, error->is_null() ? std::nullopt
                                                                    : std::optional(error->get<std::string>()));
        reply->succeed();
    });
    reader_.addOp("offline_alter", [this](const nlohmann::json& request, const auto& reply) {
        const auto to = ControlLineReader::text(request, "to");
        const auto altered = request.find("altered");
        // Only a JSON boolean will do: 1 or "true" is refused, and so is a request that leaves the
        // key out.
        if (!to || to->empty() || altered == request.end() || !altered->is_boolean())
            return reply->fail("\"to\" must be a user name and \"altered\" true or false");
        network_.offlineMessages().setAltered(*to, altered->get<bool>());
        reply->succeed();
    });
    reader_.addOp("standby", [this](const nlohmann::json& request, const auto& reply) {
        const auto to = ControlLineReader::text(request, "to");
        const auto standby = request.find("standby");
        if (!to || to->empty() || standby == request.end() || !standby->is_boolean())
            return reply->fail("\"to\" must be a user name and \"standby\" true or false");
        // Must be given explicitly, since both true and false are settings of their own and the
        // absence of any setting is a third state.
        network_.presence().setStandbyWhenGone(*to, standby->get<bool>());
        reply->succeed();
    });
    reader_.addOp("request", [this](const nlohmann::json& request, const auto& reply) {
        const auto from = ControlLineReader::text(request, "from");
        const auto to = ControlLineReader::text(request, "to");
        if (!from || from->empty() || !to || to->empty()) return reply->fail("\"from\" and \"to\" must be user names");
        // The one who asks comes first, the client who is asked second; both are plain texts, so
        // swapping them would compile.
        network_.presence().addRequester(*from, *to);
        reply->succeed();
    });
    reader_.addOp("conversations", [this](const nlohmann::json& request, const auto& reply) {
        const auto to = ControlLineReader::text(request, "to");
        const auto supported = request.find("supported");
        if (!to || to->empty() || supported == request.end() || !supported->is_boolean())
            return reply->fail("\"to\" must be a user name and \"supported\" true or false");
        // The presence is told what to withhold, so the sense turns round here: supported true
        // withholds nothing (0), false withholds the conversations bit.
        network_.presence().setWithheldFeatures(*to, supported->get<bool>() ? 0 : ContactFeatureConversations);
        reply->succeed();
    });
    reader_.addOp("link_counts", [this](const nlohmann::json& request, const auto& reply) {
        const auto to = ControlLineReader::text(request, "to");
        if (!to || to->empty()) return reply->fail("\"to\" must be a user name");
        // Asked once and kept, so the five figures of the reply come from the same call.
        const auto counts = network_.relays().counts(*to);
        reply->succeed({{"packets", counts.packets},
                        {"lost", counts.lost},
                        {"duplicated", counts.duplicated},
                        {"retransmitted", counts.retransmitted},
                        {"added_ms", counts.addedMs}});
    });
}

}  // namespace tovik::testnet
