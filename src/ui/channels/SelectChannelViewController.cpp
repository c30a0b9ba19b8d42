/*
 * Offers the ways to get a channel as table rows and turns the answers of the screens behind them
 * into a single report to the opener. setSelections fills three parallel lists, which the table
 * callbacks read by row index. A tap is matched back to its way by title, and that way's screen is
 * pushed with this object as its delegate. The answering screen is popped before anything else
 * happens. A scanned name takes one more step: it opens a profile screen, whose own answer then
 * leads to the report. Reporting and going back share one flag, so either of them shuts out a
 * later back press.
 */
#include "ui/channels/SelectChannelViewController.h"

#include <algorithm>
#include <array>

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "ui/profile/ProfilesToAdd.h"

namespace tovik {

namespace {

// Names a way apart from its row number, because hidden ways shift the rows: without trending,
// scanning moves from row 2 to row 1.
enum class Way { Search, Trending, Scan, Create };

// The title and detail are localization keys and the image is a theme image name. None of them is
// display text, so they are resolved when the rows are built or drawn.
struct WayRow {
    Way way;
    const char* title;
    const char* detail;
    const char* image;
};

// Every way in row order.
constexpr std::array<WayRow, 4> kWays{{
    {Way::Search, "channel_search", "channel_search_detail", "search.png"},
    {Way::Trending, "channel_trending", "channel_trending_detail", "trending.png"},
    {Way::Scan, "scan_qrcode", "channel_scan_qrcode_detail", "qrcode.png"},
    {Way::Create, "channel_create", "channel_create_detail", "create.png"},
}};

// A tapped title goes to the first way whose localized title it equals, in this order.
constexpr std::array<WayRow, 4> kTapOrder{{kWays[0], kWays[3], kWays[2], kWays[1]}};

// A way's text in whole points of height, wrapped in the width.
double textHeight(const std::string& text, int fontSize, double width) {
    // The cast drops the fraction, so 40.8 becomes 40. Row height and cell layout both measure
    // through this function and therefore agree on the number for the same text, size and width.
    return static_cast<int>(
        SystemHelper::sizeWithFont(text, fontSize, kit::Size{width, SelectChannelViewController::kTextMaxHeight})
            .height);
}

// A way's row: the title over its detail, both wrapped in the text width the row's
// height was measured in, so that every row is as tall as its lines and no detail
// runs wider in one line than its row allowed for two.
class WayTableViewCell : public kit::ui::TableViewCell {
public:
    // Takes the width that the controller measures row heights with. A different value here would
    // give labels a height that their row was not sized for.
    WayTableViewCell(const std::string& identifier, double textWidth)
        : TableViewCell(kit::ui::TableViewCellStyle::Subtitle, identifier), textWidth_(textWidth) {}

    // The base layout must run first, since it sets the label position and width that are read
    // here. The frames it gave both labels are then replaced, while the image keeps its place.
    void layoutSubviews() override {
        TableViewCell::layoutSubviews();
        const double x = textLabel->frame().x();
        // Caps the label at the measuring width, so that a wider cell cannot stretch its lines:
        // with 255 measured and 300 offered, 255 is used.
        const double width = std::min(textWidth_, textLabel->frame().width());
        // Sizes 17 and 12 are repeated in heightForRowAtIndexPath. Change them in both places, or
        // the text no longer fits the row height.
        const double title = textHeight(textLabel->text, 17, textWidth_);
        const double detail = detailTextLabel->text.empty() ? 0 : textHeight(detailTextLabel->text, 12, textWidth_);
        // Splits the spare height evenly above and below the text: a row of 74 with 20 of title
        // and 30 of detail starts its title at 12.
        const double top = (bounds().height() - title - detail) / 2;
        textLabel->setFrame({x, top, width, title});
        detailTextLabel->setFrame({x, top + title, width, detail});
    }

private:
    double textWidth_;
};

// The same number differs by sender: 1 means joined when a channel screen answers, but talk when
// the user profile does. Each handler must compare with the constants of its own sender.
constexpr int kChannelResultJoined = 1;
constexpr int kChannelResultTalk = 4;
constexpr int kUserResultTalk = 1;

}  // namespace

// The view hierarchy or another owner may hold the table longer than this object lives, so its
// links back are cut here. The table is null if the view never loaded.
SelectChannelViewController::~SelectChannelViewController() {
    if (!tableSelection_) return;
    tableSelection_->dataSource.reset();
    tableSelection_->setDelegate(nullptr);
}

// Works only while a shared_ptr owns the controller, so it can't be called from the constructor or
// the destructor.
std::shared_ptr<SelectChannelViewController> SelectChannelViewController::self() {
    return std::dynamic_pointer_cast<SelectChannelViewController>(shared_from_this());
}

void SelectChannelViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // A view without a width takes the screen's bounds first, because the table copies its frame
    // from the view just below.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    tableSelection_ = std::make_shared<kit::ui::TableView>();
    tableSelection_->setFrame(view()->bounds());
    tableSelection_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableSelection_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableSelection_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    // Must be set before the cell factory copies it and before setSelections reloads the table,
    // which asks for row heights.
    textWidth_ = kit::Screen::bounds().width() - kTextMargin;
    // Captures the width by value and not the controller, so the factory stored in the table
    // neither keeps the screen alive nor points to a destroyed one.
    tableSelection_->registerCell(kCellIdentifier, [width = textWidth_] {
        return std::make_shared<WayTableViewCell>(kCellIdentifier, width);
    });
    view()->addSubview(tableSelection_);
    SystemHelper::adjustWidth(view().get());
    SystemHelper::adjustGroupTableWidth(tableSelection_.get());
    tableSelection_->backgroundColor = kit::Color::clearColor();
    tableSelection_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableSelection_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    tableSelection_->separatorInset = {0, 0, 0, 0};
    // No separators below the last row.
    tableSelection_->tableFooterView = std::make_shared<kit::ui::View>();
    if (const auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    setSelections();
    // The button's closure holds the screen weakly: the button does not prolong the screen's life,
    // and a tap after its end does nothing.
    const std::weak_ptr<SelectChannelViewController> weak = self();
    navigationItem()->title = title;
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
}

void SelectChannelViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Rebuilt at each appearance, so a change in the camera or trending setting made while another
    // screen was on top shows on return.
    setSelections();
    Tovik::setVisibleScreen(kScreenCode);
}

// Clears and refills the three lists together, so that one index describes one way in all of them.
// Before the view has loaded only the lists change, as there is no table to reload.
void SelectChannelViewController::setSelections() {
    arrayTitles_.clear();
    arrayDetails_.clear();
    arrayImages_.clear();
    const bool trending = SystemHelper::trendingEnabled();
    const bool camera = kit::ui::ImagePickerController::isSourceTypeAvailable(
        kit::ui::ImagePickerController::SourceType::Camera);
    for (const auto& row : kWays) {
        // Leaves out a way entirely instead of disabling its row: with trending on and no camera,
        // the rows are search, trending and create, at 0, 1 and 2.
        if ((row.way == Way::Trending && !trending) || (row.way == Way::Scan && !camera)) continue;
        arrayTitles_.push_back(SystemHelper::localize(row.title));
        arrayDetails_.push_back(SystemHelper::localize(row.detail));
        arrayImages_.push_back(row.image);
    }
    if (tableSelection_) tableSelection_->reloadData();
}

int64_t SelectChannelViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    return static_cast<int64_t>(arrayTitles_.size());
}

std::optional<double> SelectChannelViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                           kit::ui::IndexPath indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    // Tests the signed row as well as the converted one. A row outside the list gets no height of
    // its own from here.
    if (indexPath.row < 0 || row >= arrayTitles_.size()) return std::nullopt;
    const std::string& detail = arrayDetails_[row];
    // Follows the cell's layout, with an empty detail counting as zero, and adds the padding: 20
    // of title, 30 of detail and 24 make 74.
    return textHeight(arrayTitles_[row], 17, textWidth_) + (detail.empty() ? 0 : textHeight(detail, 12, textWidth_)) +
           kRowPadding;
}

std::shared_ptr<kit::ui::TableViewCell> SelectChannelViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    // A row outside the list returns the dequeued cell unfilled, and a failed dequeue returns
    // null.
    if (!cell || indexPath.row < 0 || row >= arrayTitles_.size()) return cell;
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->textLabel->text = arrayTitles_[row];
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    // Zero lifts the line limit, so the detail can wrap into the height measured for it.
    cell->detailTextLabel->numberOfLines = 0;
    cell->detailTextLabel->text = arrayDetails_[row];
    cell->imageView->image = ThemeSettings::imageNamed(arrayImages_[row]);
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->backgroundColor = kit::Color::clearColor();
    return cell;
}

void SelectChannelViewController::didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= arrayTitles_.size()) return;
    // The lists don't store the way itself, so the tapped title is localized and compared again.
    // If the language changed since the rows were built, it may match nothing, and the tap is then
    // ignored.
    const std::string& tapped = arrayTitles_[row];
    const auto way = std::find_if(kTapOrder.begin(), kTapOrder.end(), [&](const WayRow& entry) {
        return StringHelper::safeCompareIgnoreCase(tapped, SystemHelper::localize(entry.title));
    });
    if (way == kTapOrder.end()) return;
    switch (way->way) {
        case Way::Search: {
            auto search = std::make_shared<AddChannelViewController>();
            search->delegate = std::static_pointer_cast<AddChannelViewDelegate>(self());
            push(search);
            break;
        }
        case Way::Create: {
            // No channel exists yet, so null is passed with the create mode. The created one is
            // read from the screen when it answers in channelProfileViewController.
            auto profile =
                ChannelProfileViewController::initWithChannel(nullptr, ChannelProfileViewController::kModeCreate);
            profile->setDelegate(std::static_pointer_cast<ChannelProfileViewControllerDelegate>(self()));
            profile->fromTalkScreen = false;
            profile->slideMenuButtonHidden = true;
            profile->title = SystemHelper::localize("channel_create");
            push(profile);
            break;
        }
        case Way::Scan: {
            auto scanner = std::make_shared<QrCodeScannerViewController>();
            scanner->delegate = std::static_pointer_cast<QrCodeScannerViewControllerDelegate>(self());
            push(scanner);
            break;
        }
        case Way::Trending: {
            auto trending = std::make_shared<TrendingViewController>();
            trending->delegate = std::static_pointer_cast<TrendingViewControllerDelegate>(self());
            trending->title = SystemHelper::localize("channel_trending");
            push(trending);
            break;
        }
    }
}

void SelectChannelViewController::push(const std::shared_ptr<kit::ui::ViewController>& screen) {
    if (const auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

// Removes whatever is on top of the stack, so the handlers call it before they push another screen
// or inform the opener.
void SelectChannelViewController::pop(bool animated) {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(animated);
}

void SelectChannelViewController::report(const std::string& name, bool isUser) {
    if (returningToDelegate_) return;
    // Set before the call, so a report or back press triggered from inside the listener is
    // ignored. It is set even if the opener is gone, and nothing in this class clears it.
    returningToDelegate_ = true;
    if (const auto listener = delegate.lock()) listener->selectChannelViewController(*this, name, isUser);
}

void SelectChannelViewController::addChannelViewController(AddChannelViewController&, int result,
                                                           const std::string& channelName) {
    // Popped without animation, so no transition is running when the opener is told and perhaps
    // changes the stack itself. Results other than joined just lead back to the chooser.
    pop(false);
    if (result == kChannelResultJoined) report(channelName, false);
}

// This answer carries no result code, so it counts as a choice whenever it comes.
void SelectChannelViewController::trendingViewController(TrendingViewController&, const std::string& channelName) {
    pop(false);
    report(channelName, false);
}

void SelectChannelViewController::channelProfileViewController(ChannelProfileViewController& screen, int result) {
    // Joining and talking both count as choosing the channel. Other results return to the chooser,
    // which stays open for another way.
    if (result != kChannelResultJoined && result != kChannelResultTalk) {
        pop(true);
        return;
    }
    pop(false);
    const auto channel = screen.aChannel();
    // A missing channel or name is reported as an empty string, so the opener has to expect one.
    report(channel ? channel->name().value_or("") : std::string(), false);
}

// Reports whenever user and delegate are there, also after an earlier report.
void SelectChannelViewController::userProfileViewController(UserProfileViewController&,
                                                            const std::shared_ptr<Contact>& contact, int results,
                                                            const nlohmann::json&) {
    if (results != kUserResultTalk) {
        pop(true);
        return;
    }
    pop(false);
    const auto listener = delegate.lock();
    // Returns before the flag is set, so without a contact or listener the back button still
    // works.
    if (!contact || !listener) return;
    returningToDelegate_ = true;
    listener->selectChannelViewController(*this, contact->name().value_or(""), true);
}

void SelectChannelViewController::qrCodeScannerViewController(QrCodeScannerViewController&, const std::string& result,
                                                              int type) {
    // An empty result names nobody, so the scanner is closed with the usual animation and no
    // profile follows.
    if (result.empty()) {
        pop(true);
        return;
    }
    // Must come before the profile is pushed. In the other order the pop would remove the new
    // profile and leave the scanner showing.
    pop(false);
    if (type == kTypeChannel) {
        openScannedChannel(result);
    } else if (type == kTypeUser) {
        openScannedUser(result);
    }
}

// Reports nothing yet: the name reaches the opener once the profile answers with joined or talk.
void SelectChannelViewController::openScannedChannel(const std::string& name) {
    push(channelProfileToAdd(name, std::static_pointer_cast<ChannelProfileViewControllerDelegate>(self())));
}

void SelectChannelViewController::openScannedUser(const std::string& name) {
    push(userProfileToAdd(name, std::static_pointer_cast<UserProfileViewControllerDelegate>(self())));
}

void SelectChannelViewController::onBackPressed() {
    // A second tap during the animated pop would otherwise remove the screen below as well. After
    // a report the button is dead too, and closing the chooser is up to the opener.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    pop(true);
}

}  // namespace tovik
