/*
 * Plays the account side of a supernode for tests: it takes json requests through an answerer
 * registered with the Supernode, applies subscriptions, status and sleep commands to sets and maps
 * in memory, and answers success, a scripted error or nothing. Each request is logged, then
 * matched by its ids against the answers already given, so that a resend changes no state. One
 * mutex guards the logs, the state and the scripted failures, because requests come on the
 * supernode's I/O thread while a test reads and scripts from its own.
 */
#include "testnet/SupernodeCommands.h"

#include "foundation/JsonHelper.h"
#include "testnet/JsonTexts.h"
#include "wire/TovikProtocol.h"

#include <algorithm>
#include <chrono>
#include <cctype>

namespace tovik::testnet {
namespace {

using nlohmann::json;
using P = TovikProtocol;

// A flag of the body; false when absent or of another kind.
bool flagOf(const json& body, const std::string& key) {
    const auto found = body.find(key);
    return found != body.end() && found->is_boolean() && found->get<bool>();
}

// The predicate takes unsigned char because std::isxdigit is undefined for negative values, which
// a plain char of a UTF-8 name can hold.
bool isMd5Hex(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// Channel name -> hash from a "channels" value: a name, an array of names and
// [name, hash] pairs, or a partial subscribe's [name, hash].
std::map<std::string, std::string> channelsOf(const json& value) {
    std::map<std::string, std::string> channels;
    if (value.is_string()) {
        channels[value.get<std::string>()] = "";
    } else if (value.is_array()) {
        const auto texts = textsOf(value);
        // Two texts are ambiguous, and the form of the second decides: ["news", 32 hex digits] is
        // one channel with its hash, while ["news", "music"] falls through to the loop and gives
        // two channels with empty hashes. A two-name list whose second name is itself 32 hex
        // digits is therefore read as a pair.
        if (texts.size() == 2 && value.size() == 2 && isMd5Hex(texts[1])) return {{texts[0], texts[1]}};
        for (const auto& item : value) {
            if (item.is_string()) channels[item.get<std::string>()] = "";
            const auto pair = textsOf(item);
            if (item.is_array() && pair.size() == 2) channels[pair[0]] = pair[1];
        }
    }
    return channels;
}

// The keys that subscribeLocked handles itself; every other key of a subscription lands in
// settings_. A key newly handled there has to be added here too, or it is also recorded as a
// setting.
bool isListKey(const std::string& key) {
    return key == P::command() || key == P::keepExisting() || key == P::finalPart() || key == P::users() ||
           key == P::awaitingAuthorization() || key == P::channels() || key == P::ignoreList() ||
           key == P::decline() || key == P::readOnly();
}

}  // namespace

SupernodeCommands::SupernodeCommands(Supernode& supernode) : supernode_(supernode) {
    // The lambda holds this, so the registration must not outlive the object; the destructor
    // withdraws it by this number.
    answererNumber_ = supernode_.addRequestAnswerer(
        [this](const ReceivedRequest& request) -> std::optional<std::vector<std::vector<uint8_t>>> {
            // Without exceptions, a body that is no json (a picture's bytes, or an empty one)
            // becomes a discarded value. It is no object, so it changes no state, yet it is still
            // logged and numbered.
            const json body = json::parse(request.body, nullptr, false);
            std::optional<std::string> reply;
            {
                // Logging and applying happen under one lock, so whoever sees the new body in
                // waitForBodies also finds the state it led to.
                std::lock_guard lock(mutex_);
                bodies_.push_back(request.body);
                // A connection of its own carries no ids and is never resent.
                const std::string ids = request.connectionId.empty()
                                            ? "#" + std::to_string(bodies_.size())
                                            : request.connectionId + "/" + request.confirmationId;
                // A resend of a request already answered is the same command again.
                if (!answers_.count(ids)) taken_.push_back(request.body);
                reply = replyLocked(ids, body);
            }
            changed_.notify_all();
            if (!reply) return std::nullopt;
            // An empty text marks a silenced command: the empty list ends the matter without an
            // answer, whereas nullopt above would let another answerer or the switches reply.
            if (reply->empty()) return std::vector<std::vector<uint8_t>>{};
            return std::vector<std::vector<uint8_t>>{Supernode::replyTo(request, *reply)};
        });
}

// Needs mutex_ held. A scripted failure by number goes first, then silence, then a failure by
// command, and only then is the command carried out; a failed request thus leaves the state as it
// was.
std::optional<std::string> SupernodeCommands::replyLocked(const std::string& ids, const json& body) {
    // A resend (same ids) gets the answer of the first copy and changes nothing.
    if (auto answered = answers_.find(ids); answered != answers_.end()) return answered->second;
    // Counts distinct requests with a recorded outcome, from 1. With one recorded, the next new
    // request is number 2 and meets failRequest(2, ...); resends and silenced requests do not
    // advance the count.
    const size_t number = answers_.size() + 1;
    std::optional<std::string> reply;
    if (auto failure = failures_.find(number); failure != failures_.end()) {
        reply = P::getErrorMessage(failure->second);
    } else if (body.is_object()) {
        const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
        if (silent_.count(command)) return std::string();  // not taken: a later resend counts
        if (const auto failing = failingCommands_.find(command); failing != failingCommands_.end())
            reply = P::getErrorMessage(failing->second);
        else
            reply = answerLocked(body);
    }
    // Recorded even when it is nullopt, so that a resend of a request left to others is left to
    // them again.
    answers_[ids] = reply;
    return reply;
}

// Runs before the members are destroyed, while the lambda's pointer is still good; the supernode
// must therefore outlive this object.
SupernodeCommands::~SupernodeCommands() { supernode_.removeRequestAnswerer(answererNumber_); }

std::optional<std::string> SupernodeCommands::answerLocked(const json& body) {
    const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
    if (command == P::subscribe()) {
        subscribeLocked(body);
    } else if (command == P::partialUnsubscribe()) {
        unsubscribeLocked(body);
    } else if (command == P::unsubscribe()) {
        // The ignore list, the declined names and the settings survive a full unsubscribe.
        users_.clear();
        awaiting_.clear();
        channels_.clear();
        readOnly_.clear();
    } else if (command == P::statusUpdate()) {
        // A redirect is only added to the list; the last status stays. Any other update replaces
        // the status whole, without merging.
        if (body.contains(P::redirectTo())) {
            redirects_.push_back(textsOf(body[P::redirectTo()]));
        } else {
            status_ = body;
        }
    } else if (command == P::sleep() || command == P::wake()) {
        asleep_ = command == P::sleep();
    } else if (command == P::findNode()) {
        const auto found = locations_.find(JsonHelper::stringForKey(body, P::userName()).value_or(""));
        // An unknown user gets an empty location list, not an error. Names are matched exactly,
        // case included.
        return json{{P::location(), found == locations_.end() ? std::vector<std::string>{} : found->second}}.dump();
    } else {
        return std::nullopt;
    }
    return TovikProtocol::getSuccessMessage();
}

void SupernodeCommands::subscribeLocked(const json& body) {
    const bool keepExisting = flagOf(body, P::keepExisting());
    // A replacing subscription may come in parts, and only its first part clears. Part 1 without
    // the final flag clears and sets replacing_; part 2 with the flag adds to it and resets
    // replacing_; the next one without keepExisting clears again. Parts with keepExisting leave
    // replacing_ untouched.
    if (!keepExisting && !replacing_) {
        users_.clear();
        awaiting_.clear();
        channels_.clear();
        readOnly_.clear();
        ignores_.clear();
    }
    if (!keepExisting) replacing_ = !flagOf(body, P::finalPart());
    if (body.contains(P::users()))
        for (const auto& name : textsOf(body[P::users()])) {
            users_.insert(name);
            // The order of these steps matters: a subscribed name stops awaiting, but one that the
            // same body also lists as awaiting is put back below, and a decline, handled last,
            // removes it again.
            awaiting_.erase(name);
        }
    if (body.contains(P::awaitingAuthorization()))
        for (const auto& name : textsOf(body[P::awaitingAuthorization()])) awaiting_.insert(name);
    if (body.contains(P::channels())) {
        for (const auto& [name, hash] : channelsOf(body[P::channels()])) {
            channels_[name] = hash;
            if (flagOf(body, P::readOnly())) readOnly_.insert(name);
        }
    }
    if (body.contains(P::ignoreList()))
        for (const auto& name : textsOf(body[P::ignoreList()])) ignores_.insert(name);
    if (body.contains(P::decline()))
        for (const auto& name : textsOf(body[P::decline()])) {
            declined_.insert(name);
            awaiting_.erase(name);
        }
    // Settings merge over all subscriptions, the later value winning; clearing the lists does not
    // reset them.
    for (const auto& [key, value] : body.items())
        if (!isListKey(key)) settings_[key] = value;
}

void SupernodeCommands::unsubscribeLocked(const json& body) {
    if (body.contains(P::users()))
        for (const auto& name : textsOf(body[P::users()])) {
            users_.erase(name);
            awaiting_.erase(name);
        }
    if (body.contains(P::channels()))
        for (const auto& name : textsOf(body[P::channels()])) {
            channels_.erase(name);
            readOnly_.erase(name);
        }
}

// Has to be called before that request arrives: each number comes up once, and a number already
// passed has no effect.
void SupernodeCommands::failRequest(size_t number, std::string error) {
    std::lock_guard lock(mutex_);
    failures_[number] = std::move(error);
}

// Lifting the failure helps new requests only; a resend of one that already failed hears its
// recorded error again.
void SupernodeCommands::failCommand(const std::string& command, std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    if (error) failingCommands_[command] = std::move(*error);
    else failingCommands_.erase(command);
}

// No outcome is recorded while silent, so once the silence is lifted a resend with the same ids is
// carried out as a new request.
void SupernodeCommands::setSilent(const std::string& command, bool silent) {
    std::lock_guard lock(mutex_);
    if (silent) silent_.insert(command);
    else silent_.erase(command);
}

void SupernodeCommands::setLocations(const std::string& username, std::vector<std::string> locations) {
    std::lock_guard lock(mutex_);
    locations_[username] = std::move(locations);
}

// Every copy received, resends included; takenBodies() leaves out resends whose outcome was
// already recorded.
std::vector<std::string> SupernodeCommands::bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
}

std::vector<std::string> SupernodeCommands::takenBodies() const {
    std::lock_guard lock(mutex_);
    return taken_;
}

std::vector<json> SupernodeCommands::commandsNamed(const std::string& command) const {
    std::vector<json> named;
    // takenBodies() locks and hands over a copy, so the parsing here runs without holding up the
    // I/O thread.
    for (const auto& text : takenBodies()) {
        const json body = json::parse(text, nullptr, false);
        if (body.is_object() && JsonHelper::stringForKey(body, P::command()).value_or("") == command)
            named.push_back(body);
    }
    return named;
}

std::set<std::string> SupernodeCommands::users() const {
    std::lock_guard lock(mutex_);
    return users_;
}

std::set<std::string> SupernodeCommands::awaitingAuthorization() const {
    std::lock_guard lock(mutex_);
    return awaiting_;
}

std::map<std::string, std::string> SupernodeCommands::channels() const {
    std::lock_guard lock(mutex_);
    return channels_;
}

std::set<std::string> SupernodeCommands::readOnlyChannels() const {
    std::lock_guard lock(mutex_);
    return readOnly_;
}

std::set<std::string> SupernodeCommands::ignoreList() const {
    std::lock_guard lock(mutex_);
    return ignores_;
}

std::set<std::string> SupernodeCommands::declined() const {
    std::lock_guard lock(mutex_);
    return declined_;
}

json SupernodeCommands::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

json SupernodeCommands::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

bool SupernodeCommands::asleep() const {
    std::lock_guard lock(mutex_);
    return asleep_;
}

std::vector<std::vector<std::string>> SupernodeCommands::redirects() const {
    std::lock_guard lock(mutex_);
    return redirects_;
}

// Counts resends too and waits in real time; false when the bound passes with fewer than count
// bodies.
bool SupernodeCommands::waitForBodies(size_t count, double boundSeconds) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(boundSeconds), [&] { return bodies_.size() >= count; });
}

}  // namespace tovik::testnet
