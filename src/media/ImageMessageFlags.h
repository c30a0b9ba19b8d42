#pragma once

#include <cstdint>
#include <string>

namespace tovik {

// The progress and failure bits of a picture message, as its history entry stores them.
enum ImageMessageFlags : int32_t {
    IF_NONE = 0,
    IF_THUMBNAIL_UPLOADED = 0x1,
    IF_IMAGE_UPLOADED = 0x2,
    IF_CLIENT_NOTIFICATION = 0x4,
    IF_CLIENT_NOTIFIED = 0x8,
    IF_CLIENT_DOWNLOADED = 0x10,
    IF_CLIENT_NOTIFY_FAILED = 0x20,
    IF_THUMBNAIL_DOWNLOADED = 0x40,
    IF_IMAGE_DOWNLOADED = 0x80,
    IF_RECEIPT_SENT = 0x100,
    IF_THUMBNAIL_UPLOAD_FAILED = 0x200,
    IF_IMAGE_UPLOAD_FAILED = 0x400,
    IF_REMOVE_IMAGE_FAILED = 0x800,
    IF_THUMBNAIL_DOWNLOAD_FAILED = 0x1000,
    IF_IMAGE_DOWNLOAD_FAILED = 0x2000,
    IF_RECEIPT_FAILED = 0x4000,
    IF_NOT_AUTHORIZED = 0x8000,
    IF_NEEDS_REVIEW = 0x10000,
    IF_IMAGE_APPROVED = 0x20000,
    IF_IMAGE_DECLINED = 0x40000,
    IF_OFFLINE = 0x80000,
    IF_CREATED_OFFLINE = 0x100000,
    IF_THUMBNAIL_SENT = 0x200000,
};

// The bits that make a picture message a failed one.
constexpr int32_t kImageMessageFailureMask = IF_CLIENT_NOTIFY_FAILED | IF_THUMBNAIL_UPLOAD_FAILED |
                                             IF_IMAGE_UPLOAD_FAILED | IF_THUMBNAIL_DOWNLOAD_FAILED |
                                             IF_IMAGE_DOWNLOAD_FAILED | IF_RECEIPT_FAILED | IF_OFFLINE;
static_assert(kImageMessageFailureMask == 0x87620);

// The localized texts of the set bits, failures first, as the picture page shows them.
std::string imageFlagsDescription(int32_t flags);
// The localized texts of the set failure bits, for log lines.
std::string imageFailureDescription(int32_t flags);

}  // namespace tovik
