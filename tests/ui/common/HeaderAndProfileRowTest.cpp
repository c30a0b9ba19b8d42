#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/UrlOpener.h"
#include "kit/ui/ViewController.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/common/HeaderView.h"

namespace tovik {
namespace {

TEST(HeaderViewTest, TheSpinnerStartsOnceAndTheTitleMakesRoom) {
    test::UiHarness ui;
    auto header = HeaderView::initWithWidth(320);
    EXPECT_EQ(header->frame(), (kit::Rect{0, 0, 320, HeaderView::kHeight}));
    EXPECT_FALSE(header->activity->isAnimating());
    EXPECT_EQ(header->customLabel->frame(), (kit::Rect{45, 10, 280, 22}));
    // Off on a stopped header changes nothing, the title included.
    header->animate(false, 300);
    EXPECT_EQ(header->customLabel->frame(), (kit::Rect{45, 10, 280, 22}));
    header->animate(true, 300);
    header->customLabel->setFrame({1, 1, 1, 1});
    header->animate(true, 300);  // already turning: nothing
    EXPECT_EQ(header->customLabel->frame(), (kit::Rect{1, 1, 1, 1}));
    EXPECT_TRUE(header->activity->isAnimating());
    header->animate(false, 300);
    EXPECT_FALSE(header->activity->isAnimating());
    EXPECT_EQ(header->customLabel->frame(), (kit::Rect{10, 10, 260, 22}));
}

class PromptPresses : public PromptViewHeaderDelegate {
public:
    std::vector<int> heard;
    void promptViewHeader(PromptViewHeader&, int button) override { heard.push_back(button); }
};

TEST(PromptViewHeaderTest, ButtonsReachTheDelegateWithTheirCodes) {
    test::UiHarness ui;
    registerCommonNibs();
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    auto header = std::make_shared<PromptViewHeader>();
    header->setFrame({0, 20, 320, 60});
    header->awakeFromNib();
    screen->view()->addSubview(header);
    ui.pump();
    ASSERT_NE(header->contentView, nullptr);
    EXPECT_EQ(header->labelTitle->text, "");
    EXPECT_EQ(header->labelTitle->minimumFontSize, PromptViewHeader::kTitleMinimumFontSize);
    // No delegate: nothing happens.
    ASSERT_TRUE(ui.tap(header->buttonSelect));
    auto presses = std::make_shared<PromptPresses>();
    header->delegate = presses;
    ASSERT_TRUE(ui.tap(header->buttonSelect));
    ASSERT_TRUE(ui.tap(header->buttonClose));
    EXPECT_EQ(presses->heard, (std::vector<int>{PromptViewHeaderDelegate::kSelectButton,
                                                PromptViewHeaderDelegate::kCloseButton}));
}

class CellPresses : public CustomCellDelegate {
public:
    std::vector<int> heard;
    void customTableViewCell(CustomTableViewCell&, int action, const std::shared_ptr<void>& object) override {
        EXPECT_EQ(object, nullptr);
        heard.push_back(action);
    }
};

std::shared_ptr<CustomTableViewCell> loadCell() {
    registerCommonNibs();
    return kit::ui::NibRegistry::load<CustomTableViewCell>(CustomTableViewCell::kIdentifier);
}

TEST(CustomTableViewCellTest, PlaySequenceOfTheProfileScreens) {
    test::UiHarness ui;
    auto cell = loadCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->playerView->hidden);
    cell->showPlayer();
    cell->hideLoading();
    cell->showPlayButton();
    EXPECT_FALSE(cell->playerView->hidden);
    EXPECT_EQ(cell->buttonPlay->currentImage(), ThemeSettings::imageNamed("playbutton.png"));
    cell->updateProgress(0);
    cell->setPlaying(true);
    cell->showPauseButton();
    EXPECT_TRUE(cell->isPlaying);
    EXPECT_EQ(cell->buttonPlay->accessibilityLabel, SystemHelper::localize("label_stop"));
    EXPECT_TRUE(cell->buttonDelete->hidden);
    EXPECT_TRUE(cell->buttonRecord->hidden);
    // Playing: the recorder and the play button's reset wait.
    cell->showRecordOnButton();
    EXPECT_FALSE(cell->isRecording);
    cell->showPlayButton();
    EXPECT_EQ(cell->buttonPlay->accessibilityLabel, SystemHelper::localize("label_stop"));
    // A reuse keeps the flags.
    cell->prepareForReuse();
    EXPECT_TRUE(cell->isPlaying);
    cell->setRecording(false);
    cell->setPlaying(false);
    cell->showPlayButton();
    EXPECT_FALSE(cell->buttonPlay->hidden);
    EXPECT_TRUE(cell->labelPlayTime->hidden);
}

TEST(CustomTableViewCellTest, RecordSequenceRemembersTheDeleteButton) {
    test::UiHarness ui;
    auto cell = loadCell();
    cell->showPlayer();
    cell->showDeleteButton();
    EXPECT_FALSE(cell->buttonDelete->hidden);
    EXPECT_EQ(cell->buttonDelete->accessibilityLabel, SystemHelper::localize("button_delete"));
    cell->showRecordOnButton();
    cell->setRecording(true);
    EXPECT_TRUE(cell->isRecording);
    EXPECT_TRUE(cell->buttonDelete->hidden);
    EXPECT_FALSE(cell->deleteHiddenState);
    cell->updateProgress(30);
    cell->showRecorder();
    EXPECT_FALSE(cell->isRecording) << "the recorder state resets the flag";
    cell->hideLoading();
    cell->showRecordOnButton();
    EXPECT_TRUE(cell->isRecording);
    EXPECT_EQ(cell->buttonRecord->accessibilityLabel, SystemHelper::localize("label_stop_recording"));
    EXPECT_FALSE(cell->labelPlayTime->hidden);
    cell->updateProgress(59.9f);
    EXPECT_EQ(cell->labelPlayTime->text, SystemHelper::durationStringEx(59));
}

TEST(CustomTableViewCellTest, AfterRecordingOverAVisibleDeleteButtonItComesBack) {
    test::UiHarness ui;
    auto cell = loadCell();
    cell->showPlayer();
    cell->showDeleteButton();
    cell->showRecordOnButton();
    EXPECT_TRUE(cell->buttonDelete->hidden);
    cell->setRecording(false);
    cell->showPauseButton();
    EXPECT_FALSE(cell->buttonDelete->hidden);
}

TEST(CustomTableViewCellTest, ShowDetailOnASixtyPointCell) {
    test::UiHarness ui;
    auto cell = loadCell();
    cell->setFrame({0, 0, 320, 60});
    cell->showDetail();
    EXPECT_EQ(cell->labelLeft->frame(), (kit::Rect{40, 9.5, 320 - 50 - 30, 21}));
    EXPECT_EQ(cell->labelDetail->frame(), (kit::Rect{40, 34.5, 320 - 50 - 30, 21}));
    EXPECT_EQ(cell->imageLeft->frame(), (kit::Rect{8, 15, 24, 24}));
    EXPECT_FALSE(cell->labelDetail->hidden);
    cell->hideImage();
    cell->setAccessoryType(kit::ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell->labelRight->frame(), (kit::Rect{163, 11, 320 - 210, 21}));
    cell->showDetail();
    EXPECT_EQ(cell->labelLeft->frame().x(), 10);
    EXPECT_EQ(cell->labelLeft->frame().width(), 300);
}

TEST(CustomTableViewCellTest, PressesReachTheDelegateOnlyWhileSignedIn) {
    test::UiHarness ui;
    auto cell = loadCell();
    auto presses = std::make_shared<CellPresses>();
    cell->delegate = presses;
    Tovik::getClient()->setSignedIn(false);
    cell->onButtonPlay();
    cell->onButtonRecord();
    cell->onButtonDelete();
    cell->onButtonAction();
    EXPECT_EQ(presses->heard, std::vector<int>{CustomCellActionButton});
    Tovik::getClient()->setSignedIn(true);
    cell->onButtonPlay();
    cell->onButtonRecord();
    cell->onButtonDelete();
    EXPECT_EQ(presses->heard, (std::vector<int>{CustomCellActionButton, CustomCellActionPlay, CustomCellActionRecord,
                                                CustomCellActionDelete}));
    Tovik::getClient()->setSignedIn(false);
}

TEST(CustomTableViewCellTest, TheLinkOpensTheFirstWebAddressOfTheValue) {
    test::UiHarness ui;
    auto cell = loadCell();
    kit::ui::UrlOpener::clearRecord();
    cell->labelRight->text = "see https://example.org/me and more";
    cell->onButtonUrl();  // hidden: nothing
    cell->showButtonUrl();
    EXPECT_EQ(cell->labelRight->textColor, ThemeSettings::getUrlTextColor());
    cell->onButtonUrl();
    ASSERT_EQ(kit::ui::UrlOpener::openedURLs().size(), 1u);
    EXPECT_NE(kit::ui::UrlOpener::openedURLs()[0].find("example.org/me"), std::string::npos);
    cell->labelRight->text = "no address";
    cell->onButtonUrl();
    EXPECT_EQ(kit::ui::UrlOpener::openedURLs().size(), 1u);
    cell->hideButtonUrl();
    EXPECT_EQ(cell->labelRight->textColor, ThemeSettings::getTableCellTitleColor());
}

TEST(CustomTableViewCellTest, ProfileRowsOnScreen) {
    test::UiHarness ui;
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    screen->view()->backgroundColor = ThemeSettings::getBackgroundColor();
    auto name = loadCell();
    name->labelLeft->text = "Full name";
    name->labelRight->text = "Ann Example";
    name->setFrame({0, 40, 320, 44});
    auto greeting = loadCell();
    greeting->labelLeft->text = "Voice greeting";
    greeting->showPlayer();
    greeting->showPlayButton();
    greeting->setFrame({0, 94, 320, 44});
    auto header = HeaderView::initWithWidth(320);
    header->setLabelText("Devices");
    header->animate(true, 320);
    header->setFrame({0, 150, 320, 44});
    for (const std::shared_ptr<kit::ui::View>& row :
         std::initializer_list<std::shared_ptr<kit::ui::View>>{name, greeting, header}) {
        screen->view()->addSubview(row);
    }
    ui.pump();
    EXPECT_FALSE(ui.saveScreen("profile_rows").empty());
}

}  // namespace
}  // namespace tovik
