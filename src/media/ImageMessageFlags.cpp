/*
 * Turns the flag bits of a picture message into localized text. Both public functions hand their
 * own table of bits and texts to one shared helper, which walks the table and joins the texts of
 * the bits that are set. The table's order, not the value of the bits, decides the order of the
 * text. Nothing is stored between calls.
 */
#include "media/ImageMessageFlags.h"

#include <utility>

#include "foundation/SystemHelper.h"

namespace tovik {

namespace {

using FlagText = std::pair<int32_t, const char*>;

// A bit without a row in the table adds nothing, and flags of 0 give an empty string. The whole
// literal is what gets localized, with its trailing newline or space, so the two tables look up
// different texts for the same bit.
std::string describe(int32_t flags, std::initializer_list<FlagText> texts) {
    std::string description;
    for (const auto& [bit, text] : texts)
        if (flags & bit) description += SystemHelper::localize(text);
    return description;
}

}  // namespace

// With flags 0x201 the failure row 0x200 comes before the row for 0x1, so "Thumbnail upload
// failed" stands on the line above "Thumbnail uploaded".
std::string imageFlagsDescription(int32_t flags) {
    return describe(flags, {
                               {IF_THUMBNAIL_UPLOAD_FAILED, "Thumbnail upload failed\n"},
                               {IF_IMAGE_UPLOAD_FAILED, "Image upload failed\n"},
                               {IF_REMOVE_IMAGE_FAILED, "Remove image failed\n"},
                               {IF_THUMBNAIL_DOWNLOAD_FAILED, "Thumbnail download failed\n"},
                               {IF_IMAGE_DOWNLOAD_FAILED, "Image download failed\n"},
                               {IF_RECEIPT_FAILED, "Send receipt failed\n"},
                               {IF_NOT_AUTHORIZED, "Not authorized failed\n"},
                               {IF_CLIENT_NOTIFY_FAILED, "Client notify failed\n"},
                               {IF_THUMBNAIL_SENT, "Thumbnail sent\n"},
                               {IF_THUMBNAIL_UPLOADED, "Thumbnail uploaded\n"},
                               {IF_IMAGE_UPLOADED, "Image uploaded\n"},
                               {IF_CLIENT_NOTIFICATION, "Client notification sent\n"},
                               {IF_CLIENT_NOTIFIED, "Client notified\n"},
                               {IF_CLIENT_DOWNLOADED, "Client downloaded\n"},
                               {IF_THUMBNAIL_DOWNLOADED, "Thumbnail downloaded\n"},
                               {IF_IMAGE_DOWNLOADED, "Image downloaded\n"},
                               {IF_RECEIPT_SENT, "Receipt sent\n"},
                               {IF_NEEDS_REVIEW, "Needs review\n"},
                               {IF_IMAGE_APPROVED, "Image approved"},
                               {IF_IMAGE_DECLINED, "Image declined\n"},
                           });
}

// Rows end in a space instead of a newline, which keeps several failures on one line: 0x600 joins
// the texts for 0x200 and 0x400.
std::string imageFailureDescription(int32_t flags) {
    return describe(flags, {
                               {IF_THUMBNAIL_UPLOAD_FAILED, "Thumbnail upload failed "},
                               {IF_IMAGE_UPLOAD_FAILED, "Image upload failed "},
                               {IF_REMOVE_IMAGE_FAILED, "Remove image failed "},
                               {IF_THUMBNAIL_DOWNLOAD_FAILED, "Thumbnail download failed "},
                               {IF_IMAGE_DOWNLOAD_FAILED, "Image download failed "},
                               {IF_RECEIPT_FAILED, "Send receipt failed "},
                               {IF_NOT_AUTHORIZED, "Not authorized failed "},
                               {IF_CLIENT_NOTIFY_FAILED, "Client notify failed "},
                           });
}

}  // namespace tovik
