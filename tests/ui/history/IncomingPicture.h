#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "contacts/Contact.h"
#include "history/History.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "media/ImageMessage.h"
#include "media/ImageMessageFlags.h"

namespace tovik::test {

// A picture of the size that came in from the contact just now, a blue JPEG as both
// its thumbnail and its picture; its files are not saved yet.
inline std::shared_ptr<ImageMessage> incomingPicture(const std::string& guid, const std::shared_ptr<Contact>& from,
                                                     kit::Size size = {64, 48}, int32_t flags = IF_IMAGE_DOWNLOADED) {
    auto message = std::make_shared<ImageMessage>(guid);
    message->setContact(from);
    message->setDirection(ImageMessage::Incoming);
    message->setTimeAquired(History::datestamp());
    message->setTimeSent(History::datestamp());
    message->setFlags(flags);
    const auto jpeg = kit::Image::filled(size, kit::Color::rgb(0.2, 0.4, 0.8))->jpegData();
    message->setThumbnailData(jpeg);
    message->setImageData(jpeg);
    return message;
}

}  // namespace tovik::test
