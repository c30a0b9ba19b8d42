/*
 * Shows a chart above a two-section table of reputation and rank, filled from answers that arrive
 * as events. Each appearance registers the screen as a listener and sends a request; onEvent
 * stores the answers and, once the last one is in, rebuild() turns them into the text columns the
 * table reads. The chart is loaded next, and the table is then measured and the scroll area fitted
 * to it. The spinner, the results and the "not available" label take turns: showing one hides the
 * others.
 */
#include "ui/profile/ReputationViewController.h"

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "media/Pixstash.h"
#include "ui/common/ViewExtensions.h"
#include "ui/profile/TextLimitCell.h"

namespace tovik {

namespace {

constexpr double kSide = 5;
constexpr double kChartGap = 10;
constexpr double kScrollRoom = 44;
constexpr int kTitleFontSize = 14;
// Indexed by row % 2, so the order must match appendFigures(), which writes the all-time figure
// before the six-month one.
const char* const kRowKeys[] = {"all_time_in_channel", "Last_six_months_in_channel"};

// Figures with -1 in the fields the rebuild looks at count as absent.
bool usable(const std::shared_ptr<const RepRankDetails>& details) {
    return details && details->rankAllTime != -1 && details->repAllTime != -1;
}

}  // namespace

std::shared_ptr<ReputationViewController> ReputationViewController::initWithUser(
    const std::string& user, const std::optional<std::string>& channel) {
    auto screen = std::make_shared<ReputationViewController>();
    screen->userName_ = user;
    screen->channelName_ = channel;
    // aUser_ stays null without a contact list or for an unlisted user; the title then falls back
    // to the bare name and the echo check in takeChartAddress() is skipped.
    if (auto list = Tovik::getContactList()) screen->aUser_ = list->getUser(user);
    screen->hidesBottomBarWhenPushed = true;
    return screen;
}

// The table and the image view are shared objects that can outlive the screen, so the table is
// unhooked from it and an image load still running is cancelled.
ReputationViewController::~ReputationViewController() {
    if (tableResults_) {
        tableResults_->dataSource.reset();
        tableResults_->setDelegate(nullptr);
    }
    if (imageGraph_) kit::ui::ImageLoading::cancel(*imageGraph_);
}

// Needs the screen to be owned by a shared_ptr, as initWithUser() arranges; shared_from_this()
// cannot be used in the constructor or the destructor.
std::shared_ptr<ReputationViewController> ReputationViewController::self() {
    return std::dynamic_pointer_cast<ReputationViewController>(shared_from_this());
}

void ReputationViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // An empty channel name counts as none. The places that dereference channelName_ rely on this:
    // requestFigures() does so only when the flag is false, and titleForRow() only when channel
    // figures were stored, which also needs it false.
    globalOnly_ = channelName_.value_or("").empty();
    // The screen owns its navigation item, so a strong capture in the button's action would keep
    // the screen alive for good.
    const std::weak_ptr<ReputationViewController> weak = self();
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    title = aUser_ ? aUser_->displayName() : userName_;
    navigationItem()->title = title;
    // The scroll view takes its frame from this view just below, so a view without a width first
    // gets the screen's bounds.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    const double width = kit::Screen::bounds().width();

    scroll_ = std::make_shared<kit::ui::ScrollView>();
    scroll_->setFrame(view()->bounds());
    scroll_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view()->addSubview(scroll_);

    // The chart is twice as wide as high. On a screen 320 wide it is 310 by 155 at (5, 5), and the
    // table starts at 5 + 155 + 10 = 170.
    const double chartWidth = width - 2 * kSide;
    imageGraph_ = std::make_shared<kit::ui::ImageView>();
    imageGraph_->setFrame({kSide, kSide, chartWidth, chartWidth / 2});
    scroll_->addSubview(imageGraph_);

    tableResults_ = std::make_shared<kit::ui::TableView>();
    tableResults_->setFrame({0, imageGraph_->frame().y() + imageGraph_->frame().height() + kChartGap, width, 0});
    // The outer scroll view moves chart and table together, so the table does not scroll itself;
    // reload() makes it as high as its content.
    tableResults_->scrollEnabled = false;
    tableResults_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableResults_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    tableResults_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::None;
    scroll_->addSubview(tableResults_);

    activityView_ = std::make_shared<kit::ui::ActivityIndicatorView>();
    activityView_->setFrame({0, 0, 20, 20});
    view()->addSubview(activityView_);
    placeAboveCentre(*activityView_, *view());

    labelStatus_ = std::make_shared<kit::ui::Label>();
    labelStatus_->text = SystemHelper::localize("reputation_not_available");
    labelStatus_->textAlignment = kit::ui::TextAlignment::Center;
    // The width is measured from the label's text, so the text has to be set before this.
    labelStatus_->setFrame({0, 0, SystemHelper::getLabelWidth(*labelStatus_).width, 21});
    view()->addSubview(labelStatus_);
    placeAboveCentre(*labelStatus_, *view());

    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    tableResults_->backgroundColor = ThemeSettings::getTableBackgroundColor();
    tableResults_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    labelStatus_->textColor = ThemeSettings::getTextColor();

    imageGraph_->hidden = true;
    tableResults_->hidden = true;
    labelStatus_->hidden = true;
    activityView_->hidden = false;
}

// The listener is added before the request goes out, so the answer cannot come before anyone
// listens. viewWillDisappear() removes it again. Figures of an earlier appearance stay stored
// until new answers replace them or the channel's are dropped.
void ReputationViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    requestFigures();
}

void ReputationViewController::viewWillDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewWillDisappear(animated);
}

void ReputationViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    AnalyticsTrackerImpl::get().trackPageView("/ReputationView");
    Tovik::setVisibleScreen(kScreenCode);
}

// The flag lets only the first tap pop; a second one during the animation could otherwise take the
// screen below off the stack too. It is not cleared again.
void ReputationViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
}

void ReputationViewController::requestFigures() {
    imageGraph_->hidden = true;
    tableResults_->hidden = true;
    labelStatus_->hidden = true;
    activityView_->hidden = false;
    activityView_->startAnimating();
    // With a channel this is only the first of two requests; onEvent() sends the service-wide one
    // when the channel's answer is in.
    if (globalOnly_) Tovik::getClient()->getUserReputation(userName_);
    else Tovik::getClient()->getChannelUserReputation(*channelName_, userName_);
}

void ReputationViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_CHANNEL_USER_REPUTATION: {
            // The any is kept in a local because the pointer any_cast returns points into it. The
            // pointer form gives null for another payload type instead of throwing; a null
            // shared_ptr inside is turned away as well.
            const std::any data = event->eventData();
            const auto* details = std::any_cast<std::shared_ptr<RepRankDetails>>(&data);
            if (!details || !*details) break;
            // An answer that names no channel is service-wide and ends the chain. For channel
            // "abc", the first answer carries "abc", is stored and starts the second request while
            // the spinner keeps turning; the second carries no channel and triggers the rebuild.
            // Without a channel to show, any answer is taken as service-wide.
            if (globalOnly_ || (*details)->channel.value_or("").empty()) {
                rrDetailsUser_ = *details;
                rebuild();
            } else {
                rrDetailsChannel_ = *details;
                Tovik::getClient()->getUserReputation(userName_);
            }
            break;
        }
        case EVENT_CHANNEL_TOP_USERS:
            // Only the payload's type is checked; its contents are not read. With the channel's
            // figures dropped, rebuild() falls back to the service-wide ones, or to the "not
            // available" label when there are none.
            if (event->eventData().type() != typeid(std::vector<std::shared_ptr<RepRankDetails>>)) break;
            rrDetailsChannel_.reset();
            rebuild();
            break;
        case EVENT_ERROR:
            // Other errors are ignored and leave the screen as it is.
            if (event->errorCode() != CLIENT_ERROR_CHANNEL_USER_REPUTATION_FAILED) break;
            rrDetailsChannel_.reset();
            rebuild();
            break;
        default: break;
    }
}

// Adds two entries to each column, all time first, so both columns stay equally long. A rank of 12
// becomes "#12", while 0 or a negative rank becomes "-". It takes no lock itself: the caller must
// hold columns.lock.
void ReputationViewController::appendFigures(Columns& columns, const RepRankDetails& details) {
    columns.reputation.push_back(fmt::format("{}", details.repAllTime));
    columns.reputation.push_back(fmt::format("{}", details.repSixMonths));
    for (const int64_t rank : {details.rankAllTime, details.rankSixMonths})
        columns.rank.push_back(rank > 0 ? fmt::format("#{}", rank) : "-");
}

void ReputationViewController::rebuild() {
    std::optional<std::string> chart;
    bool shown = false;
    {
        // The lock covers only the filling and is released before reload(). The table's callbacks
        // take the same non-recursive mutex, so holding it across reloadData() would deadlock when
        // they run within that call.
        std::lock_guard<std::mutex> hold(columns_.lock);
        columns_.reputation.clear();
        columns_.rank.clear();
        // Set together with the columns, since titleForRow() uses it to tell whose figures rows 0
        // and 1 hold.
        rowsShowChannel_ = usable(rrDetailsChannel_);
        if (rowsShowChannel_) {
            appendFigures(columns_, *rrDetailsChannel_);
            chart = rrDetailsChannel_->chartUrl;
            // The service-wide figures join the channel's only if neither of their ranks is -1.
            // With an all-time rank of 40 but -1 for six months, each section keeps just the
            // channel's two rows; otherwise it has four. The chart remains the channel's either
            // way.
            if (rrDetailsUser_ && rrDetailsUser_->rankAllTime != -1 && rrDetailsUser_->rankSixMonths != -1)
                appendFigures(columns_, *rrDetailsUser_);
            shown = true;
        } else if (usable(rrDetailsUser_)) {
            appendFigures(columns_, *rrDetailsUser_);
            chart = rrDetailsUser_->chartUrl;
            shown = true;
        }
    }
    if (!shown) return showNotAvailable();
    revealResults();
    takeChartAddress(chart);
    reload();
}

void ReputationViewController::revealResults() {
    activityView_->stopAnimating();
    activityView_->hidden = true;
    imageGraph_->hidden = false;
    tableResults_->hidden = false;
    labelStatus_->hidden = true;
}

void ReputationViewController::showNotAvailable() {
    activityView_->stopAnimating();
    activityView_->hidden = true;
    imageGraph_->hidden = true;
    tableResults_->hidden = true;
    labelStatus_->hidden = false;
}

// The chart is fetched afresh each time: its cache entry goes first. One download at
// a time; the echo user has the service's icon instead.
void ReputationViewController::takeChartAddress(const std::optional<std::string>& address) {
    pictureUrl_ = address.value_or("");
    if (aUser_ && aUser_->isEcho()) {
        imageGraph_->image = ThemeSettings::imageNamed("TovikIconRetina.png");
        return;
    }
    if (pictureUrl_.empty()) {
        imageGraph_->image = ThemeSettings::imageNamed("UserPlaceholderLarge.png");
        return;
    }
    if (imageLoading_) return;
    imageLoading_ = true;
    chartActivity_ = std::make_shared<kit::ui::ActivityIndicatorView>();
    const auto chart = imageGraph_->bounds();
    // Centred in the image view's own coordinates, as the spinner becomes its subview: a chart of
    // 310 by 155 puts it at (145, 67.5).
    chartActivity_->setFrame({(chart.width() - 20) / 2, (chart.height() - 20) / 2, 20, 20});
    imageGraph_->addSubview(chartActivity_);
    chartActivity_->startAnimating();
    Pixstash::sharedImageCache()->removeImageForKey(pictureUrl_);
    // Captured weakly, so a slow download does not keep a closed screen alive; its callback then
    // does nothing.
    const std::weak_ptr<ReputationViewController> weak = self();
    kit::ui::ImageLoading::setImageWithURL(imageGraph_, pictureUrl_, ThemeSettings::imageNamed("clear_button.png"),
                                           [weak](bool) {
                                               if (auto screen = weak.lock()) screen->chartLoaded();
                                           });
}

// A failed download leaves the placeholder, "clear_button.png", in the chart's place.
void ReputationViewController::chartLoaded() {
    if (chartActivity_) chartActivity_->removeFromSuperview();
    chartActivity_.reset();
    // Cleared on success and on failure alike, otherwise takeChartAddress() would turn down every
    // later download.
    imageLoading_ = false;
    revealResults();
    reload();
}

// The content height is read after reloadData(), as it depends on the rows just loaded. With four
// rows, two sections of a 38-point header and 4 * 34 points make 348; for a table that starts at
// 170 the scrollable height is then 170 + 348 + 44 = 562.
void ReputationViewController::reload() {
    tableResults_->reloadData();
    auto frame = tableResults_->frame();
    frame.size.height = tableResults_->contentSize.height;
    tableResults_->setFrame(frame);
    scroll_->contentSize = {scroll_->contentSize.width, frame.y() + frame.height() + kScrollRoom};
}

std::string ReputationViewController::titleForRow(int64_t row) const {
    // Only the first two rows can be the channel's. With both sets shown, row 1 is the channel's
    // six-month title and row 2 the all-time title with kServiceName; without channel figures,
    // rows 0 and 1 get kServiceName as well.
    const bool channelFigures = row < 2 && rowsShowChannel_;
    return SystemHelper::localize(kRowKeys[row % 2], "%channel%",
                                  channelFigures ? *channelName_ : std::string(kServiceName));
}

int64_t ReputationViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard<std::mutex> hold(columns_.lock);
    // One count serves both sections, because appendFigures() lengthens both columns in step.
    return static_cast<int64_t>(columns_.rank.size());
}

std::optional<std::string> ReputationViewController::titleForHeaderInSection(kit::ui::TableView&, int64_t section) {
    return SystemHelper::localize(section == 0 ? "title_reputation" : "title_rank");
}

std::shared_ptr<kit::ui::View> ReputationViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                               int64_t section) {
    // The dereference relies on titleForHeaderInSection() returning a value for every section.
    return SystemHelper::createSectionHeader(*titleForHeaderInSection(table, section), table.bounds().width());
}

std::shared_ptr<kit::ui::TableViewCell> ReputationViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                      kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // A reused cell still carries another row's contents, so everything below is set for new and
    // reused cells alike.
    if (!cell) cell = std::make_shared<TextLimitCell>(kCellIdentifier);
    cell->textLabel->font = kit::Font::systemFont(kTitleFontSize);
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->tag = indexPath.row;
    cell->textLabel->text = titleForRow(indexPath.row);
    std::lock_guard<std::mutex> hold(columns_.lock);
    const auto& column = indexPath.section == 0 ? columns_.reputation : columns_.rank;
    const auto row = static_cast<size_t>(indexPath.row);
    // A row beyond the column, as when the figures changed since the table counted its rows, gets
    // an empty text instead of a read out of bounds.
    cell->detailTextLabel->text = row < column.size() ? column[row] : std::string();
    return cell;
}

void ReputationViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                               kit::ui::IndexPath) {
    cell.backgroundColor = ThemeSettings::getBackgroundColor();
    cell.textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell.detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
}

}  // namespace tovik
