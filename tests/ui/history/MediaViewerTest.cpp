// The picture viewer over alice's stored pictures from bob: its pages, the start
// page, new pictures, leaving, and its pages' zoom, details, review and score.
#include <gtest/gtest.h>

#include <algorithm>

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/Animation.h"
#include "ui/history/MediaViewerFixture.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

// Opens the viewer on pictures stored beforehand and reads back what it shows. Tests store
// pictures with receivePicture(), call openViewer() with a contact and a picture's id, then look
// at current(), shownEntry() and page(). A page's controller exists only near the current page, so
// a test asserts that page() is not null before using it.
class MediaViewer : public test::MediaViewerFixture {
protected:
    // Five pictures from bob, p0 the oldest.
    void receiveFive() {
        // Stored in rising order, so the number in an id is also its page: p3 is page 3.
        for (int i = 0; i < 5; ++i) receivePicture("p" + std::to_string(i), bob);
    }
    std::shared_ptr<MediaPageViewController> page(int index) const { return viewer->pageAt(index); }
    // The pages that hold a page controller.
    std::vector<int> loaded() const {
        // Goes by the number of pictures and skips pages without a controller. The result is in
        // rising order and can be compared with a plain list, and it also tells which page is
        // current.
        std::vector<int> pages;
        for (int i = 0; i < static_cast<int>(viewer->arrayMedia().size()); ++i)
            if (viewer->pageAt(i)) pages.push_back(i);
        return pages;
    }
};

TEST_F(MediaViewer, PagesTheHistoryOldestFirstLoadingOnlyTheNeighboursAndMarkingTheCurrentRead) {
    receiveFive();
    openViewer(bob, "p3");
    ASSERT_EQ(viewer->arrayMedia().size(), 5u);
    EXPECT_EQ(shownEntry(0)->mediaGuid(), "p0");
    EXPECT_EQ(shownEntry(4)->mediaGuid(), "p4");
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(loaded(), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(shownEntry(3)->read());
    // Page 1 lies outside the loaded pages 2 to 4 and has not been current, so its entry must
    // still be unread.
    EXPECT_FALSE(shownEntry(1)->read());
    ui.saveScreen("media-viewer-page");

    // Moving down, page 4 is current as soon as any of it shows; moving back up by any
    // amount, page 3 is again.
    const double h = viewer->pageHeight();
    // Page 3 begins at 3 * h, so one unit further only a sliver of page 4 shows. That is enough to
    // make it current, and as the last of five it has only page 3 as its neighbour.
    scrollTo(3 * h + 1);
    EXPECT_EQ(loaded(), (std::vector<int>{3, 4}));
    EXPECT_TRUE(shownEntry(4)->read());
    // This offset still shows half a unit of page 4, yet page 3 is current because the move from 3
    // * h + 1 went up. The direction decides here, so the order of these scrollTo() calls matters.
    scrollTo(3 * h + 0.5);
    EXPECT_EQ(loaded(), (std::vector<int>{2, 3, 4}));
    // Pulled past the bottom the last page stays current; past the top by less than a
    // page nothing changes.
    scrollTo(5 * h + 20);
    // The last page begins at 4 * h, so the offset 5 * h + 20 would give a page that does not
    // exist. The current page has to be held at 4.
    EXPECT_EQ(loaded(), (std::vector<int>{3, 4}));
    scrollTo(0);
    // A jump over several pages drops the controllers of 3 and 4 and loads those of 0 and 1. The
    // first page has a neighbour on one side only.
    EXPECT_EQ(loaded(), (std::vector<int>{0, 1}));
    scrollTo(-20);
    EXPECT_EQ(loaded(), (std::vector<int>{0, 1}));
    ui.saveScreen("media-viewer-first-page");
}

// A finger dragged over the picture pages as the wheel does: down to the older picture,
// up to the newer one.
TEST_F(MediaViewer, ADragOverThePicturePagesToItsNeighbour) {
    receiveFive();
    openViewer(bob, "p3");
    ASSERT_EQ(current(), 3);
    const auto shown = page(3);
    ASSERT_TRUE(shown && shown->imagePhoto);
    // Measured once, before any drag. Both drags start from this same point of the screen,
    // whichever picture lies there by then.
    const kit::Rect picture = shown->imagePhoto->convertRectToView(shown->imagePhoto->bounds(), nullptr);
    const kit::Point middle{picture.x() + picture.width() / 2, picture.y() + picture.height() / 2};
    struct Case {
        double by;
        int page;
    };
    // The second case starts where the first one ended: 250 down goes from page 3 to page 2, then
    // 250 up goes from page 2 back to page 3. Swapping them would change the expected pages.
    for (const Case c : {Case{250, 2}, Case{-250, 3}}) {
        ui.drag(middle, {middle.x, middle.y + c.by});
        // Gives the paging time to settle after the finger lifts, before the current page is read.
        ui.advance(1);
        EXPECT_EQ(current(), c.page) << "dragged by " << c.by;
    }
}

// The bar lies dark over the pictures: its back arrow shows light on it.
TEST_F(MediaViewer, TheBackArrowShowsLightOnTheDarkBar) {
    receivePicture("p0", bob);
    openViewer(bob, "p0");
    const auto screen = ui.screenshot();
    ASSERT_NE(screen, nullptr);
    const kit::Rect arrow = viewer->buttonBack->convertRectToView(viewer->buttonBack->bounds(), nullptr);
    int brightest = 0;
    // The arrow's rectangle is in the view's units and the screenshot in pixels, so both loops
    // multiply the edges by the scale.
    const double scale = screen->scale();
    for (int y = int(arrow.y() * scale); y < int((arrow.y() + arrow.height()) * scale); ++y)
        for (int x = int(arrow.x() * scale); x < int((arrow.x() + arrow.width()) * scale); ++x) {
            const kit::Pixel pixel = screen->pixelAt(x, y);
            // A pixel counts by its weakest channel, so a strong colour does not pass for light:
            // 255, 40, 40 counts as 40, while 210, 220, 205 counts as 205 and would pass. The
            // largest of these over the arrow's rectangle is kept.
            brightest = std::max(brightest, std::min({int(pixel.red), int(pixel.green), int(pixel.blue)}));
        }
    EXPECT_GE(brightest, 200) << "the arrow's lightest point";
    ui.saveScreen("media-viewer-bar");
}

TEST_F(MediaViewer, StartsAtThePictureOfItsIdIgnoringCaseTheNewestForNoneAndTheOldestForAnUnknownOne) {
    receivePicture("Pic-A", bob);
    receivePicture("pic-b", bob);
    receivePicture("pic-c", bob);
    const struct {
        const char* guid;
        int page;
    } cases[] = {{"PIC-a", 0}, {"pic-B", 1}, {"", 2}, {"nothing", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guid);
        openViewer(bob, c.guid);
        EXPECT_EQ(current(), c.page);
        // Each case opens a viewer of its own, so the last one leaves the stack first, without an
        // animation that would have to be waited for.
        stack->popViewControllerAnimated(false);
        ui.pump();
    }
}

TEST_F(MediaViewer, WithNoPicturesItClosesAtOnceAndBackOrTalkAnswersOnlyOnce) {
    // The history holds an entry, but not a picture: the viewer has to go by the pictures and not
    // by whether the history is empty.
    receiveAlert("no picture here", History::datestamp(), bob);
    openViewer(bob, "");
    ASSERT_EQ(viewerOpener->answers.size(), 1u);
    // Nobody pressed anything, yet the opener hears the same as for a press on back: result 0 with
    // backPressed set.
    EXPECT_EQ(viewerOpener->answers[0].result, 0);
    EXPECT_TRUE(viewerOpener->answers[0].backPressed);
    stack->popViewControllerAnimated(false);
    ui.pump();

    receivePicture("p0", bob);
    const struct {
        const char* name;
        std::function<void(MediaViewController&)> second;
        int result;
    } cases[] = {
        {"back twice", [](MediaViewController& v) { v.onBackPressed(); }, 0},
        {"talk then back", [](MediaViewController& v) { v.onButtonTalk(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The viewer without pictures has already left an answer here, and so does each case,
        // while the check below expects exactly one.
        viewerOpener->answers.clear();
        openViewer(bob, "p0");
        // The case's own call comes first and settles the answer. The two calls after it must add
        // none, so talk keeps its result 1 although back follows.
        c.second(*viewer);
        viewer->onBackPressed();
        viewer->onButtonTalk();
        ASSERT_EQ(viewerOpener->answers.size(), 1u);
        EXPECT_EQ(viewerOpener->answers[0].result, c.result);
        EXPECT_EQ(viewerOpener->answers[0].contact, bob);
        stack->popViewControllerAnimated(false);
        ui.pump();
    }
}

TEST_F(MediaViewer, ANewPictureMovesTheViewerOnlyWhileTheNewestIsShown) {
    receivePicture("p0", bob);
    receivePicture("p1", bob);
    openViewer(bob, "");
    ASSERT_EQ(current(), 1);
    receivePicture("p2", bob);
    // Storing a picture does not change an open viewer; the event makes it take the picture in.
    // The end of this test relies on that, where p4 is stored and the count stays at 4.
    sendPictureEvent(TovikProtocol::downloadImage(), "p2", bob);
    EXPECT_EQ(viewer->arrayMedia().size(), 3u);
    EXPECT_EQ(current(), 2) << "on the newest: follows";

    // Leaves the newest page, so that p3 is added as page 3 behind the user's back while page 0
    // stays current.
    scrollTo(0);
    receivePicture("p3", bob);
    sendPictureEvent(TovikProtocol::downloadImageThumbnail(), "p3", bob);
    EXPECT_EQ(viewer->arrayMedia().size(), 4u);
    EXPECT_EQ(current(), 0) << "on an older one: stays";

    // Another contact's picture, or one in the background, changes nothing.
    receivePicture("p4", bob);
    sendPictureEvent(TovikProtocol::downloadImage(), "p4", nullptr);
    EXPECT_EQ(viewer->arrayMedia().size(), 4u);
}

TEST_F(MediaViewer, ADoubleTapZoomsByThePictureAgainstTheSmallScreenAndBackWithTheDetails) {
    receivePicture("wide", bob, {640, 480});
    receivePicture("thumb", bob, {90, 90});
    const struct {
        const char* guid;
        // The zoom depends on the picture's size: 640 by 480 goes to 2.0, and 90 by 90 goes to the
        // largest zoom a page allows.
        double zoomed;
    } cases[] = {{"wide", 2.0}, {"thumb", MediaPageViewController::kMaximumZoom}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guid);
        openViewer(bob, c.guid);
        const auto shown = page(current());
        ASSERT_NE(shown, nullptr);
        EXPECT_DOUBLE_EQ(shown->scrollView->zoomScale(), 1.0);
        shown->handleDoubleTap();
        // Long enough for the zoom and for the details to hide, which takes a tenth of a second.
        ui.advance(0.3);
        EXPECT_DOUBLE_EQ(shown->scrollView->zoomScale(), c.zoomed);
        EXPECT_TRUE(shown->scrollView->scrollEnabled);
        EXPECT_FALSE(shown->detailsShown()) << "zoomed in: the page asked to hide its details";
        EXPECT_FALSE(viewer->navigationShown());
        ui.saveScreen(std::string("media-viewer-zoomed-") + c.guid);
        shown->handleDoubleTap();
        ui.advance(0.3);
        EXPECT_DOUBLE_EQ(shown->scrollView->zoomScale(), 1.0);
        // Scrolling inside the page goes with the zoom: on while zoomed in, off again at 1.0.
        EXPECT_FALSE(shown->scrollView->scrollEnabled);
        EXPECT_TRUE(shown->detailsShown());
        EXPECT_TRUE(viewer->navigationShown());
        stack->popViewControllerAnimated(false);
        ui.pump();
    }
}

TEST_F(MediaViewer, TheDetailsHideInATenthAndAShowAskedMeanwhileFollowsTheHide) {
    receivePicture("p0", bob);
    openViewer(bob, "p0");
    const auto shown = page(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->detailsShown());
    shown->hideViewDetails();
    ui.advance(0.05);
    EXPECT_TRUE(shown->detailsShown()) << "still moving";
    // Brings the total to 0.11 s, just past the tenth that the hide takes; at 0.05 s it was still
    // running.
    ui.advance(0.06);
    EXPECT_FALSE(shown->detailsShown());

    // A show during a hide is kept and follows it.
    kit::ui::Animation::clearRecords();
    // The show is interrupted after 0.05 s by a hide, and a second show is asked for before that
    // hide has moved at all. If that request were lost, the details would end up hidden.
    shown->showViewDetails();
    ui.advance(0.05);
    shown->hideViewDetails();
    shown->showViewDetails();
    ui.advance(0.5);
    EXPECT_TRUE(shown->detailsShown());
    // Looks for one animation of that length among the records, which were cleared after the plain
    // hide above and so hold this sequence only.
    bool slowHide = false;
    for (const auto& record : kit::ui::Animation::records())
        slowHide |= record.duration == MediaPageViewController::kDetailsHideBeforeShowSeconds;
    EXPECT_TRUE(slowHide) << "a hide that starts while a show runs takes 0.2 s";

    // A page asking to hide its details while the user drags is refused.
    viewer->scrollViewWillBeginDragging(*viewer->myScrollView);
    // False is the refusal. The drag was begun by calling the viewer's scroll callback directly,
    // so no finger has to be moved, and the bar stays as it was.
    EXPECT_FALSE(viewer->mediaPageViewController(*shown, kMediaPageHideDetails));
    EXPECT_TRUE(viewer->navigationShown());
}

TEST_F(MediaViewer, TheScoreShowsOnlyForAVoteAndTheStateIconFollowsTheFlags) {
    receivePicture("p0", bob);
    openViewer(bob, "p0");
    const auto shown = page(0);
    ASSERT_NE(shown, nullptr);
    const auto entry = shown->him();
    const struct {
        const char* vid;
        int likes;
        int unlikes;
        const char* score;
        // The score is the distance between likes and unlikes, and the arrow gives its sign: 3
        // against 5 shows 2 with the down arrow, 6 against 1 shows 5 with the up arrow. A tie
        // hides it, and so does an empty vid, even with 7 likes.
        const char* arrow;
    } scores[] = {
        {"", 7, 0, nullptr, nullptr},
        {"v1", 4, 4, nullptr, nullptr},
        {"v1", 3, 5, "2", "down_arrow.png"},
        {"v1", 6, 1, "5", "up_arrow.png"},
    };
    for (const auto& c : scores) {
        SCOPED_TRACE(std::string(c.vid) + " " + std::to_string(c.likes) + "/" + std::to_string(c.unlikes));
        entry->setVid(c.vid);
        entry->setVoteLikes(c.likes);
        entry->setVoteUnlikes(c.unlikes);
        shown->refresh();
        EXPECT_EQ(shown->labelVote->hidden, c.score == nullptr);
        // A hidden score has no expected text or arrow; both are null in those cases and must not
        // be compared.
        if (!c.score) continue;
        EXPECT_EQ(shown->labelVote->text, c.score);
        EXPECT_EQ(shown->imageVote->image, ThemeSettings::imageNamed(c.arrow));
    }

    const struct {
        int32_t flags;
        int retries;
        // A failed upload shows as still sending up to 9 retries and as an error from 10 on. An
        // entry that only needs review gets an empty name, hence no icon.
        const char* icon;
    } states[] = {
        {IF_IMAGE_UPLOAD_FAILED, 9, "message_out_sending_w.png"},
        {IF_IMAGE_UPLOAD_FAILED, 10, "message_error.png"},
        {IF_RECEIPT_SENT | IF_IMAGE_DOWNLOADED, 0, "message_in_w.png"},
        {IF_NONE, 0, "message_out_sending_w.png"},
        {IF_NEEDS_REVIEW, 0, ""},
    };
    for (const auto& c : states) {
        SCOPED_TRACE(c.flags);
        // Replaces all the flags, so nothing of the case before remains. The icon is worked out
        // from the entry alone and needs no refresh of the page.
        entry->setFlags(c.flags);
        entry->setRetries(c.retries);
        EXPECT_EQ(MediaPageViewController::stateImageforImageMessage(*entry), c.icon);
    }
}

// A channel of alice's list whose picture needs review.
class ChannelPictures : public MediaViewer {
protected:
    // Whether alice moderates decides what the page offers for a picture under review: a moderator
    // gets the panel with the approve button, while an author who is no moderator gets the waiting
    // badge.
    std::shared_ptr<Channel> listNews(bool aliceModerates) {
        auto news = Channel::initWithName(std::string("news"));
        news->setStatus(ContactStatusOnline);
        if (aliceModerates) news->addModerator("alice");
        Tovik::getClient()->getContactList()->add(news);
        return news;
    }
};

TEST_F(ChannelPictures, AModeratorApprovesThePanelGoesAtOnceAndTheBadgeNamesYouWhileTheEntryKeepsItsReviewer) {
    const auto news = listNews(true);
    receivePicture("review-me", news, {64, 48}, IF_IMAGE_DOWNLOADED | IF_NEEDS_REVIEW, "carol");
    openViewer(news, "review-me");
    const auto shown = page(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->viewPremoderate->hidden);
    EXPECT_TRUE(shown->viewModeratedBy->hidden);
    ui.saveScreen("media-viewer-review");
    ASSERT_TRUE(ui.tap(shown->buttonApprove));
    EXPECT_TRUE(shown->viewPremoderate->hidden) << "at once";

    // The approval comes back on the entry with alice as its reviewer.
    const auto entry = shown->him();
    entry->setReviewedBy("alice");
    // Adds the approval to the flags already set. A reviewer without this flag would mean a
    // declined picture, which the last check rules out.
    entry->setFlags(entry->flags() | IF_IMAGE_APPROVED);
    // The test plays the answer itself: it changes the entry and then sends the event. The page
    // has to redraw on that event, as refresh() is not called here.
    sendPictureEvent("review", "review-me", news);
    EXPECT_TRUE(shown->viewPremoderate->hidden);
    EXPECT_FALSE(shown->viewModeratedBy->hidden);
    EXPECT_EQ(shown->labelModeratedBy->text,
              SystemHelper::localize("image_approved_by", "%username%", SystemHelper::localize("label_you")));
    EXPECT_EQ(entry->reviewedBy(), "alice") << "only the badge says you";
    EXPECT_FALSE(shown->wasDeclined());
}

TEST_F(ChannelPictures, TheAuthorSeesTheWaitingBadgeAndADeclinedPictureOnlyAsItsThumbnail) {
    const auto news = listNews(false);
    receivePicture("mine", news, {64, 48}, IF_IMAGE_DOWNLOADED | IF_NEEDS_REVIEW, "alice");
    receivePicture("other", news, {64, 48}, IF_IMAGE_DOWNLOADED | IF_NEEDS_REVIEW, "carol");
    openViewer(news, "mine");
    auto shown = page(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->viewPremoderate->hidden);
    ASSERT_FALSE(shown->viewModeratedBy->hidden);
    EXPECT_EQ(shown->labelModeratedBy->text, SystemHelper::localize("waiting_review"));
    EXPECT_EQ(shown->imageModeratedBy->image, ThemeSettings::imageNamed("away.png"));

    // A reviewer is named but the approved flag is missing, and that combination is what counts as
    // declined.
    shown->him()->setReviewedBy("dave");
    shown->refresh();
    EXPECT_TRUE(shown->wasDeclined());
    EXPECT_EQ(shown->labelModeratedBy->text, SystemHelper::localize("image_declined_by", "%username%", "dave"));

    // Already loaded as the neighbour of page 0, so the second picture can be checked without
    // scrolling to it.
    const auto others = page(1);
    ASSERT_NE(others, nullptr);
    EXPECT_TRUE(others->viewPremoderate->hidden);
    EXPECT_TRUE(others->viewModeratedBy->hidden) << "another member sees neither";
}

}  // namespace
}  // namespace tovik
