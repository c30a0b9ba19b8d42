#pragma once

#include "testnet/PacketServer.h"
#include "testnet/ProfileItemPages.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace tovik {
class RsaKeyPairImpl;
}

namespace tovik::testnet {

// The profile server: keeps user and channel profiles with their picture, thumbnail
// and voice greeting, and answers "get_metadata", "update_profile" (JSON followed
// by the raw parts at the offsets it names), "delete_picture", "delete_voice" and
// "channel_check_path", over plain TCP or TLS. The items themselves are served
// over plain HTTP (ProfileItemPages) at the addresses the profiles name. A body may come enciphered under an
// AES key wrapped with the login server's key (key index 1), whose pair this server
// holds: the client under test must use publicKeyText() as its login-server key.
// Bodies may come deflated. Updates and deletions must be signed by the sender's key (setUserKey);
// otherwise the answer is {"error": "unable to verify"}. Unreadable packets get
// {"error": "invalid"}, unknown commands {"error": "unknown"}.
//
// Every operation may be called from any thread; requests are answered on the
// listener's I/O thread.
class ProfileServer {
public:
    // One request as the server read it.
    struct Request {
        // Every header line, as sent.
        std::map<std::string, std::string> headers;
        // The JSON part of the plain body; null when it could not be read.
        nlohmann::json body;
        // The bytes behind the JSON of a "j+" body.
        std::vector<uint8_t> parts;
        bool enciphered = false;
        bool compressed = false;
        // Signed, and the signature verifies with the sender's key.
        bool signatureValid = false;
    };
    // The raw items of one profile.
    struct Items {
        std::vector<uint8_t> picture;
        std::vector<uint8_t> thumbnail;
        std::vector<uint8_t> voice;
    };

    ProfileServer();
    // Reads the bodies enciphered under the login servers' key with their pair.
    explicit ProfileServer(std::shared_ptr<RsaKeyPairImpl> loginServerKeys);
    ~ProfileServer();
    // Over TLS when an identity is given.
    bool start(const std::optional<TlsIdentity>& tls = std::nullopt);
    void stop();
    std::string address() const { return server_.address(); }
    // The public half of the login-server key pair, as a key text.
    std::string publicKeyText() const;

    // Signatures of that user are checked with this key text.
    void setUserKey(const std::string& username, const std::string& publicKeyText);
    // Where the key text of a user without a key set here comes from (the login
    // servers a client registers with); "" for none. Called on the listener's thread.
    void setKeyLookup(std::function<std::string(const std::string& username)> lookup);
    // What an uploaded greeting is turned into and served as "voice.wav", as the
    // service hands out files that players read; an upload it gives nothing for is
    // kept as it came ("voice.spx"), as without one. Called on the listener's thread.
    void setGreetingToWav(std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>&)> convert);
    // Told the channel's name after an upload changed its profile. Called on the
    // listener's thread, outside the server's lock.
    void setChannelProfileChanged(std::function<void(const std::string& channel)> changed);
    // Stores a profile as it is (named by "user" or "channel"), without items.
    void setProfile(const nlohmann::json& profile);
    // Gives a stored profile a voice greeting of that file type ("wav", "mp3", as a
    // sound fixture would be), served as "voice.<extension>"; creates the profile
    // when there is none.
    void setVoice(const std::string& name, bool isChannel, std::vector<uint8_t> voice, const std::string& extension);
    // Gives a stored profile a picture and its thumbnail (JPEG), as an upload does;
    // creates the profile when there is none.
    void setPicture(const std::string& name, bool isChannel, std::vector<uint8_t> picture,
                    std::vector<uint8_t> thumbnail);
    std::optional<nlohmann::json> profile(const std::string& name, bool isChannel) const;
    Items items(const std::string& name, bool isChannel) const;
    std::vector<Request> requests() const;
    // How many times an item file of a profile ("picture.jpg", "thumb.jpg",
    // "voice.<extension>") was asked for over HTTP, served or not.
    int itemRequests(const std::string& name, bool isChannel, const std::string& file) const;

private:
    struct Stored {
        nlohmann::json profile;
        Items items;
    };
    using Key = std::pair<bool, std::string>;  // is a channel, the lower-case name

    std::optional<std::vector<uint8_t>> answer(ProtocolParser& packet);
    // Fills the request from the packet; the error text when it cannot be read.
    std::optional<std::string> read(ProtocolParser& packet, Request& request);
    nlohmann::json handle(const Request& request);
    nlohmann::json getMetadata(const nlohmann::json& body) const;
    nlohmann::json updateProfile(const Request& request);
    nlohmann::json deleteItem(const Request& request, bool picture);
    // Removes the picture with its thumbnail, or the voice greeting.
    static void drop(Stored& stored, bool picture);
    // The stored profile of the key, made with its name and creation time when there
    // is none. Under the lock.
    Stored& created(const Key& key, const std::string& name, int64_t now);
    nlohmann::json checkPath(const nlohmann::json& body) const;
    // The item URL of a profile, with the change time as its query.
    std::string itemUrl(const Key& key, const std::string& file, int64_t timeStamp) const;
    static Key keyOf(const std::string& name, bool isChannel);
    // The bytes ProfileItemPages serves for an item file of a profile.
    std::optional<std::vector<uint8_t>> itemBytes(bool isChannel, const std::string& name,
                                                  const std::string& file) const;

    const std::shared_ptr<RsaKeyPairImpl> pair_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> userKeys_;
    std::function<std::string(const std::string&)> keyLookup_;
    std::function<void(const std::string&)> channelProfileChanged_;
    std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>&)> greetingToWav_;
    std::map<Key, Stored> profiles_;
    std::vector<Request> requests_;
    std::map<std::pair<Key, std::string>, int> itemRequests_;  // by profile and file
    PacketServer server_;
    ProfileItemPages itemPages_;
};

}  // namespace tovik::testnet
