#pragma once

#include "wire/ContentType.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class BlockingStreamReader;
class RsaKeyPair;
class RsaKeyPublic;

// Turns received bytes into one packet at a time: a text packet ("QM" magic, header
// lines, body of "cl" bytes) or a voice packet behind the binary AudioPacketHeader.
// It is fed incrementally, tells how many bytes it still wants, and on demand turns
// the body back into its plain form (unwrap the key, decipher, inflate).
//
// One thread feeds a parser at a time; every operation takes the parser's lock, so
// another thread may read its values meanwhile. Parsers handed to other threads are
// copies (copyProtocolParser) made after the body was extracted.
//
// Header texts are empty when the line was absent (empty values are never kept).
class ProtocolParser {
public:
    // The largest body a text packet may announce ("cl"): the largest legitimate body
    // is a raw picture from a media server or a profile update carrying picture,
    // thumbnail and voice greeting; pictures are sent at most 640 points a side and
    // about 150 kB, so 8 MiB leaves ample room. Larger lengths are refused before any
    // byte of the body is buffered.
    static constexpr int64_t kMaxContentLength = 8 * 1024 * 1024;
    // The largest plain body an inflated packet may announce ("icl").
    static constexpr int64_t kMaxInflatedLength = 1024 * 1024;
    // The buffer grows in steps of this many bytes.
    static constexpr int64_t kBufferStep = 512;
    // At most this many keys' outcomes are kept with a packet.
    static constexpr size_t kMaxCheckedKeys = 4;

    ProtocolParser();
    ProtocolParser(const ProtocolParser&) = delete;
    ProtocolParser& operator=(const ProtocolParser&) = delete;

    // Appends count bytes of data from start. A negative start or count, or a slice
    // beyond the data, is refused with an error log; a failed parser ignores writes.
    void write(const std::vector<uint8_t>& data, int64_t start, int64_t count);
    void write(const uint8_t* data, size_t size, int64_t start, int64_t count);

    // Appends from the bytes what the packet under way still takes, and answers how
    // many that was: the header up to its end (all of them while it goes on), then
    // the missing body; nothing once the packet is complete or the parser failed.
    // What follows belongs to the next packet. The same as writing getMissingLength()
    // bytes at a time, with one look at the bytes instead of one a header byte.
    size_t writeFrom(const uint8_t* data, size_t count);

    // 0 when the packet is complete or the parser failed; 1 while the header is
    // incomplete; otherwise the bytes still missing from the body.
    int64_t getMissingLength() const;
    bool isDone() const;
    bool isFailed() const;
    // Back to empty; the buffer keeps its size.
    void reset();
    // Clears the header values only.
    void resetValues();
    // Drops the complete packet and parses the bytes behind it: YES when they hold
    // another complete packet. A failed parser is reset and answers NO.
    bool nextPacket();

    // Fills the parser from a connected socket, up to 2048 bytes a read, until it wants
    // no more bytes; timeoutSeconds of 0 or less waits without a deadline. NO on a
    // deadline passed, or on a read error before any byte came in this call.
    static bool readFromStream(BlockingStreamReader& socket, ProtocolParser& parser, int64_t timeoutSeconds);
    static ContentType parseContentType(const std::string& text);

    // Body access; all but getRawDataString first extract the body of a complete packet.
    // The body as text; nil when it is empty or the packet is incomplete.
    std::optional<std::string> getBodyString();
    // The JSON body of a "json" packet, parsed once and shared, never copied: an
    // incoming packet's body is looked at by several steps. None when the packet is
    // not json or its body does not parse.
    std::shared_ptr<const nlohmann::json> getJson();
    std::optional<std::vector<uint8_t>> getBodyCopy();
    // Header and extracted body.
    std::optional<std::vector<uint8_t>> getDataCopy();
    // The buffer itself (it may be longer than the packet). Valid until the next
    // operation that changes the parser; for the feeding thread.
    const std::vector<uint8_t>& getData();
    // Every written byte as text, for logs; no extraction.
    std::optional<std::string> getRawDataString() const;
    // A new parser holding this one's header and extracted body.
    std::unique_ptr<ProtocolParser> copyProtocolParser();
    // Becomes the packet that source holds, parsed as it is (bytes, header values and
    // state), and leaves source empty: a packet parsed once is handed on without
    // parsing its bytes again. A key pair set here stays; otherwise source's comes along.
    void takeOver(ProtocolParser& source);

    // The pair whose private key unwraps the body key of an enciphered packet: the
    // account's (ClientKeyPairSource) unless one is set here, as a server that
    // shares the client's process does for its own packets. Set it before the body
    // is first read.
    void setKeyPair(std::shared_ptr<RsaKeyPair> keyPair);

    // Signature checks of the body as received (before deciphering and inflating).
    // Each key's outcome is kept with the packet, so the elements of a bulk packet,
    // which share its parser, cost one check per key and not one each.
    bool verifySignature(const std::shared_ptr<RsaKeyPublic>& key);
    // Signed by the current supernode, the one named in "un".
    bool isSupernodeSignatureValid();
    // Signed by the user (or, with isChannel, the channel) named in "un".
    bool isContactSignatureValid(bool isChannel);

    // The header values and the parse state.
    int64_t written() const;
    int64_t contentOffset() const;
    int64_t contentLength() const;
    int64_t dataSize() const;
    ContentType contentType() const;
    int32_t messageId() const;
    int64_t packetId() const;
    int64_t duration() const;
    std::string username() const;
    std::string network() const;
    std::string replyTo() const;
    std::string to() const;
    std::string cryptKey() const;
    // Whether the body came enciphered ("key"), also once it was deciphered.
    bool wasEnciphered() const;
    std::string result() const;
    std::string signature() const;
    std::string connectionId() const;
    std::string confirmationId() const;
    // The sender's own id of the message ("id"), which a sealed body does not show.
    std::string uid() const;
    bool keepAlive() const;
    int64_t decryptedDataSize() const;
    int64_t inflatedDataSize() const;
    std::vector<uint8_t> originalData() const;
    bool viaTcpPipe() const;
    // The feeder's to set: whether the packet came through the TCP pipe.
    void setViaTcpPipe(bool viaTcpPipe);

private:
    struct Header {
        ContentType contentType = ContentTypeNone;
        int32_t messageId = 0;
        int64_t packetId = 0;
        int64_t duration = 0;
        std::string username, network, replyTo, to, cryptKey, result, signature, connectionId, confirmationId, uid;
        bool keepAlive = false;
        bool enciphered = false;
        int64_t decryptedDataSize = 0;
        int64_t inflatedDataSize = 0;
        std::vector<uint8_t> originalData;
        std::shared_ptr<const nlohmann::json> json;
        // The keys this packet's signature was checked with, and the outcomes.
        std::vector<std::pair<std::shared_ptr<RsaKeyPublic>, bool>> checkedKeys;
    };

    void writeLocked(const uint8_t* data, size_t size, int64_t start, int64_t count);
    void resetLocked();
    void clearHeaderLocked();
    void updateReadyLocked();
    void parseHeaderLocked();
    void parseAudioHeaderLocked();
    void parseTextHeaderLocked();
    void readHeaderLine(int64_t start, int64_t length, int64_t& contentLength);
    int64_t getMissingLengthLocked() const;
    // How many of the bytes the packet under way takes next (see writeFrom).
    size_t wantedLocked(const uint8_t* data, size_t count) const;
    // Makes the buffer hold at least size bytes, growing in whole steps.
    void reserveLocked(int64_t size);
    // Turns the body of a complete packet into its plain form; a stop leaves the state
    // so that a later access tries again (without deciphering twice).
    void extractContentLocked();
    // Each answers NO, after its log line, when it stopped.
    bool decipherLocked();
    bool inflateLocked();
    std::optional<std::string> getBodyStringLocked();
    bool verifySignatureLocked(const std::shared_ptr<RsaKeyPublic>& key);
    // The bytes the sender signed: the body as received.
    std::vector<uint8_t> signedBytesLocked() const;
    // Takes where source's packet stands in its buffer and how far it was parsed and
    // extracted: what a copy and a take-over of a packet both carry over. The caller
    // holds source's lock, and this one's unless nobody else holds this parser yet.
    void copyPacketStateLocked(const ProtocolParser& source);

    mutable std::mutex lock_;
    std::vector<uint8_t> buffer_;
    int64_t written_ = 0;
    int64_t contentOffset_ = 0;
    int64_t contentLength_ = 0;
    int64_t dataSize_ = 0;
    bool ready_ = false;
    bool error_ = false;
    bool viaTcpPipe_ = false;
    // Where the search for the end of the text header goes on, so that feeding the
    // header byte by byte stays linear.
    int64_t headerScanPosition_ = 0;
    // The body was deciphered but the extraction stopped afterwards; a later
    // extraction must not decipher it again.
    bool deciphered_ = false;
    std::shared_ptr<RsaKeyPair> keyPair_;
    Header header_;
};

}  // namespace tovik
