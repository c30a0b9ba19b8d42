/*
 * Builds two screens through static factories that return a shared screen with its subject stored
 * in public fields: a picture viewer, told its picture by guid or by message, and a location
 * screen. A factory leaves the fields it isn't given at their defaults, so a reader of a screen
 * meets an empty guid or a null message. The viewer's delegate is not a factory argument; it is
 * held weakly, so it doesn't keep its owner alive.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hub/RecentEntry.h"
#include "kit/ui/ViewController.h"
#include "ui/common/TovikViewController.h"

namespace tovik {

class Contact;
class HistoryItemLocation;
class ImageMessage;
class MediaViewController;

class MediaViewDelegate {
public:
    virtual ~MediaViewDelegate() = default;
    // Back gives result 0 with backPressed true, while talk gives result 1 with backPressed false.
    virtual void mediaViewController(MediaViewController& screen, const std::shared_ptr<Contact>& user, int result,
                                     bool backPressed) = 0;
};

// The picture viewer. Least form: the contact and the picture it was opened for.
class MediaViewController : public kit::ui::ViewController {
public:
    static std::shared_ptr<MediaViewController> initWithContact(std::shared_ptr<Contact> contact,
                                                                std::string mediaGuid) {
        auto screen = std::make_shared<MediaViewController>();
        screen->contact = std::move(contact);
        screen->mediaGuid = std::move(mediaGuid);
        return screen;
    }
    // Leaves mediaGuid empty even if the message has a guid of its own.
    static std::shared_ptr<MediaViewController> initWithContact(std::shared_ptr<Contact> contact,
                                                                std::shared_ptr<ImageMessage> message) {
        auto screen = std::make_shared<MediaViewController>();
        screen->contact = std::move(contact);
        screen->imageMessage = std::move(message);
        return screen;
    }
    std::shared_ptr<Contact> contact;
    std::string mediaGuid;
    std::shared_ptr<ImageMessage> imageMessage;
    std::weak_ptr<MediaViewDelegate> delegate;
};

// The location screen. Least form: what it was opened for.
class LocationViewController : public TovikViewController {
public:
    static std::shared_ptr<LocationViewController> initWithContact(std::shared_ptr<Contact> contact,
                                                                   std::optional<RecentEntry> entry,
                                                                   std::shared_ptr<HistoryItemLocation> item) {
        auto screen = std::make_shared<LocationViewController>();
        screen->contact = std::move(contact);
        screen->recentEntry = std::move(entry);
        screen->historyItemLocation = std::move(item);
        return screen;
    }
    std::shared_ptr<Contact> contact;
    std::optional<RecentEntry> recentEntry;
    std::shared_ptr<HistoryItemLocation> historyItemLocation;
    // Not an argument of initWithContact: it stays false until someone sets it on the finished
    // screen.
    bool fromVisualAlert = false;
};

}  // namespace tovik
