#include "ui/history/MediaViewController.h"

#include "contacts/Contact.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

std::shared_ptr<MediaViewController> MediaViewController::initWithContact(
    const std::shared_ptr<Contact>& contact, const std::shared_ptr<ImageMessage>& imageMessage) {
    auto screen = std::make_shared<MediaViewController>();
    screen->contact_ = contact;
    screen->imageMessage_ = imageMessage;
    ScreenCreations::add("MediaViewController initWithContact:andImageMessage: " + ScreenCreations::nameOf(contact));
    return screen;
}

std::shared_ptr<MediaViewController> MediaViewController::initWithContact(const std::shared_ptr<Contact>& contact,
                                                                          const std::string& mediaGuid) {
    auto screen = std::make_shared<MediaViewController>();
    screen->contact_ = contact;
    screen->mediaGuid_ = mediaGuid;
    ScreenCreations::add("MediaViewController initWithContact:andMediaGuid: " + ScreenCreations::nameOf(contact) + " " +
                         mediaGuid);
    return screen;
}

void MediaViewController::answer(int result, bool backPressed) {
    if (const auto opener = delegate_.lock()) opener->mediaViewController(*this, contact_, result, backPressed);
}

}  // namespace tovik
