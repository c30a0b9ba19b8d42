/*
 * Collects received bytes in one growing buffer and cuts them into packets, with the header parsed
 * as soon as it is whole and the body left as received until somebody asks for it. Writes run the
 * header parser while contentOffset_ is 0; a positive contentOffset_ means the header was
 * accepted, and ready_ follows once the body is in. The first body access then rewrites the body
 * in place, and nextPacket moves the bytes behind the packet to the front and starts again. Public
 * methods take lock_, which is not recursive, so they share work through the Locked helpers, which
 * expect it to be held.
 */
#include "wire/ProtocolParser.h"

#include "wire/AudioPacketHeader.h"
#include "wire/TovikProtocol.h"
#include "wire/ZlibStream.h"

#include "foundation/JsonHelper.h"
#include "foundation/LeadingInteger.h"
#include "foundation/StringHelper.h"
#include "foundation/Version.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "wire/BlockingStreamReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tovik {

namespace {

// The longest text header accepted: routing lines, keys and signatures fit many times
// over, and a peer that never ends its header cannot make the buffer grow without end.
constexpr int64_t kMaxHeaderLength = 64 * 1024;
constexpr size_t kStreamReadSize = 2048;

// Sizes already on a step stay as they are: with the step of 512, 512 gives 512 and 513 gives
// 1024.
int64_t roundUpToStep(int64_t size) {
    return (size + ProtocolParser::kBufferStep - 1) / ProtocolParser::kBufferStep * ProtocolParser::kBufferStep;
}

// Header integers are read as a text's integer value: 0 when there are no digits.
int64_t integerOf(std::string_view text) {
    return leadingInteger(text).value_or(0);
}

}  // namespace

ProtocolParser::ProtocolParser() = default;

// --- Feeding --------------------------------------------------------------------

void ProtocolParser::write(const std::vector<uint8_t>& data, int64_t start, int64_t count) {
    write(data.data(), data.size(), start, count);
}

void ProtocolParser::write(const uint8_t* data, size_t size, int64_t start, int64_t count) {
    std::lock_guard lock(lock_);
    writeLocked(data, size, start, count);
}

// Expects lock_ to be held, which lets writeFrom append several pieces under one lock. Bytes
// beyond the current packet are accepted too; they wait in the buffer until nextPacket.
void ProtocolParser::writeLocked(const uint8_t* data, size_t size, int64_t start, int64_t count) {
    if (error_) return;
    // The order of the tests matters: the signs are checked before the casts to unsigned, and
    // start against size before the subtraction, which would otherwise wrap around. With size 10
    // and start 8, a count of 2 passes and 3 is refused.
    if (start < 0 || count < 0 || static_cast<uint64_t>(start) > size ||
        static_cast<uint64_t>(count) > size - static_cast<uint64_t>(start) || (data == nullptr && size > 0)) {
        TLOG_ERROR("[PP] write: An attempt to write invalid data");
        return;
    }
    if (count > 0) {
        reserveLocked(written_ + count);
        std::memcpy(buffer_.data() + written_, data + start, static_cast<size_t>(count));
        written_ += count;
        // Once the header is parsed, later bytes belong to the body or to a following packet and
        // must not be read as a header again.
        if (contentOffset_ == 0) parseHeaderLocked();
    }
    updateReadyLocked();
}

// Growing may move the buffer, so pointers into it have to be taken after this call. It does not
// shrink the buffer; written_, not the buffer's size, tells where the received bytes end.
void ProtocolParser::reserveLocked(int64_t size) {
    if (size > static_cast<int64_t>(buffer_.size())) buffer_.resize(static_cast<size_t>(roundUpToStep(size)));
}

// Sets ready_ but does not clear it; that is left to nextPacket and resetLocked. A packet with an
// empty body becomes ready as soon as its header is parsed.
void ProtocolParser::updateReadyLocked() {
    if (contentOffset_ > 0 && !error_ && written_ >= contentOffset_ + contentLength_) ready_ = true;
}

// Each round takes one piece whose end is known in advance, and writing it may change the state
// that sizes the next piece. For a text packet that comes in whole, these are the three magic
// bytes, the header through its double line feed, and the body; then wantedLocked answers 0 and
// the rest stays with the caller.
size_t ProtocolParser::writeFrom(const uint8_t* data, size_t count) {
    std::lock_guard lock(lock_);
    size_t taken = 0;
    while (taken < count) {
        const size_t wanted = wantedLocked(data + taken, count - taken);
        if (wanted == 0) break;
        writeLocked(data + taken, wanted, 0, static_cast<int64_t>(wanted));
        taken += wanted;
    }
    return taken;
}

// Must not answer more than the packet takes, because writeFrom appends the answer unseen and the
// surplus would end up in this packet's buffer. The answer 0 ends writeFrom's loop.
size_t ProtocolParser::wantedLocked(const uint8_t* data, size_t count) const {
    if (ready_ || error_ || count == 0) return 0;
    if (contentOffset_ > 0) return static_cast<size_t>(std::min<int64_t>(getMissingLengthLocked(), count));
    // The header's kind shows in its first three bytes.
    if (written_ < 3) return std::min<size_t>(static_cast<size_t>(3 - written_), count);
    if (!(buffer_[0] == 'Q' && buffer_[1] == 'M' && buffer_[2] == '\n')) {
        const auto size = static_cast<int64_t>(AudioPacketHeader::kSize);
        return written_ < size ? std::min<size_t>(static_cast<size_t>(size - written_), count) : 1;
    }
    // A text header ends with two line feeds, which may meet across the bytes written.
    if (buffer_[static_cast<size_t>(written_ - 1)] == '\n' && data[0] == '\n') return 1;
    // Looks for a double line feed that lies wholly within the new bytes and includes both in the
    // count. A single line feed as the last byte does not end the header; all bytes are taken, and
    // the test above catches its partner in the next call.
    const uint8_t* const end = data + count;
    for (const uint8_t* at = data; at < end; ++at) {
        at = static_cast<const uint8_t*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        if (at == nullptr) break;
        if (at + 1 < end && at[1] == '\n') return static_cast<size_t>(at + 2 - data);
    }
    return count;
}

int64_t ProtocolParser::getMissingLength() const {
    std::lock_guard lock(lock_);
    return getMissingLengthLocked();
}

int64_t ProtocolParser::getMissingLengthLocked() const {
    if (ready_ || error_) return 0;
    // The header's length is not known beforehand, so one byte is the largest request that cannot
    // run into the body or the next packet.
    if (contentOffset_ == 0) return 1;
    return contentOffset_ + contentLength_ - written_;
}

bool ProtocolParser::isDone() const {
    std::lock_guard lock(lock_);
    return ready_;
}

bool ProtocolParser::isFailed() const {
    std::lock_guard lock(lock_);
    return error_;
}

void ProtocolParser::reset() {
    std::lock_guard lock(lock_);
    resetLocked();
}

// The key pair and the TCP pipe flag are left alone, as they belong to the parser's use and not to
// one packet. Old bytes stay in the buffer but no longer count, because written_ is 0.
void ProtocolParser::resetLocked() {
    ready_ = false;
    error_ = false;
    written_ = 0;
    contentOffset_ = 0;
    contentLength_ = 0;
    headerScanPosition_ = 0;
    clearHeaderLocked();
}

// The packet's place in the buffer and its ready state stay, but dataSize_ drops to 0, so
// getBodyString answers nothing afterwards.
void ProtocolParser::resetValues() {
    std::lock_guard lock(lock_);
    clearHeaderLocked();
}

// Replacing the whole Header also drops the parsed JSON, the saved signed bytes and the outcomes
// of signature checks, none of which may carry over to another packet.
void ProtocolParser::clearHeaderLocked() {
    header_ = Header{};
    dataSize_ = 0;
    deciphered_ = false;
}

bool ProtocolParser::nextPacket() {
    std::lock_guard lock(lock_);
    // Without a valid header there is no known place where a next packet would begin, so all
    // buffered bytes are dropped.
    if (error_) {
        resetLocked();
        return false;
    }
    if (!ready_) return false;
    ready_ = false;
    // contentLength_ is the space the body takes in the buffer, which can be larger than dataSize_
    // after extraction. Using dataSize_ here would begin the next packet inside the old body.
    const int64_t following = written_ - contentOffset_ - contentLength_;
    if (following <= 0) {
        resetLocked();
        return false;
    }
    // Source and target may overlap, which memmove allows and memcpy does not.
    std::memmove(buffer_.data(), buffer_.data() + contentOffset_ + contentLength_, static_cast<size_t>(following));
    written_ = following;
    contentOffset_ = 0;
    contentLength_ = 0;
    headerScanPosition_ = 0;
    clearHeaderLocked();
    // The bytes moved forward may already hold a whole header, and no write need follow to trigger
    // the parsing. If they hold just part of a packet, the answer is NO and later writes go on
    // from there.
    parseHeaderLocked();
    updateReadyLocked();
    return ready_;
}

// --- Header ---------------------------------------------------------------------

void ProtocolParser::parseHeaderLocked() {
    if (written_ < 3) return;
    contentOffset_ = 0;
    contentLength_ = 0;
    if (buffer_[0] == 'Q' && buffer_[1] == 'M' && buffer_[2] == '\n') {
        parseTextHeaderLocked();
    } else {
        parseAudioHeaderLocked();
    }
}

void ProtocolParser::parseAudioHeaderLocked() {
    if (written_ < static_cast<int64_t>(AudioPacketHeader::kSize)) return;
    clearHeaderLocked();
    const auto header = AudioPacketHeader::decode(buffer_.data());
    if (!header.isAcceptable()) {
        error_ = true;
        TLOG_ERROR("[PP] Parse - Failed to parse audio packet header: cLen:{} mId:{} packetId: {} written: {}",
                   header.contentLength, header.messageId, header.packetId, written_);
        TLOG_INFO("[PP] Parse - Written Bytes: {} bytes", written_);
        return;
    }
    // A positive offset marks the header as parsed, so it is set just for an accepted one.
    contentOffset_ = static_cast<int64_t>(AudioPacketHeader::kSize);
    contentLength_ = dataSize_ = header.contentLength;
    header_.messageId = header.messageId;
    header_.packetId = header.packetId;
    header_.contentType = ContentTypeAudio;
}

void ProtocolParser::parseTextHeaderLocked() {
    if (written_ < 4) return;
    // The header ends with two line feeds; the search starts at the magic's line feed
    // and goes on where the previous attempt stopped.
    const uint8_t* bytes = buffer_.data();
    int64_t position = std::max<int64_t>(headerScanPosition_, 2);
    int64_t end = -1;
    while (position + 1 < written_) {
        // The last written byte is left out of the search, since its successor is not there to
        // compare yet.
        const void* found = std::memchr(bytes + position, '\n', static_cast<size_t>(written_ - 1 - position));
        if (found == nullptr) {
            // The last byte is looked at again next time, as it may be the first of the two line
            // feeds. With "QM", a line feed, "cl:5" and a line feed, 8 bytes are written and the
            // search stops at 7; a further line feed then gives end 7 and a body offset of 9.
            position = written_ - 1;
            break;
        }
        position = static_cast<const uint8_t*>(found) - bytes;
        if (bytes[position + 1] == '\n') {
            end = position;
            break;
        }
        ++position;
    }
    if (end < 0) {
        headerScanPosition_ = position;
        // This limits a header whose end has not come. One that arrives complete in a single large
        // write is measured by its offset below.
        if (written_ > kMaxHeaderLength) {
            error_ = true;
            TLOG_ERROR("[PP] Parse - Header longer than {} bytes refused", kMaxHeaderLength);
        }
        return;
    }
    clearHeaderLocked();
    const int64_t offset = end + 2;
    // Two line feeds directly after "QM" give offset 4, a header without any line. The shortest
    // header with a line, of one character, gives 6.
    if (offset < 6 || offset > kMaxHeaderLength) {
        error_ = true;
        return;
    }
    // Stays at -1 when no usable "cl" line is found, which keeps a missing length apart from an
    // announced length of 0.
    int64_t contentLength = -1;
    // The line feed at end closes the last line and lies within the searched range, so memchr
    // finds one each time. For "cl:5" from 3 to 6 with end 7, the length is 4 and the next start,
    // 8, ends the loop.
    for (int64_t lineStart = 3; lineStart <= end;) {
        const auto* lineEnd = static_cast<const uint8_t*>(
            std::memchr(bytes + lineStart, '\n', static_cast<size_t>(end + 1 - lineStart)));
        const int64_t length = lineEnd - (bytes + lineStart);
        readHeaderLine(lineStart, length, contentLength);
        lineStart += length + 1;
    }
    // Refuses a packet without a length as well as one with a negative length. A "cl" value
    // without digits reads as 0 and is accepted as an empty body.
    if (contentLength < 0) {
        error_ = true;
        return;
    }
    if (contentLength > kMaxContentLength) {
        error_ = true;
        TLOG_ERROR("[PP] Parse - Content length {} above the limit of {} bytes refused", contentLength,
                   kMaxContentLength);
        return;
    }
    // Set last, after all refusals, because a positive offset makes the rest of the parser treat
    // the header as valid.
    contentOffset_ = offset;
    contentLength_ = dataSize_ = contentLength;
}

// Splits at the first colon, so a value may contain further colons. Lines without a colon or
// without a value are skipped, unknown keys are ignored, and a repeated key overwrites the earlier
// value.
void ProtocolParser::readHeaderLine(int64_t start, int64_t length, int64_t& contentLength) {
    const std::string_view text(reinterpret_cast<const char*>(buffer_.data() + start), static_cast<size_t>(length));
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size()) return;
    const std::string_view key = text.substr(0, colon);
    // Values are UTF-8 text; other bytes are read one character each.
    const auto valueStart = start + static_cast<int64_t>(colon) + 1;
    const std::string value = StringHelper::fromUtf8(buffer_, valueStart, start + length - valueStart).value_or("");

    Header& h = header_;
    if (key == "ct") {
        h.contentType = parseContentType(std::string(value));
    } else if (key == "cl") {
        contentLength = integerOf(value);
    } else if (key == "un") {
        h.username = value;
    } else if (key == "nw") {
        if (Version::isMesh()) h.network = value;
    } else if (key == "rt") {
        h.replyTo = value;
    } else if (key == "to") {
        h.to = value;
    } else if (key == "ka") {
        h.keepAlive = integerOf(value) != 0;
    } else if (key == TovikProtocol::key()) {
        // Two fields are kept because extraction empties cryptKey when it is finished, while
        // enciphered goes on telling how the body came.
        h.cryptKey = value;
        h.enciphered = true;
    } else if (key == "ocl") {
        h.decryptedDataSize = integerOf(value);
    } else if (key == "icl") {
        h.inflatedDataSize = integerOf(value);
    } else if (key == "res") {
        h.result = value;
    } else if (key == "cid") {
        h.connectionId = value;
    } else if (key == "rid") {
        h.confirmationId = value;
    } else if (key == "id") {
        h.uid = value;
    } else if (key == "mid") {
        h.messageId = static_cast<int32_t>(integerOf(value));
    } else if (key == "pid") {
        h.packetId = integerOf(value);
    } else if (key == "dur") {
        h.duration = integerOf(value);
    } else if (key == "sign") {
        h.signature = value;
    }
}

// The match is exact, including upper and lower case. An unknown type does not fail the packet;
// its body can still be read, but getJson refuses it.
ContentType ProtocolParser::parseContentType(const std::string& text) {
    if (text == "json") return ContentTypeJson;
    if (text == "a") return ContentTypeAudio;
    if (text == "confirm") return ContentTypeConfirm;
    if (text == "snka") return ContentTypeSnka;
    if (text == "snal") return ContentTypeSnal;
    if (text == TovikProtocol::contentTypeJpeg()) return ContentTypeJpeg;
    if (text == "clka") return ContentTypeClka;
    return ContentTypeNone;
}

// --- Extraction -----------------------------------------------------------------

void ProtocolParser::extractContentLocked() {
    if (!ready_) return;
    // Plain bodies end here, and so do those already extracted, since success clears both fields.
    // That makes it cheap for each body access to call this first.
    if (header_.cryptKey.empty() && header_.inflatedDataSize <= 0) return;
    if (contentLength_ < 1) {
        TLOG_ERROR("[PP] ExtCon: Zero data size");
        return;
    }
    // The signature covers the body as received, and the steps below overwrite it in place, so the
    // bytes are saved first. A repeated attempt keeps the first copy.
    if (!header_.signature.empty() && header_.originalData.empty()) header_.originalData = signedBytesLocked();
    if (!header_.cryptKey.empty()) {
        if (header_.decryptedDataSize <= 0) {
            TLOG_ERROR("[PP] ExtCon: Unknown decrypted data size");
        } else if (!decipherLocked()) {
            return;
        }
    }
    // When inflating fails, the key and the sizes stay set, so the next access comes back to this
    // step.
    if (header_.inflatedDataSize > 0 && !inflateLocked()) return;
    // Clearing these marks the extraction as finished; left in place, they would make the next
    // access process the plain body again.
    header_.cryptKey.clear();
    header_.decryptedDataSize = 0;
    header_.inflatedDataSize = 0;
    deciphered_ = false;
}

bool ProtocolParser::inflateLocked() {
    const int64_t inflated = header_.inflatedDataSize;
    // Checked before the output size is handed on, so an announced length above the limit does not
    // lead to an allocation of that size.
    if (inflated > kMaxInflatedLength) {
        TLOG_ERROR("[PP] ExtCon: Wrong inflated data size");
        return false;
    }
    // One byte of room beyond "icl" tells a stream that ends there from a longer one.
    const auto output = ZlibStream::inflate(buffer_.data() + contentOffset_, static_cast<size_t>(dataSize_),
                                            static_cast<size_t>(inflated) + 1);
    // A result shorter than announced is refused, because the copy below reads exactly "icl" bytes
    // from it.
    if (!output || static_cast<int64_t>(output->size()) < inflated) {
        TLOG_ERROR("[PP] ExtCon: Failed to decompress data");
        return false;
    }
    // With the body at offset 40, 100 bytes received, 300 inflated and 160 written, the 20
    // following bytes move from 140 to 340, and written_ becomes 360. A body that does not grow
    // keeps contentLength_, and just dataSize_ changes.
    if (inflated > contentLength_) {
        // Bytes of a following packet move behind the larger body.
        const int64_t following = written_ - contentOffset_ - contentLength_;
        // Has to come before the move, which writes beyond the old end and takes its pointers from
        // the buffer.
        reserveLocked(contentOffset_ + inflated + following);
        if (following > 0) {
            std::memmove(buffer_.data() + contentOffset_ + inflated, buffer_.data() + contentOffset_ + contentLength_,
                         static_cast<size_t>(following));
        }
        // Needs the received length, so contentLength_ is replaced after it.
        written_ += inflated - contentLength_;
        contentLength_ = inflated;
    }
    std::memcpy(buffer_.data() + contentOffset_, output->data(), static_cast<size_t>(inflated));
    dataSize_ = inflated;
    return true;
}

// Prefers the copy saved by extraction, because the buffer may hold the plain body by then.
// Otherwise it takes the body from the buffer, cut to what the buffer can hold when the announced
// body is not all there.
std::vector<uint8_t> ProtocolParser::signedBytesLocked() const {
    if (!header_.originalData.empty()) return header_.originalData;
    const int64_t available = std::max<int64_t>(0, static_cast<int64_t>(buffer_.size()) - contentOffset_);
    const int64_t length = std::clamp<int64_t>(contentLength_, 0, available);
    const auto begin = buffer_.begin() + contentOffset_;
    return std::vector<uint8_t>(begin, begin + length);
}

// --- Body access ----------------------------------------------------------------

std::optional<std::string> ProtocolParser::getBodyString() {
    std::lock_guard lock(lock_);
    return getBodyStringLocked();
}

// Separate from getBodyString because getJson needs the text while it already holds the lock.
std::optional<std::string> ProtocolParser::getBodyStringLocked() {
    extractContentLocked();
    if (!ready_) return std::nullopt;
    if (dataSize_ <= 0) {
        TLOG_ERROR("[PP] getBodyString: Failed to convert body data to string");
        return std::nullopt;
    }
    return StringHelper::fromUtf8(buffer_, contentOffset_, dataSize_);
}

std::shared_ptr<const nlohmann::json> ProtocolParser::getJson() {
    std::lock_guard lock(lock_);
    if (header_.contentType != ContentTypeJson) return nullptr;
    if (header_.json) return header_.json;
    const auto body = getBodyStringLocked();
    if (!body) return nullptr;
    auto parsed = JsonHelper::JSONValue(*body);
    if (!parsed) return nullptr;
    // Kept in the header, so it goes when the next packet starts, while callers holding the
    // pointer keep their document. A body that fails to parse is not remembered and is parsed
    // again on the next call.
    header_.json = std::make_shared<const nlohmann::json>(std::move(*parsed));
    return header_.json;
}

// An empty body of a complete packet gives an empty vector here, whereas getBodyString answers nil
// for it.
std::optional<std::vector<uint8_t>> ProtocolParser::getBodyCopy() {
    std::lock_guard lock(lock_);
    extractContentLocked();
    if (!ready_) return std::nullopt;
    const auto begin = buffer_.begin() + contentOffset_;
    return std::vector<uint8_t>(begin, begin + dataSize_);
}

std::optional<std::vector<uint8_t>> ProtocolParser::getDataCopy() {
    std::lock_guard lock(lock_);
    extractContentLocked();
    if (!ready_) return std::nullopt;
    // The header text is copied as it came, so after inflating its "cl" line still gives the
    // received length and not the size of the body behind it.
    return std::vector<uint8_t>(buffer_.begin(), buffer_.begin() + contentOffset_ + dataSize_);
}

const std::vector<uint8_t>& ProtocolParser::getData() {
    std::lock_guard lock(lock_);
    extractContentLocked();
    return buffer_;
}

std::optional<std::string> ProtocolParser::getRawDataString() const {
    std::lock_guard lock(lock_);
    if (written_ <= 0) return std::nullopt;
    // Covers all written bytes, including any of a following packet.
    return StringHelper::fromUtf8(buffer_, 0, written_);
}

std::unique_ptr<ProtocolParser> ProtocolParser::copyProtocolParser() {
    std::lock_guard lock(lock_);
    extractContentLocked();
    auto copy = std::make_unique<ProtocolParser>();
    // Copies just this packet; bytes of a following one stay with the original.
    if (ready_) copy->buffer_.assign(buffer_.begin(), buffer_.begin() + contentOffset_ + dataSize_);
    copy->header_ = header_;
    // The keep-alive wish is left to the original parser, so a copy passed to another thread does
    // not report it a second time.
    copy->header_.keepAlive = false;
    copy->copyPacketStateLocked(*this);
    copy->keyPair_ = keyPair_;
    return copy;
}

void ProtocolParser::takeOver(ProtocolParser& source) {
    // Locking the same mutex twice would be an error, and the moves below would empty the very
    // packet to be kept.
    if (&source == this) return;
    // Takes both locks without a deadlock, even when two parsers take over from each other at the
    // same time.
    std::scoped_lock lock(lock_, source.lock_);
    // The whole buffer moves along with written_, so bytes behind the packet come too and
    // nextPacket works on them here.
    buffer_ = std::move(source.buffer_);
    written_ = source.written_;
    headerScanPosition_ = source.headerScanPosition_;
    copyPacketStateLocked(source);
    if (!keyPair_) keyPair_ = std::move(source.keyPair_);
    header_ = std::move(source.header_);
    // A moved-from vector has no specified content, so it is emptied explicitly to match the
    // positions that the reset sets to 0.
    source.buffer_.clear();
    source.resetLocked();
}

// Buffer, header and key pair are left to the callers, which copy or move them in their own way.
void ProtocolParser::copyPacketStateLocked(const ProtocolParser& source) {
    contentOffset_ = source.contentOffset_;
    contentLength_ = source.contentLength_;
    dataSize_ = source.dataSize_;
    ready_ = source.ready_;
    error_ = source.error_;
    viaTcpPipe_ = source.viaTcpPipe_;
    deciphered_ = source.deciphered_;
}

// --- Reading a stream -----------------------------------------------------------

bool ProtocolParser::readFromStream(BlockingStreamReader& socket, ProtocolParser& parser, int64_t timeoutSeconds) {
    // The clock is rounded down to whole seconds, so the wait can be up to a second shorter: at
    // 100.7 with a timeout of 5, the deadline is 105.
    const double deadline = std::floor(kit::Clock::now()) + static_cast<double>(timeoutSeconds);
    // A failed parser also reports 0 missing bytes, so the answer YES means that it takes no more;
    // isDone and isFailed tell which case it is.
    if (parser.getMissingLength() <= 0) return true;
    uint8_t chunk[kStreamReadSize];
    bool anyRead = false;
    for (;;) {
        const int64_t count = socket.syncRead(chunk, sizeof chunk);
        // After an error that follows some received bytes the answer is YES although the packet
        // may be incomplete, so the caller has to look at isDone.
        if (count < 0) return anyRead;
        if (count > 0) {
            anyRead = true;
            // A read may bring more than the packet needs. The surplus is written as well and
            // found by nextPacket.
            parser.write(chunk, sizeof chunk, 0, std::min<int64_t>(count, sizeof chunk));
            if (parser.getMissingLength() > 0) continue;
            return true;
        }
        // The deadline is looked at just after a read that brought nothing, and such a read can
        // wait 20 seconds, so a shorter timeout may be overrun by that much.
        if (timeoutSeconds > 0 && kit::Clock::now() > deadline) return false;
        if (parser.getMissingLength() <= 0) return true;
    }
}

// --- Values ---------------------------------------------------------------------

int64_t ProtocolParser::written() const {
    std::lock_guard lock(lock_);
    return written_;
}
int64_t ProtocolParser::contentOffset() const {
    std::lock_guard lock(lock_);
    return contentOffset_;
}
// The space the body takes in the buffer, which is what separates this packet from the next;
// dataSize is the count of usable body bytes.
int64_t ProtocolParser::contentLength() const {
    std::lock_guard lock(lock_);
    return contentLength_;
}
int64_t ProtocolParser::dataSize() const {
    std::lock_guard lock(lock_);
    return dataSize_;
}
ContentType ProtocolParser::contentType() const {
    std::lock_guard lock(lock_);
    return header_.contentType;
}
int32_t ProtocolParser::messageId() const {
    std::lock_guard lock(lock_);
    return header_.messageId;
}
int64_t ProtocolParser::packetId() const {
    std::lock_guard lock(lock_);
    return header_.packetId;
}
int64_t ProtocolParser::duration() const {
    std::lock_guard lock(lock_);
    return header_.duration;
}
// Texts are returned as copies, so they stay valid when the feeding thread moves on to another
// packet.
std::string ProtocolParser::username() const {
    std::lock_guard lock(lock_);
    return header_.username;
}
std::string ProtocolParser::network() const {
    std::lock_guard lock(lock_);
    return header_.network;
}
std::string ProtocolParser::replyTo() const {
    std::lock_guard lock(lock_);
    return header_.replyTo;
}
std::string ProtocolParser::to() const {
    std::lock_guard lock(lock_);
    return header_.to;
}
// Empty after a successful extraction too, so it does not tell whether the body came enciphered;
// wasEnciphered does.
std::string ProtocolParser::cryptKey() const {
    std::lock_guard lock(lock_);
    return header_.cryptKey;
}
bool ProtocolParser::wasEnciphered() const {
    std::lock_guard lock(lock_);
    return header_.enciphered;
}
std::string ProtocolParser::result() const {
    std::lock_guard lock(lock_);
    return header_.result;
}
std::string ProtocolParser::signature() const {
    std::lock_guard lock(lock_);
    return header_.signature;
}
std::string ProtocolParser::connectionId() const {
    std::lock_guard lock(lock_);
    return header_.connectionId;
}
std::string ProtocolParser::uid() const {
    std::lock_guard lock(lock_);
    return header_.uid;
}
std::string ProtocolParser::confirmationId() const {
    std::lock_guard lock(lock_);
    return header_.confirmationId;
}
bool ProtocolParser::keepAlive() const {
    std::lock_guard lock(lock_);
    return header_.keepAlive;
}
int64_t ProtocolParser::decryptedDataSize() const {
    std::lock_guard lock(lock_);
    return header_.decryptedDataSize;
}
// Goes back to 0 once the body was extracted.
int64_t ProtocolParser::inflatedDataSize() const {
    std::lock_guard lock(lock_);
    return header_.inflatedDataSize;
}
// Extraction fills this for a signed packet before it changes the body.
std::vector<uint8_t> ProtocolParser::originalData() const {
    std::lock_guard lock(lock_);
    return header_.originalData;
}
bool ProtocolParser::viaTcpPipe() const {
    std::lock_guard lock(lock_);
    return viaTcpPipe_;
}
// Stays as set across reset and nextPacket, and goes along with copies and take-overs.
void ProtocolParser::setViaTcpPipe(bool viaTcpPipe) {
    std::lock_guard lock(lock_);
    viaTcpPipe_ = viaTcpPipe;
}

}  // namespace tovik
