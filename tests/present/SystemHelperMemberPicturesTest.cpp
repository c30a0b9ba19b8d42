/*
 * The tests check how member pictures get into image views, from the shared image cache or by
 * download from a local server. Cached pictures are blue and served ones red, so the content of a
 * view tells where it came from, and a counter tells how many requests reached the server.
 * Downloads show up while the main queue runs, so a test first checks the placeholder and then
 * waits with loaded().
 */
#include <gtest/gtest.h>

#include <atomic>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/ImageView.h"
#include "media/Pixstash.h"
#include "support/LocalHttpServer.h"

namespace tovik {
namespace {

using kit::Color;
using kit::Image;
using kit::ui::ImageView;

// Member pictures served by a local server as "/<name>.png", each a solid colour
// of its own; pictures put in the image cache beforehand are never downloaded.
class SystemHelperMemberPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // At scale 1 one point is one pixel. The setting is shared by all tests, hence the reset
        // in TearDown.
        kit::Screen::setScale(1);
        server.server().Get(R"(/(\w+)\.png)", [this](const httplib::Request&, httplib::Response& response) {
            ++downloads;
            auto bytes = served->pngData();
            response.set_content(std::string(bytes.begin(), bytes.end()), "image/png");
        });
        Tovik::getClient()->makeClientQueue();
    }
    void TearDown() override { kit::Screen::reset(); }

    std::string urlOf(const std::string& name) const { return server.url("/" + name + ".png"); }
    // Has to be called before the view is created, as the cache is consulted at that moment. The
    // key is the full address.
    void cache(const std::string& name) { Pixstash::sharedImageCache()->storeImage(cached, urlOf(name)); }
    static std::shared_ptr<ImageView> imageViewAt(const kit::ui::View& view, size_t index) {
        return std::dynamic_pointer_cast<ImageView>(view.subviews().at(index));
    }
    static std::shared_ptr<const Image> placeholder() { return ThemeSettings::imageNamed("UserPlaceholder.png"); }
    // Compares the encoded bytes, so two separately drawn images with the same content are equal.
    // Label cells need this, since their expected image is drawn anew.
    static bool shows(const ImageView& view, const std::shared_ptr<const Image>& image) {
        return view.image != nullptr && view.image->pngData() == image->pngData();
    }
    // Runs the main queue until every view shows a picture other than the placeholder.
    static bool loaded(const std::vector<std::shared_ptr<ImageView>>& views) {
        return kit::RunLoop::main()->runUntil([&] {
            // Any picture other than the placeholder ends the wait, so the tests still check
            // afterwards that it is the right one.
            for (const auto& view : views)
                if (view->image == placeholder()) return false;
            return true;
        });
    }

    test::LocalHttpServer server;
    std::shared_ptr<const Image> cached = Image::filled({8, 8}, Color::rgb255(0, 0, 200));
    std::shared_ptr<const Image> served = Image::filled({8, 8}, Color::rgb255(200, 0, 0));
    // Atomic because the server's handler raises it while the test reads it.
    std::atomic<int> downloads{0};
};

TEST_F(SystemHelperMemberPicturesTest, ImageViewShowsTheCachedPictureOrThePlaceholderUntilLoaded) {
    cache("ann");
    kit::Rect frame{3, 4, 49, 49};

    auto ann = SystemHelper::createImage(frame, urlOf("ann"));
    EXPECT_EQ(ann->frame(), frame);
    EXPECT_EQ(ann->image, Pixstash::sharedImageCache()->imageFromKey(urlOf("ann")));

    // With an empty address there is nothing to load and the placeholder stays.
    auto none = SystemHelper::createImage(frame, "");
    EXPECT_EQ(none->image, placeholder());

    // The main queue has not run since the view was created, so the placeholder is certain to be
    // seen here.
    auto bob = SystemHelper::createImage(frame, urlOf("bob"));
    EXPECT_EQ(bob->image, placeholder());
    ASSERT_TRUE(loaded({bob}));
    EXPECT_TRUE(shows(*bob, served));
    // A downloaded picture must also be stored, so that the next view with this address finds it.
    EXPECT_NE(Pixstash::sharedImageCache()->imageFromKey(urlOf("bob")), nullptr);
    // Only the uncached address was fetched.
    EXPECT_EQ(downloads.load(), 1);
}

TEST_F(SystemHelperMemberPicturesTest, MergedPictureLaysOutMembersTwoToARow) {
    // No members means no view at all, even when the total is 3.
    EXPECT_EQ(SystemHelper::getMergedImage({}, 3), nullptr);
    struct Case {
        size_t members;
        int64_t total;
        kit::Size size;
        std::string label;  // of the fourth cell; empty: a member picture
        double fontSize;
    };
    // At most four cells are shown. With four or more members and a total above 4, the fourth cell
    // becomes a label for those not pictured, the total less 3: 14 gives "+11" and 2500 gives
    // "+2K". Longer labels get a smaller font. With 2 members and a total of 40 there is no fourth
    // cell, so no label, and a total below the number of members adds none either.
    const Case cases[] = {
        {1, 1, {49, 49}, "", 0},      {2, 2, {98, 49}, "", 0},       {3, 3, {98, 98}, "", 0},
        {4, 4, {98, 98}, "", 0},      {4, 2, {98, 98}, "", 0},       {4, 5, {98, 98}, "+2", 12},
        {6, 6, {98, 98}, "+3", 12},   {5, 14, {98, 98}, "+11", 8},   {5, 2500, {98, 98}, "+2K", 7},
        {2, 40, {98, 49}, "", 0},
    };
    const std::string names[] = {"m0", "m1", "m2", "m3", "m4", "m5"};
    for (const std::string& name : names) cache(name);
    for (const Case& c : cases) {
        std::vector<std::string> urls;
        for (size_t i = 0; i < c.members; ++i) urls.push_back(urlOf(names[i]));
        auto merged = SystemHelper::getMergedImage(urls, c.total);
        ASSERT_NE(merged, nullptr);
        // One member gives a single 49 by 49 cell, two fill a row of 98, and three already need
        // the second row.
        EXPECT_EQ(merged->frame().size, c.size) << c.members << " of " << c.total;
        size_t cells = std::min<size_t>(c.members, 4);
        ASSERT_EQ(merged->subviews().size(), cells) << c.members << " of " << c.total;
        for (size_t i = 0; i < cells; ++i) {
            auto cell = imageViewAt(*merged, i);
            ASSERT_NE(cell, nullptr);
            // Cells run left to right, then down: index 2 is at (0, 49) and index 3 at (49, 49).
            EXPECT_EQ(cell->frame(), (kit::Rect{(i % 2) * 49.0, (i / 2) * 49.0, 49, 49})) << i;
            bool isLabel = i == 3 && !c.label.empty();
            auto expected =
                isLabel ? SystemHelper::createImageWithLabel(c.label, 0, {49, 49}, c.fontSize) : cached;
            EXPECT_TRUE(shows(*cell, expected)) << c.members << " of " << c.total << ", cell " << i;
        }
    }
    // All six addresses were cached, so a single request would mean that the cache was passed
    // over.
    EXPECT_EQ(downloads.load(), 0);
}

TEST_F(SystemHelperMemberPicturesTest, MergedPictureFillsInMissingMembersAsTheyArrive) {
    cache("ann");
    // One member is cached and two are not. The view has to come back at once with the known
    // picture in place, not wait for the others.
    auto merged = SystemHelper::getMergedImage({urlOf("ann"), urlOf("bob"), urlOf("cy")}, 3);
    ASSERT_NE(merged, nullptr);
    auto ann = imageViewAt(*merged, 0), bob = imageViewAt(*merged, 1), cy = imageViewAt(*merged, 2);
    EXPECT_TRUE(shows(*ann, cached));
    EXPECT_EQ(bob->image, placeholder());
    EXPECT_EQ(cy->image, placeholder());
    // The same image views are watched as before, so the pictures must arrive in the existing
    // cells and not in new ones.
    ASSERT_TRUE(loaded({bob, cy}));
    EXPECT_TRUE(shows(*bob, served));
    EXPECT_TRUE(shows(*cy, served));
    EXPECT_EQ(downloads.load(), 2);
}

}  // namespace
}  // namespace tovik
