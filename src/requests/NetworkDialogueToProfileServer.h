#pragma once

#include "requests/NetworkDialogue.h"

#include <nlohmann/json.hpp>

namespace tovik {

// The base of the requests to the profile server: one context, the profile
// server's address over a TCP connection of the request's own with the hub's TLS
// use towards the login server and the consumer edition's TLS realm. Off TLS the
// body goes enciphered under a fresh AES key wrapped with the built-in login-server
// key, and the packet is signed unless the subclass says otherwise; over TLS it is
// neither. Every body but a profile update (JSON followed by raw parts) is
// deflated. A JSON reply without an error text is kept whole for the subclass.
//
// The subclass sets its fields in its constructor; the request thread reads them
// and stores the reply; the caller reads the results after completion.
class NetworkDialogueToProfileServer : public NetworkDialogue {
public:
    // What a request concerns, also the packet builder's type argument.
    static constexpr int kItemNone = -1;     // a plain JSON body
    static constexpr int kItemProfile = 1;   // JSON followed by picture, thumbnail and voice bytes
    static constexpr int kItemPicture = 2;
    static constexpr int kItemVoice = 3;

    explicit NetworkDialogueToProfileServer(std::shared_ptr<RequestClient> client);
    NetworkDialogueToProfileServer(std::shared_ptr<RequestClient> client, int profileItemType);
    NetworkDialogueToProfileServer(std::shared_ptr<RequestClient> client, int profileItemType, bool isChannel,
                                   std::string channelName);

    // Adds the one context when the profile server's address is known.
    void addContext();

    std::shared_ptr<TovikConnection> createConnection(const std::shared_ptr<Context>& context) override;
    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    int64_t getTimeout() const override;
    // Keeps the JSON object of a good reply in jsonResponse() and sets success.
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

    bool shouldSign() const { return shouldSign_; }
    void setShouldSign(bool value) { shouldSign_ = value; }
    bool isChannel() const { return isChannel_; }
    int profileItemType() const { return profileItemType_; }
    const std::string& channelName() const { return channelName_; }
    // "j+" for a profile update, else empty.
    const std::string& contentType() const { return contentType_; }
    std::vector<uint8_t> packetData() const;
    void setPacketData(std::vector<uint8_t> data);
    // For a profile update: the length in bytes of the JSON text that starts packetData.
    uint32_t jsonLength() const { return jsonLength_; }
    // The JSON object of a good reply; nothing before one arrived.
    std::optional<nlohmann::json> jsonResponse() const;

protected:
    // The value under the key in the good reply; nothing without one.
    std::optional<nlohmann::json> replyValue(const std::string& key) const;
    // The compact JSON text of the body, followed by the raw parts of a profile
    // update, as packetData, and for a profile update the text's length as
    // jsonLength(); nothing on a value that cannot be written (the request then
    // fails as a connect error).
    void setJsonBody(const nlohmann::json& body, const std::vector<uint8_t>& rawParts = {});

private:
    std::atomic<bool> shouldSign_{true};
    const bool isChannel_;
    const int profileItemType_;
    const std::string channelName_;
    const std::string contentType_;
    std::atomic<uint32_t> jsonLength_{0};
    mutable std::mutex fieldsMutex_;
    std::vector<uint8_t> packetData_;
    std::shared_ptr<const nlohmann::json> jsonResponse_;
};

}  // namespace tovik
