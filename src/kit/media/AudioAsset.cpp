/*
 * Turns a library link into a file path and then answers questions about that file by opening it
 * anew on each call. Nothing is cached, so format() and isExportable() reflect the file as it is
 * at that moment and cost disk reads.
 */
#include "kit/media/AudioAsset.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>

#include "kit/audio/AiffFile.h"
#include "kit/audio/WavFile.h"
#include "kit/media/MediaLibrary.h"
#include "kit/media/Mp3Frames.h"

namespace tovik::kit {

std::shared_ptr<AudioAsset> AudioAsset::assetWithURL(const std::string& url) {
    const auto item = MediaLibrary::itemForURL(url);
    if (!item) return nullptr;
    return std::shared_ptr<AudioAsset>(new AudioAsset(url, item->path));
}

bool AudioAsset::hasProtectedContent() const { return ::access(path_.c_str(), R_OK) != 0; }

AudioAssetFormat AudioAsset::format() const {
    std::array<char, 12> head{};
    std::ifstream in(path_, std::ios::binary);
    // A file shorter than 12 bytes fails the read and stays Unknown, whatever it begins with.
    if (!in.read(head.data(), head.size())) return AudioAssetFormat::Unknown;
    if (std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WAVE", 4) == 0)
        return AudioAssetFormat::Wave;
    // Three letters are compared so that both AIFF and AIFC forms match.
    if (std::memcmp(head.data(), "FORM", 4) == 0 && std::memcmp(head.data() + 8, "AIF", 3) == 0)
        return AudioAssetFormat::Aiff;
    if (std::memcmp(head.data() + 4, "ftyp", 4) == 0) return AudioAssetFormat::Mpeg4Audio;
    // The casts matter where char is signed: 0xFF would otherwise compare as -1. Without an ID3
    // tag, an MP3 frame starts with eleven set bits, as in FF FB, where FB & E0 is E0.
    const auto first = static_cast<unsigned char>(head[0]), second = static_cast<unsigned char>(head[1]);
    if (std::memcmp(head.data(), "ID3", 3) == 0 || (first == 0xFF && (second & 0xE0) == 0xE0))
        return AudioAssetFormat::Mp3;
    return AudioAssetFormat::Unknown;
}

bool AudioAsset::isExportable() const {
    if (hasProtectedContent()) return false;
    switch (format()) {
        case AudioAssetFormat::Wave: {
            std::string error;
            return audio::WavFile::read(path_, error).has_value();
        }
        case AudioAssetFormat::Aiff: {
            std::string error;
            return audio::AiffFile::read(path_, error).has_value();
        }
        // Looks for frames in the first second only, which avoids walking through a long song.
        case AudioAssetFormat::Mp3: return Mp3Frames::read(path_, {0, 1}, {1, 1}).frames > 0;
        default: return false;
    }
}

}  // namespace tovik::kit
