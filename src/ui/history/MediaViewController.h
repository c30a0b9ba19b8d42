#pragma once

#include <memory>
#include <string>

#include "ui/common/TovikViewController.h"

namespace tovik {

class Contact;
class ImageMessage;
class MediaViewController;

// What the picture viewer tells its opener as it closes.
class MediaViewControllerDelegate {
public:
    virtual ~MediaViewControllerDelegate() = default;
    virtual void mediaViewController(MediaViewController& screen, const std::shared_ptr<Contact>& contact, int result,
                                     bool backPressed) = 0;
};

// The picture viewer of a contact: at a given picture message, or at the picture
// with that id in the history. Stands in for the full screen: it keeps what it was
// made with and answers its delegate when told to. Main thread only.
class MediaViewController : public TovikViewController {
public:
    static std::shared_ptr<MediaViewController> initWithContact(const std::shared_ptr<Contact>& contact,
                                                                const std::shared_ptr<ImageMessage>& imageMessage);
    static std::shared_ptr<MediaViewController> initWithContact(const std::shared_ptr<Contact>& contact,
                                                                const std::string& mediaGuid);

    const std::shared_ptr<Contact>& contact() const { return contact_; }
    const std::shared_ptr<ImageMessage>& imageMessage() const { return imageMessage_; }
    const std::string& mediaGuid() const { return mediaGuid_; }
    void setDelegate(const std::weak_ptr<MediaViewControllerDelegate>& delegate) { delegate_ = delegate; }
    // Closes as the user would: the delegate hears the result.
    void answer(int result, bool backPressed);

private:
    std::shared_ptr<Contact> contact_;
    std::shared_ptr<ImageMessage> imageMessage_;
    std::string mediaGuid_;
    std::weak_ptr<MediaViewControllerDelegate> delegate_;
};

}  // namespace tovik
