#pragma once

#include <memory>
#include <string>
#include <vector>

#include "history/HistoryItemMedia.h"
#include "hub/events/MessageEvents.h"
#include "kit/graphics/Image.h"
#include "media/ImageMessage.h"
#include "media/ImageMessageFlags.h"
#include "ui/history/HistoryScreenFixture.h"
#include "ui/history/IncomingPicture.h"
#include "ui/history/MediaViewController.h"

namespace tovik::test {

// Hears how the picture viewer closes.
class ViewerOpener : public MediaViewControllerDelegate {
public:
    void mediaViewController(MediaViewController&, const std::shared_ptr<Contact>& contact, int result,
                             bool backPressed) override {
        answers.push_back({contact, result, backPressed});
    }
    struct Answer {
        std::shared_ptr<Contact> contact;
        int result;
        bool backPressed;
    };
    std::vector<Answer> answers;
};

// alice's history with bob (or another contact) holding pictures that came in, with
// their files; the viewer pushed over her talk screen when a test opens it.
class MediaViewerFixture : public HistoryScreenFixture {
protected:
    // A received picture of the size, stored with both files, with the vote id it came
    // with if any; waits until the store has reported it.
    std::shared_ptr<ImageMessage> receivePicture(const std::string& guid, const std::shared_ptr<Contact>& from,
                                                 kit::Size size = {64, 48}, int32_t flags = IF_IMAGE_DOWNLOADED,
                                                 const std::string& author = "bob", const std::string& vid = "") {
        auto message = incomingPicture(guid, from, size, flags);
        // A picture with an author is a channel's.
        if (from->cType() != ContactTypeUser) message->setAuthor(ChannelUser::initWithName(author));
        if (!vid.empty()) message->setVid(vid);
        EXPECT_TRUE(message->saveThumbnail() && message->saveImage()) << guid;
        addAndAwaitReports(1, [&] { store()->addImageMessageIn(message); });
        return message;
    }
    size_t pictures(const std::shared_ptr<Contact>& contact) const {
        size_t count = 0;
        for (const auto& entry : stored(contact)) count += entry->isMedia() ? 1 : 0;
        return count;
    }
    void openViewer(const std::shared_ptr<Contact>& contact, const std::string& guid) {
        viewer = MediaViewController::initWithContact(contact, guid);
        viewer->setDelegate(viewerOpener);
        stack->pushViewController(viewer, false);
        ui.advance(0.2);
    }
    // Scrolls the pages to the offset as a finger's drag would leave them.
    void scrollTo(double y) {
        viewer->myScrollView->setContentOffset({0, y});
        ui.advance(0.2);
    }
    int current() const { return static_cast<int>(viewer->myScrollView->contentOffset().y / viewer->pageHeight()); }
    std::shared_ptr<HistoryItemMedia> shownEntry(int page) const {
        return std::dynamic_pointer_cast<HistoryItemMedia>(viewer->arrayMedia().at(page)->hi);
    }
    void sendPictureEvent(const std::string& command, const std::string& guid, const std::shared_ptr<Contact>& from) {
        Tovik::getClient()->sendEvent(ImageMessageEvent::initWithCommand(command, guid, from));
        ui.advance(0.2);
    }

    std::shared_ptr<ViewerOpener> viewerOpener = std::make_shared<ViewerOpener>();
    std::shared_ptr<MediaViewController> viewer;
};

}  // namespace tovik::test
