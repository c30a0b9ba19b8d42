/*
 * Keeps user and channel profiles in memory and answers the packets that query or change them.
 * read() turns a packet into a Request, handle() carries out its command, and the request is
 * recorded even when it could not be read. Pictures and voices are stored beside the profile's
 * JSON and served by a second, HTTP server, whose addresses are written into that JSON. The server
 * callbacks and outside callers share this state under one mutex; the callbacks set from outside
 * are copied under it and called after its release, so they may call back into this object.
 */
#include "testnet/ProfileServer.h"

#include "foundation/JsonHelper.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "kit/clock/Clock.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "testnet/Supernode.h"

#include <cmath>

namespace tovik::testnet {
namespace {

nlohmann::json errorReply(const std::string& text) { return {{TovikProtocol::commandError(), text}}; }

// Splits the packet's text before contentOffset into keys and values at the first colon of each
// line, so a value may contain colons itself: "a:b:c" gives "b:c" under "a". Lines without a colon
// are skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> headerLines(const std::vector<uint8_t>& packet, int64_t contentOffset) {
    std::map<std::string, std::string> lines;
    const std::string text(packet.begin(), packet.begin() + contentOffset);
    size_t start = text.find('\n') + 1;  // behind the magic line
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // On a last line without a newline, end is npos and substr cuts the oversized length to
        // what is left.
        const std::string line = text.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) lines[line.substr(0, colon)] = line.substr(colon + 1);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// A missing key gives 0, and text with no leading number or one out of range gives -1, so a caller
// that needs a positive number can refuse both cases with one test.
int64_t number(const std::map<std::string, std::string>& lines, const std::string& key) {
    const auto it = lines.find(key);
    if (it == lines.end()) return 0;
    try {
        return std::stoll(it->second);
    } catch (const std::exception&) {
        return -1;
    }
}

// The slice a part entry ("offset", "size") names in the parts; nothing when it is
// no such entry or leaves the parts.
std::optional<std::vector<uint8_t>> partOf(const nlohmann::json& entry, const std::vector<uint8_t>& parts) {
    if (!entry.is_object()) return std::nullopt;
    const auto offset = entry.find(TovikProtocol::offset());
    const auto size = entry.find(TovikProtocol::size());
    // Negative numbers and fractions do not count as unsigned in the parsed JSON, so they are
    // refused here, before the conversion to uint64_t.
    if (offset == entry.end() || size == entry.end() || !offset->is_number_unsigned() || !size->is_number_unsigned())
        return std::nullopt;
    const auto from = offset->get<uint64_t>();
    const auto count = size->get<uint64_t>();
    // Comparing with the remaining room avoids from + count, which could wrap around. With 100
    // bytes of parts, offset 90 and size 20 fail because 20 is more than 10; offset 100 with size
    // 0 passes and gives an empty slice.
    if (from > parts.size() || count > parts.size() - from) return std::nullopt;
    return std::vector<uint8_t>(parts.begin() + static_cast<std::ptrdiff_t>(from),
                                parts.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// A web path a channel may have: 1 to 64 letters, digits, "-" or "_".
bool isValidPath(const std::string& path) {
    if (path.empty() || path.size() > 64) return false;
    // Taken as unsigned char because isalnum is undefined for negative values, which a plain char
    // may hold for bytes above 127.
    for (unsigned char c : path)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

}  // namespace

ProfileServer::ProfileServer() : ProfileServer(std::make_shared<RsaKeyPairImpl>(1024)) {}

// Both servers get callbacks into this object: packets go to answer(), page requests to
// itemBytes(). A page request is counted before the bytes are looked up, so one for a missing item
// counts too.
ProfileServer::ProfileServer(std::shared_ptr<RsaKeyPairImpl> loginServerKeys)
    : pair_(std::move(loginServerKeys)),
      server_([this](ProtocolParser& packet) { return answer(packet); }),
      itemPages_([this](bool isChannel, const std::string& name, const std::string& file) {
          {
              // The inner block releases the mutex before itemBytes(), which locks it itself.
              std::lock_guard lock(mutex_);
              ++itemRequests_[{keyOf(name, isChannel), file}];
          }
          return itemBytes(isChannel, name, file);
      }) {}

// Stops both servers while the members their callbacks use still exist.
ProfileServer::~ProfileServer() { stop(); }

bool ProfileServer::start(const std::optional<TlsIdentity>& tls) {
    // The pages go first because a packet can be answered as soon as the packet server runs, and
    // its reply may need the pages' port for an item address. If the packet server then fails, the
    // pages are stopped again, so a false result leaves neither running.
    if (!itemPages_.start()) return false;
    if (server_.start(tls)) return true;
    itemPages_.stop();
    return false;
}

void ProfileServer::stop() {
    server_.stop();
    itemPages_.stop();
}

std::string ProfileServer::publicKeyText() const { return pair_->getKeyPublic()->serialize().value_or(""); }

void ProfileServer::setUserKey(const std::string& username, const std::string& publicKeyText) {
    std::lock_guard lock(mutex_);
    // Stored in lower case, as read() looks names up, so the case of a user name does not matter.
    // A later key replaces the earlier one.
    userKeys_[Utils::toLowerCase(username)] = publicKeyText;
}

void ProfileServer::setChannelProfileChanged(std::function<void(const std::string& channel)> changed) {
    std::lock_guard lock(mutex_);
    channelProfileChanged_ = std::move(changed);
}

void ProfileServer::setProfile(const nlohmann::json& profile) {
    const std::string user = JsonHelper::stringForKey(profile, TovikProtocol::user()).value_or("");
    const std::string channel = JsonHelper::stringForKey(profile, TovikProtocol::channel()).value_or("");
    std::lock_guard lock(mutex_);
    // The channel name counts only when the JSON has no user name. The JSON is replaced as a
    // whole, while items stored earlier for the same key stay.
    profiles_[user.empty() ? keyOf(channel, true) : keyOf(user, false)].profile = profile;
}

void ProfileServer::setVoice(const std::string& name, bool isChannel, std::vector<uint8_t> voice,
                             const std::string& extension) {
    const Key key = keyOf(name, isChannel);
    const auto now = static_cast<int64_t>(std::floor(kit::Clock::now()));
    std::lock_guard lock(mutex_);
    // created() works on the shared map, so the lock has to be taken before it and kept while the
    // reference is in use.
    Stored& stored = created(key, name, now);
    stored.items.voice = std::move(voice);
    stored.profile[TovikProtocol::voice()] = itemUrl(key, "voice." + extension, now);
}

void ProfileServer::setPicture(const std::string& name, bool isChannel, std::vector<uint8_t> picture,
                               std::vector<uint8_t> thumbnail) {
    const Key key = keyOf(name, isChannel);
    const auto now = static_cast<int64_t>(std::floor(kit::Clock::now()));
    std::lock_guard lock(mutex_);
    Stored& stored = created(key, name, now);
    stored.items.picture = std::move(picture);
    stored.items.thumbnail = std::move(thumbnail);
    // Both addresses get the same change time, so picture and thumbnail change address together.
    stored.profile[TovikProtocol::picture()] = itemUrl(key, "picture.jpg", now);
    stored.profile[TovikProtocol::pictureThumbnail()] = itemUrl(key, "thumb.jpg", now);
}

// Finds the profile or begins a new one; the caller must hold the mutex. A new map entry has JSON
// that is no object yet, which is how it is told from an existing profile. Only then are the name,
// in the spelling given, and the creation time set.
ProfileServer::Stored& ProfileServer::created(const Key& key, const std::string& name, int64_t now) {
    Stored& stored = profiles_[key];
    if (!stored.profile.is_object())
        stored.profile = {{key.first ? TovikProtocol::channel() : TovikProtocol::user(), name},
                          {TovikProtocol::created(), now}};
    return stored;
}

void ProfileServer::setGreetingToWav(
    std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>&)> convert) {
    std::lock_guard lock(mutex_);
    greetingToWav_ = std::move(convert);
}

void ProfileServer::setKeyLookup(std::function<std::string(const std::string& username)> lookup) {
    std::lock_guard lock(mutex_);
    keyLookup_ = std::move(lookup);
}

std::optional<nlohmann::json> ProfileServer::profile(const std::string& name, bool isChannel) const {
    std::lock_guard lock(mutex_);
    const auto it = profiles_.find(keyOf(name, isChannel));
    if (it == profiles_.end()) return std::nullopt;
    return it->second.profile;
}

// An unknown profile and a known one without items give the same result here, all items empty;
// profile() tells them apart.
ProfileServer::Items ProfileServer::items(const std::string& name, bool isChannel) const {
    std::lock_guard lock(mutex_);
    const auto it = profiles_.find(keyOf(name, isChannel));
    return it == profiles_.end() ? Items() : it->second.items;
}

int ProfileServer::itemRequests(const std::string& name, bool isChannel, const std::string& file) const {
    std::lock_guard lock(mutex_);
    const auto found = itemRequests_.find({keyOf(name, isChannel), file});
    return found == itemRequests_.end() ? 0 : found->second;
}

std::vector<ProfileServer::Request> ProfileServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// The kind is part of the key, so a user "ann" and a channel "ann" are separate profiles, while
// "Ann" and "ann" of one kind are the same.
ProfileServer::Key ProfileServer::keyOf(const std::string& name, bool isChannel) {
    return {isChannel, Utils::toLowerCase(name)};
}

std::optional<std::vector<uint8_t>> ProfileServer::answer(ProtocolParser& packet) {
    Request request;
    // On failure read() gives the error text, and the request keeps whatever was filled in up to
    // then.
    const auto failure = read(packet, request);
    nlohmann::json reply = failure ? errorReply(*failure) : handle(request);
    {
        std::lock_guard lock(mutex_);
        // Moved only now, as handle() still needed the request, but before the reply is returned,
        // so a client that has its answer finds its request in requests().
        requests_.push_back(std::move(request));
    }
    return Supernode::replyTo(packet, reply.dump());
}

// Fills the request step by step and returns an error text, or nothing on success. The order
// matters: the header's marks of encryption and compression are noted first, because decoding the
// body clears them, and the signature result is set before any check that can return early, so it
// is there for refused requests as well.
std::optional<std::string> ProfileServer::read(ProtocolParser& packet, Request& request) {
    // What the header says of the body, before reading the body makes it plain.
    request.enciphered = !packet.cryptKey().empty();
    request.compressed = packet.inflatedDataSize() > 0;
    std::string keyText;
    std::function<std::string(const std::string&)> lookup;
    {
        std::lock_guard lock(mutex_);
        const auto key = userKeys_.find(Utils::toLowerCase(packet.username()));
        if (key != userKeys_.end()) keyText = key->second;
        lookup = keyLookup_;
    }
    // The lookup is asked only for users without a key set through setUserKey(), and without the
    // lock held.
    if (keyText.empty() && lookup) keyText = lookup(packet.username());
    // A missing key or a wrong signature does not end the reading; handle() asks for a valid
    // signature only where a command changes a profile.
    if (!keyText.empty()) {
        auto userKey = std::make_shared<RsaKeyPublicImpl>();
        request.signatureValid = userKey->deserialize(keyText) && packet.verifySignature(userKey);
    }
    packet.setKeyPair(pair_);
    request.headers = headerLines(packet.getData(), packet.contentOffset());
    const std::string invalid = TovikProtocol::errorInvalid();
    // An enciphered request without this line is refused too, as the missing entry reads as empty
    // text.
    if (request.enciphered && request.headers["ki"] != "1") return invalid;
    // A body that could not be deciphered or inflated keeps its header values.
    if (!packet.cryptKey().empty() || packet.inflatedDataSize() > 0) return invalid;
    const auto body = packet.getBodyCopy().value_or(std::vector<uint8_t>());
    size_t jsonLength = body.size();
    // For this content type the body is JSON followed by raw bytes, and "jl" gives the length of
    // the JSON. With "jl" 40 in a body of 100 bytes, the first 40 are parsed and the other 60
    // become the parts, whose own start is offset 0 for the entries. For other types the whole
    // body is JSON.
    if (request.headers["ct"] == TovikProtocol::contentTypeJsonPlus()) {
        const int64_t length = number(request.headers, "jl");
        // A missing length arrives as 0 and an unreadable one as -1, so both are refused along
        // with one that exceeds the body.
        if (length <= 0 || length > static_cast<int64_t>(body.size())) return invalid;
        jsonLength = static_cast<size_t>(length);
        request.parts.assign(body.begin() + static_cast<std::ptrdiff_t>(jsonLength), body.end());
    }
    auto json = JsonHelper::JSONValue(std::string_view(reinterpret_cast<const char*>(body.data()), jsonLength));
    if (!json || !json->is_object()) return invalid;
    request.body = std::move(*json);
    return std::nullopt;
}

nlohmann::json ProfileServer::handle(const Request& request) {
    const std::string command = JsonHelper::stringForKey(request.body, TovikProtocol::command()).value_or("");
    // The commands that change a profile share one signature check ahead of the dispatch; a new
    // changing command has to be added here as well. Queries and the path check work unsigned.
    const bool signedRequest = command == TovikProtocol::updateProfile() ||
                               command == TovikProtocol::deletePicture() || command == TovikProtocol::deleteVoice();
    if (signedRequest && !request.signatureValid) return errorReply(TovikProtocol::errorUnableToVerify());
    if (command == TovikProtocol::getMetadata()) return getMetadata(request.body);
    if (command == TovikProtocol::updateProfile()) {
        auto answer = updateProfile(request);
        const auto profile = answer.find(TovikProtocol::profile());
        // Only a successful update carries a profile in its answer; an error reply has none and so
        // tells nobody.
        if (profile != answer.end()) {
            const std::string channel = JsonHelper::stringForKey(*profile, TovikProtocol::channel()).value_or("");
            std::function<void(const std::string&)> changed;
            {
                std::lock_guard lock(mutex_);
                changed = channelProfileChanged_;
            }
            // updateProfile() has released the mutex by now, so the callback can read the changed
            // profile through profile().
            if (!channel.empty() && changed) changed(channel);
        }
        return answer;
    }
    if (command == TovikProtocol::deletePicture()) return deleteItem(request, true);
    if (command == TovikProtocol::deleteVoice()) return deleteItem(request, false);
    if (command == TovikProtocol::channelCheckPath()) return checkPath(request.body);
    return errorReply(TovikProtocol::errorUnknown());
}

// Answers only the lists the request asks for. Unknown names are left out without an error: asking
// for users "Ann" and "bob" when only "ann" is stored gives one profile, and when neither is, an
// empty array.
nlohmann::json ProfileServer::getMetadata(const nlohmann::json& body) const {
    nlohmann::json reply = nlohmann::json::object();
    std::lock_guard lock(mutex_);
    for (const bool isChannel : {false, true}) {
        const std::string list = isChannel ? TovikProtocol::channels() : TovikProtocol::users();
        const auto names = JsonHelper::arrayForKey(body, list);
        if (!names) continue;
        nlohmann::json found = nlohmann::json::array();
        for (const auto& name : *names) {
            if (!name.is_string()) continue;
            const auto it = profiles_.find(keyOf(name.get<std::string>(), isChannel));
            if (it != profiles_.end()) found.push_back(it->second.profile);
        }
        reply[list] = std::move(found);
    }
    return reply;
}

// Checks the request, cuts out its items and converts the voice before taking the lock and
// touching the map, so a refused update neither changes a profile nor leaves an empty one behind.
// After that the fields are merged into the stored profile, which is returned whole.
nlohmann::json ProfileServer::updateProfile(const Request& request) {
    const auto metadata = JsonHelper::dictionaryForKey(request.body, TovikProtocol::profile());
    if (!metadata) return errorReply(TovikProtocol::errorInvalid());
    const std::string sender = request.headers.count("un") ? request.headers.at("un") : std::string();
    const std::string channel = JsonHelper::stringForKey(*metadata, TovikProtocol::channel()).value_or("");
    // Without a user name in the profile the sender is meant, so the check below passes.
    const std::string user = JsonHelper::stringForKey(*metadata, TovikProtocol::user()).value_or(sender);
    // A user changes only the own profile.
    if (channel.empty() && Utils::toLowerCase(user) != Utils::toLowerCase(sender))
        return errorReply(TovikProtocol::errorInvalid());

    Items received;
    bool picture = false;
    const auto pictureEntry = request.body.find(TovikProtocol::picture());
    const auto thumbnailEntry = request.body.find(TovikProtocol::pictureThumbnail());
    // Picture and thumbnail go together: when just one is sent, or either names a slice outside
    // the parts, the whole update is refused.
    if (pictureEntry != request.body.end() || thumbnailEntry != request.body.end()) {
        const auto pictureBytes = pictureEntry == request.body.end() ? std::nullopt : partOf(*pictureEntry, request.parts);
        const auto thumbnailBytes =
            thumbnailEntry == request.body.end() ? std::nullopt : partOf(*thumbnailEntry, request.parts);
        if (!pictureBytes || !thumbnailBytes) return errorReply(TovikProtocol::errorInvalid());
        received.picture = *pictureBytes;
        received.thumbnail = *thumbnailBytes;
        picture = true;
    }
    const auto voiceEntry = request.body.find(TovikProtocol::voice());
    const bool voice = voiceEntry != request.body.end();
    if (voice) {
        const auto voiceBytes = partOf(*voiceEntry, request.parts);
        if (!voiceBytes) return errorReply(TovikProtocol::errorInvalid());
        received.voice = *voiceBytes;
    }
    // The name's extension decides the content type the pages serve, so it has to change with the
    // format of the bytes.
    std::string voiceFile = "voice.spx";
    if (voice) {
        std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>&)> convert;
        {
            std::lock_guard lock(mutex_);
            convert = greetingToWav_;
        }
        // Without a converter, or when it returns nothing, the received bytes are kept as they
        // came under the first name.
        if (auto wav = convert ? convert(received.voice) : std::nullopt) {
            received.voice = std::move(*wav);
            voiceFile = "voice.wav";
        }
    }

    // A user's key comes from the sender in the header; a user name in the profile can differ from
    // it only in case by now.
    const Key key = channel.empty() ? keyOf(sender, false) : keyOf(channel, true);
    const auto now = static_cast<int64_t>(std::floor(kit::Clock::now()));
    std::lock_guard lock(mutex_);
    Stored& stored = profiles_[key];
    if (!stored.profile.is_object()) {
        stored.profile = {{key.first ? TovikProtocol::channel() : TovikProtocol::user(), channel.empty() ? sender : channel},
                          {TovikProtocol::created(), now}};
    }
    // Fields that were not sent keep their stored values. The two name fields are skipped, so a
    // profile keeps the spelling it was created with even when an update writes the name in
    // another case.
    for (const auto& [field, value] : metadata->items())
        if (field != TovikProtocol::user() && field != TovikProtocol::channel()) stored.profile[field] = value;
    stored.profile[TovikProtocol::ts()] = now;
    // The delete flag wins over a picture sent in the same request, whose bytes are then
    // discarded.
    if (JsonHelper::boolForKey(request.body, TovikProtocol::deletePicture())) {
        drop(stored, true);
    } else if (picture) {
        stored.items.picture = std::move(received.picture);
        stored.items.thumbnail = std::move(received.thumbnail);
        stored.profile[TovikProtocol::picture()] = itemUrl(key, "picture.jpg", now);
        stored.profile[TovikProtocol::pictureThumbnail()] = itemUrl(key, "thumb.jpg", now);
    }
    // The voice follows the same rule, independently of the picture, so one update can remove one
    // item and set the other.
    if (JsonHelper::boolForKey(request.body, TovikProtocol::deleteVoice())) {
        drop(stored, false);
    } else if (voice) {
        stored.items.voice = std::move(received.voice);
        stored.profile[TovikProtocol::voice()] = itemUrl(key, voiceFile, now);
    }
    return {{TovikProtocol::profile(), stored.profile}};
}

// Takes its target from the header: the channel when there is a "ch" line, otherwise the sender.
// It answers with the remaining profile, or with a not-found error when the profile or the item is
// missing.
nlohmann::json ProfileServer::deleteItem(const Request& request, bool picture) {
    const auto channel = request.headers.find("ch");
    const auto user = request.headers.find("un");
    const Key key = channel != request.headers.end() ? keyOf(channel->second, true)
                                                      : keyOf(user != request.headers.end() ? user->second : "", false);
    std::lock_guard lock(mutex_);
    // find() rather than the index operator, which would create an empty profile for an unknown
    // name.
    const auto it = profiles_.find(key);
    if (it == profiles_.end()) return errorReply(TovikProtocol::notFound());
    Stored& stored = it->second;
    // Whether there is an item is judged by its address in the JSON, not by the stored bytes.
    if (!stored.profile.contains(picture ? TovikProtocol::picture() : TovikProtocol::voice()))
        return errorReply(TovikProtocol::notFound());
    drop(stored, picture);
    stored.profile[TovikProtocol::ts()] = static_cast<int64_t>(std::floor(kit::Clock::now()));
    return {{TovikProtocol::profile(), stored.profile}};
}

// Clears the bytes and their addresses together, so the profile does not go on naming an address
// that answers 404. The caller must hold the mutex.
void ProfileServer::drop(Stored& stored, bool picture) {
    if (picture) {
        stored.items.picture.clear();
        stored.items.thumbnail.clear();
        stored.profile.erase(TovikProtocol::picture());
        stored.profile.erase(TovikProtocol::pictureThumbnail());
    } else {
        stored.items.voice.clear();
        stored.profile.erase(TovikProtocol::voice());
    }
}

nlohmann::json ProfileServer::checkPath(const nlohmann::json& body) const {
    const std::string path = JsonHelper::stringForKey(body, TovikProtocol::path()).value_or("");
    if (!isValidPath(path)) return errorReply(TovikProtocol::errorInvalid() + " path");
    std::lock_guard lock(mutex_);
    for (const auto& [key, stored] : profiles_) {
        if (!key.first) continue;
        const std::string taken = JsonHelper::stringForKey(stored.profile, TovikProtocol::path()).value_or("");
        // Paths are compared without regard to case. A channel without a path gives an empty
        // string, which cannot match because an empty path was refused above. The check reserves
        // nothing, so its answer holds only for the moment.
        if (Utils::toLowerCase(taken) == Utils::toLowerCase(path)) return {{TovikProtocol::available(), false}};
    }
    return {{TovikProtocol::available(), true}};
}

// Builds the address from the lower-case name in the key: "News" with "thumb.jpg" at time
// 1700000000 ends in /profiles/c/news/thumb.jpg?t=1700000000. The time makes the address differ
// after a change in a later second, so a copy cached under the old one is not taken for the new
// item. The port is read now and stays in the stored text, so the pages must be listening before
// an item is set.
std::string ProfileServer::itemUrl(const Key& key, const std::string& file, int64_t timeStamp) const {
    const std::string name = text::urlEncodeUsingEncoding(key.second).value_or(key.second);
    return "http://127.0.0.1:" + std::to_string(itemPages_.port()) + "/profiles/" + (key.first ? "c/" : "u/") + name +
           "/" + file + "?t=" + std::to_string(timeStamp);
}

std::optional<std::vector<uint8_t>> ProfileServer::itemBytes(bool isChannel, const std::string& name,
                                                             const std::string& file) const {
    // The bytes are returned as a copy, so the page server can send them after the lock is gone.
    std::lock_guard lock(mutex_);
    const auto it = profiles_.find(keyOf(name, isChannel));
    if (it == profiles_.end()) return std::nullopt;
    const Items& items = it->second.items;
    if (file == "picture.jpg") return items.picture;
    if (file == "thumb.jpg") return items.thumbnail;
    // The extension is not compared, so "voice.spx" and "voice.wav" both give the voice stored at
    // present.
    if (file.rfind("voice.", 0) == 0) return items.voice;
    return std::nullopt;
}

}  // namespace tovik::testnet
