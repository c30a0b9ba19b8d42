// Feeds arbitrary bytes as one line of the control through its reader, with ops
// that read every member kind and name event types as the client's ops do: every
// line gets exactly one reply, a JSON object of one line whose "ok" is a flag, an
// error reply carries an "error" text, and the id a reply carries is a text or a
// number within 2^53. An input of odd length is first padded with spaces to the
// longest line and cut from the input's bytes as the control reads them: it comes
// whole, and one byte more is refused.
#include "FuzzSupport.h"

#include "control/ControlEventWriter.h"
#include "control/ControlLineReader.h"
#include "control/ControlLineSplitter.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace tovik;

const ControlLineReader& reader() {
    static const ControlLineReader made = [] {
        ControlLineReader ops;
        const auto readAll = [](const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply) {
            nlohmann::ordered_json fields;
            for (const auto& [key, value] : request.items()) {
                const char* name = key.c_str();
                if (const auto text = ControlLineReader::text(request, name)) fields[key] = *text;
                else if (const auto integer = ControlLineReader::integer(request, name)) fields[key] = *integer;
                else if (const auto number = ControlLineReader::number(request, name)) fields[key] = *number;
                else if (const auto flag = ControlLineReader::flag(request, name)) fields[key] = *flag;
            }
            reply->succeed(fields);
        };
        ops.addOp("signin", readAll);
        ops.addOp(
            "wait",
            [](const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply) {
                const auto it = request.find("event");
                if (it == request.end() || !ControlEventWriter::typeOf(*it)) return reply->fail("no such event");
                reply->succeed();
            },
            10);
        return ops;
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

namespace {

// Cuts text and a line break as the control's input does, in chunks of 64 KiB.
std::vector<ControlLineSplitter::Line> cut(const std::string& text) {
    ControlLineSplitter splitter;
    std::vector<ControlLineSplitter::Line> lines;
    const std::string input = text + "\n";
    for (size_t at = 0; at < input.size(); at += 65536)
        for (auto& line : splitter.append(std::string_view(input).substr(at, 65536))) lines.push_back(std::move(line));
    for (auto& line : splitter.finish()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line = fuzz::textOf(data, size);
    constexpr size_t kBound = ControlLineSplitter::kLongestLine;
    if (size % 2 == 1 && line.find('\n') == std::string::npos && line.size() <= kBound) {
        line.append(kBound - line.size(), ' ');
        auto lines = cut(line);
        fuzz::require(lines.size() == 1 && !lines.front().tooLong && lines.front().text == line);
        lines = cut(line + " ");
        fuzz::require(lines.size() == 1 && lines.front().tooLong && lines.front().text.empty());
    }
    std::vector<std::string> written;
    const auto handled = reader().handle(line, [&](const std::string& text) { written.push_back(text); });
    fuzz::require(written.size() == 1 && handled.reply && handled.reply->answered());
    fuzz::require(written.front().find('\n') == std::string::npos);
    const auto reply = nlohmann::json::parse(written.front(), nullptr, false);
    fuzz::require(reply.is_object() && reply.contains("ok") && reply["ok"].is_boolean());
    if (!reply["ok"].get<bool>()) fuzz::require(reply.contains("error") && reply["error"].is_string());
    fuzz::require(handled.guardSeconds >= 0 && handled.guardSeconds <= ControlLineReader::kLongestGuardSeconds);
    if (reply.contains("id")) {
        const auto& id = reply["id"];
        fuzz::require(id.is_string() || (id.is_number() && std::abs(id.get<double>()) <= 9007199254740992.0));
    }
    const auto request = nlohmann::json::parse(line, nullptr, false);
    if (request.is_object() && request.contains("id") && request["id"].is_string() && reply["ok"].get<bool>())
        fuzz::require(reply.contains("id") && reply["id"] == request["id"]);
    return 0;
}
