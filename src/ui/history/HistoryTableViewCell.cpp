#include "ui/history/HistoryTableViewCell.h"

#include <cmath>

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "kit/graphics/NamedImages.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/Animation.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {

using kit::Rect;
using kit::ui::View;

constexpr double kTitleX = 54;
constexpr double kUnreadY = 31;
const kit::Color kLikeColor = kit::Color::rgb255(130, 190, 55);
const kit::Color kUnlikeColor = kit::Color::rgb255(255, 85, 85);

kit::Color titleColor() {
    return ThemeSettings::getTableCellTitleColor().value_or(ThemeSettings::getDefaultTableCellTitleColor());
}
kit::Color detailColor() {
    return ThemeSettings::getTableCellDetailColor().value_or(ThemeSettings::getDefaultTableCellDetailColor());
}
kit::Color urlColor() { return ThemeSettings::getUrlTextColor().value_or(kit::Color::blueColor()); }

Rect moved(Rect frame, double dx) { return {frame.x() + dx, frame.y(), frame.width(), frame.height()}; }
Rect withX(Rect frame, double x) { return {x, frame.y(), frame.width(), frame.height()}; }
Rect withY(Rect frame, double y) { return {frame.x(), y, frame.width(), frame.height()}; }
Rect withWidth(Rect frame, double width) { return {frame.x(), frame.y(), width, frame.height()}; }
double right(Rect frame) { return frame.x() + frame.width(); }

}  // namespace

// The interface file's part: the sender's picture at the left, the title line with
// the activity text at its end, the time line under it with the direction icon,
// and the thumbnail, map icon, votes and unread marker at the right edge.
HistoryTableViewCell::HistoryTableViewCell() : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    const double w = kit::Screen::bounds().width();
    setFrame({0, 0, w, kRowHeight});
    contentView->setFrame(bounds());
    textLabel->hidden = true;
    detailTextLabel->hidden = true;
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>>{
             imageProfile, buttonProfile, imageActiveLeft, labelTitle, labelActivityTime, labelTimestamp,
             progressBar, labelAlertMessage, buttonUrl, locationMessage, imageMessage, labelTransparent,
             buttonImageMessage, imageNeedsReview, imageLikeUnlike, labelVoteCount, imageActiveRight, imageSelection,
             buttonSelection})
        contentView->addSubview(part);
    imageProfile->setFrame({6, 6, 41, 41});
    buttonProfile->setFrame(imageProfile->frame());
    labelTitle->setFrame({kTitleX, 6, w - 116, 21});
    labelTitle->font = kit::Font::boldSystemFont(15);
    labelActivityTime->setFrame({w - 50, 6, 40, 21});
    labelActivityTime->font = kit::Font::systemFont(kActivityFontSize);
    labelActivityTime->textAlignment = kit::ui::TextAlignment::Right;
    imageActiveLeft->setFrame({kTitleX, 34, 12, 12});
    labelTimestamp->setFrame({70, 31, 150, 18});
    labelTimestamp->font = kit::Font::systemFont(12);
    progressBar->setFrame({70, 38, 150, 4});
    labelAlertMessage->setFrame({kTitleX, 28, 200, 16});
    labelAlertMessage->font = kit::Font::systemFont(kActivityFontSize);
    labelAlertMessage->numberOfLines = 0;
    imageMessage->setFrame({w - 51, 4, 46, 46});
    buttonImageMessage->setFrame(imageMessage->frame());
    labelTransparent->setFrame({w - 49, 34, 42, 14});
    labelTransparent->backgroundColor = kit::Color::rgb255(0, 0, 0, 0.4);
    locationMessage->setFrame({w - 51, 9, 36, 36});
    imageNeedsReview->setFrame({w - 96, 31, 16, 16});
    labelVoteCount->setFrame({w - 40, 31, 30, 16});
    labelVoteCount->font = kit::Font::boldSystemFont(12);
    imageLikeUnlike->setFrame({w - 58, 33, 12, 12});
    imageActiveRight->setFrame({w - 16, kUnreadY, 10, 10});
    imageSelection->setFrame({4, 15, 24, 24});
    buttonSelection->setFrame({0, 0, kEditShift, kRowHeight});
    buttonProfile->addTarget([this] { onButtonProfile(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonImageMessage->addTarget([this] { onButtonImageMessage(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonSelection->addTarget([this] { onButtonSelection(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonUrl->addTarget([this] { onButtonUrl(); }, kit::ui::ControlEvent::TouchUpInside);
}

void HistoryTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return std::make_shared<HistoryTableViewCell>(); });
}

double HistoryTableViewCell::screenWidth() const { return kit::Screen::bounds().width(); }

void HistoryTableViewCell::awakeFromNib() {
    progressBar->hidden = true;
    imageProfile->clipsToBounds = true;
    imageProfile->cornerRadius = 5;
    imageProfile->borderWidth = 1.3;
    imageProfile->borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
    imageProfile->backgroundColor = kit::Color::clearColor();
    imageProfile->contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
    imageMessage->clipsToBounds = true;
    imageMessage->borderWidth = 2;
    imageMessage->borderColor = kit::Color::whiteColor();
    imageMessage->backgroundColor = kit::Color::clearColor();
    imageMessage->contentMode = kit::ui::ContentMode::ScaleAspectFill;
    locationMessage->clipsToBounds = false;
    locationMessage->contentMode = kit::ui::ContentMode::Center;
    labelActivityTime->hidden = false;
    labelAlertMessage->hidden = true;
    imageNeedsReview->hidden = true;
    imageNeedsReview->image = ThemeSettings::imageNamed("needs_review.png");
    labelAlertMessage->attachTapHandler();
    captureGeometry();
    backgroundView = std::make_shared<kit::ui::ImageView>();
    if (Version::isMesh()) {
        setMesh();
    } else {
        const Rect stamp = labelTimestamp->frame();
        geometry_.progressBar = {stamp.x(), progressBar->frame().y(),
                                 screenWidth() - (stamp.x() + labelActivityTime->frame().width() + 10),
                                 progressBar->frame().height()};
    }
    commonInit();
}

void HistoryTableViewCell::captureGeometry() {
    const double w = screenWidth();
    const Rect thumbnail = imageMessage->frame();
    const Rect location = locationMessage->frame();
    const Rect count = labelVoteCount->frame();
    geometry_.alertMessage = withWidth(labelAlertMessage->frame(), w - 95);
    geometry_.imageMessage = withX(thumbnail, w - (thumbnail.width() + 5));
    geometry_.location = {w - (location.width() + 15), 0, location.width(), frame().height()};
    geometry_.needsReview = {w - 96, 31, 16, 16};
    geometry_.title = {kTitleX, 6, labelActivityTime->frame().x() - 62, 21};
    geometry_.voteCount = withX(count, w - (count.width() + 10));
    geometry_.timestamp = labelTimestamp->frame();
    geometry_.activeLeft = imageActiveLeft->frame();
    geometry_.profile = imageProfile->frame();
    geometry_.selection = imageSelection->frame();
    geometry_.likeUnlike = imageLikeUnlike->frame();
    geometry_.progressBar = progressBar->frame();
}

// The enterprise rows have no pictures: the texts start further left.
void HistoryTableViewCell::setMesh() {
    const double w = screenWidth();
    imageProfile->hidden = true;
    buttonProfile->hidden = true;
    const Rect title = labelTitle->frame();
    labelTitle->setFrame({title.x() - 22, title.y(), title.width() + 22, title.height()});
    geometry_.title = {geometry_.title.x() - 22, geometry_.title.y(), geometry_.title.width() + 22,
                       geometry_.title.height()};
    geometry_.activeLeft = {12, 12, 10, 10};
    const Rect stamp = geometry_.timestamp;
    geometry_.timestamp = {stamp.x() - 36, stamp.y(), stamp.width() + 36, stamp.height()};
    const Rect activity = labelActivityTime->frame();
    const double start = geometry_.timestamp.x();
    geometry_.progressBar = {start, progressBar->frame().y(), right(activity) - start, progressBar->frame().height()};
    const Rect alert = geometry_.alertMessage;
    geometry_.alertMessage = {alert.x() - 22, alert.y(), w - activity.width() - locationMessage->frame().width() / 2,
                              alert.height()};
}

void HistoryTableViewCell::commonInit() {
    editMode_ = false;
    overrideImage_ = false;
    delegateOrg_.reset();
    url_.reset();
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>>{
             progressBar, imageSelection, buttonSelection, imageMessage, buttonImageMessage, locationMessage,
             buttonUrl, imageActiveRight, imageNeedsReview, labelTransparent, labelAlertMessage, labelVoteCount,
             imageLikeUnlike})
        part->hidden = true;
    imageMessage->image = nullptr;
    locationMessage->image = kit::NamedImages::imageNamed("table__open_location.png");
    labelVoteCount->text.clear();
    labelActivityTime->hidden = false;
    labelActivityTime->text.clear();
    labelTimestamp->hidden = false;
    labelTimestamp->text.clear();
    imageActiveLeft->image = nullptr;

    labelTitle->setFrame(geometry_.title);
    labelTimestamp->setFrame(geometry_.timestamp);
    imageActiveLeft->setFrame(geometry_.activeLeft);
    imageProfile->setFrame(geometry_.profile);
    buttonProfile->setFrame(geometry_.profile);
    imageMessage->setFrame(geometry_.imageMessage);
    buttonImageMessage->setFrame(geometry_.imageMessage);
    locationMessage->setFrame(geometry_.location);
    imageNeedsReview->setFrame(geometry_.needsReview);
    imageSelection->setFrame(geometry_.selection);
    labelAlertMessage->setFrame(geometry_.alertMessage);
    labelVoteCount->setFrame(geometry_.voteCount);
    imageLikeUnlike->setFrame(geometry_.likeUnlike);
    imageActiveRight->setFrame(withY(imageActiveRight->frame(), kUnreadY));
    const Rect thumbnail = geometry_.imageMessage;
    labelTransparent->setFrame(
        {thumbnail.x() + 2, labelTransparent->frame().y(), thumbnail.width() - 4, labelTransparent->frame().height()});

    labelTitle->textColor = titleColor();
    labelActivityTime->textColor = titleColor();
    labelTimestamp->textColor = detailColor();
    labelAlertMessage->textColor = urlColor();
    progressBar->setFrame(geometry_.progressBar);
    // The activity text and the title follow the restored geometry at the next layout.
    setNeedsLayout();
}

void HistoryTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (editMode_) accessoryType = kit::ui::TableViewCellAccessoryType::None;
    setActivityText(labelActivityTime->text);
}

void HistoryTableViewCell::showSelection(bool show) {
    imageSelection->hidden = !show;
    buttonSelection->hidden = !show;
}

void HistoryTableViewCell::startWithEditMode(bool edit) {
    if (!edit) return;
    editMode_ = true;
    shift(kEditShift);
    showSelection(true);
}

void HistoryTableViewCell::checkEditMode(bool edit) {
    if (!edit || labelTitle->frame().x() != geometry_.title.x()) return;
    shiftControl(kEditShift, *labelTitle);
}

void HistoryTableViewCell::editing(bool edit) {
    if (edit && !editMode_) {
        editMode_ = true;
        shiftRight();
    } else if (!edit && editMode_) {
        editMode_ = false;
        showSelection(false);
        shiftLeft();
    }
}

void HistoryTableViewCell::shiftRight() {
    kit::ui::Animation::animateWithDuration(kShiftSeconds, [this] { shift(kEditShift); },
                                            [cell = std::weak_ptr<View>(weak_from_this())](bool) {
                                                if (auto self = std::static_pointer_cast<HistoryTableViewCell>(
                                                        cell.lock()))
                                                    self->showSelection(true);
                                            });
}

void HistoryTableViewCell::shiftLeft() {
    kit::ui::Animation::animateWithDuration(kShiftSeconds, [this] { shift(-kEditShift); },
                                            [cell = std::weak_ptr<View>(weak_from_this())](bool) {
                                                if (auto self = std::static_pointer_cast<HistoryTableViewCell>(
                                                        cell.lock()))
                                                    self->showSelection(false);
                                            });
}

// The thumbnail, with its tap area and vote strip, keeps to the right edge as the
// other parts there do: moved with the rest it would run past the row.
void HistoryTableViewCell::shift(double points) {
    for (const std::shared_ptr<View>& part : std::initializer_list<std::shared_ptr<View>>{imageProfile, imageActiveLeft})
        shiftControl(points, *part);
    for (const std::shared_ptr<View>& part :
         std::initializer_list<std::shared_ptr<View>>{labelTitle, progressBar, labelTimestamp, labelAlertMessage}) {
        const Rect frame = part->frame();
        part->setFrame({frame.x() + points, frame.y(), frame.width() - points, frame.height()});
    }
}

void HistoryTableViewCell::shiftControl(double points, View& control) {
    control.setFrame(moved(control.frame(), points));
}

void HistoryTableViewCell::showImageMessage() {
    imageMessage->hidden = false;
    buttonImageMessage->hidden = false;
}

void HistoryTableViewCell::showLocationMessage() { locationMessage->hidden = false; }

void HistoryTableViewCell::setActivityText(const std::string& text) {
    labelActivityTime->text = text;
    const double w = std::trunc(SystemHelper::getLabelWidth(text, kActivityFontSize));
    const Rect activity = labelActivityTime->frame();
    // The shifted content leaves the length where it stands: at the right edge, which
    // a length moved right with the rest would run past.
    const double x = screenWidth() - (w + 10);
    labelActivityTime->setFrame({x, activity.y(), w, activity.height()});
    const Rect title = labelTitle->frame();
    double titleWidth = x - (editMode_ ? 98 : 62);
    for (const std::shared_ptr<View>& neighbour :
         std::initializer_list<std::shared_ptr<View>>{imageMessage, locationMessage})
        if (!neighbour->hidden) titleWidth = neighbour->frame().x() - 5 - title.x();
    labelTitle->setFrame(withWidth(title, titleWidth));
}

void HistoryTableViewCell::setAlertMessage(double y) {
    labelAlertMessage->hidden = false;
    labelActivityTime->hidden = true;
    const Rect alert = labelAlertMessage->frame();
    const double width = alert.width() - (locationMessage->hidden ? 0 : 19);
    labelAlertMessage->setFrame({alert.x(), geometry_.alertMessage.y(), width, geometry_.alertMessage.height()});
    labelTimestamp->setFrame(withY(labelTimestamp->frame(), y));
    if (!Version::isMesh()) imageActiveLeft->setFrame(withY(imageActiveLeft->frame(), y + 2));
    imageActiveRight->setFrame(withY(imageActiveRight->frame(), 8));
    const kit::Size fit = kit::TextLayout::measure(labelAlertMessage->text, labelAlertMessage->font, width,
                                                   kit::TextLayout::Lines::Wrapped);
    labelAlertMessage->setFrame(
        {alert.x(), geometry_.alertMessage.y(), width,
         std::max(geometry_.alertMessage.height(), std::ceil(fit.height))});
    buttonUrl->setFrame(labelAlertMessage->frame());
    labelTitle->setFrame(withWidth(geometry_.title, right(labelActivityTime->frame()) - 62));
}

void HistoryTableViewCell::setVoteCount(int64_t likes, int64_t unlikes) {
    const int64_t net = likes - unlikes;
    if (net == 0) {
        labelVoteCount->text.clear();
        labelVoteCount->hidden = true;
        imageLikeUnlike->hidden = true;
    } else {
        labelVoteCount->text = fmt::format("{}", net > 0 ? net : -net);
        labelVoteCount->hidden = false;
        labelVoteCount->textColor = net > 0 ? kLikeColor : kUnlikeColor;
        imageLikeUnlike->image = ThemeSettings::imageNamed(net > 0 ? "up_arrow.png" : "down_arrow.png");
        imageLikeUnlike->hidden = false;
    }
    adjustLikeUnlike();
}

void HistoryTableViewCell::adjustLikeUnlike() {
    if (imageLikeUnlike->hidden) return;
    const double width = std::ceil(kit::TextLayout::measure(labelVoteCount->text, labelVoteCount->font, screenWidth(),
                                                            kit::TextLayout::Lines::Single)
                                       .width);
    const double end = imageActiveRight->hidden ? screenWidth() - 10 : imageActiveRight->frame().x() - 5;
    labelVoteCount->setFrame({end - width, labelVoteCount->frame().y(), width, geometry_.voteCount.height()});
    const Rect arrow = imageLikeUnlike->frame();
    imageLikeUnlike->setFrame(withX(arrow, labelVoteCount->frame().x() - 5 - arrow.width()));
    labelTransparent->hidden = imageMessage->hidden || labelVoteCount->hidden;
}

void HistoryTableViewCell::showProgressBar(bool show) {
    if (show && progressBar->hidden) {
        progressBar->hidden = false;
        progressBar->setProgress(0);
        labelTimestamp->hidden = true;
        labelActivityTime->hidden = false;
        imageActiveRight->hidden = true;
    } else if (!show && !progressBar->hidden) {
        labelTimestamp->hidden = false;
        progressBar->hidden = true;
        labelActivityTime->hidden = false;
        imageActiveRight->hidden = !unread_;
    }
}

void HistoryTableViewCell::setProgressBarPostion(double positionMs) {
    progressBar->setProgress(duration_ > 0 ? static_cast<float>(positionMs / static_cast<double>(duration_)) : 0);
}

void HistoryTableViewCell::setActive(bool active) {
    active_ = active;
    refresh();
}

void HistoryTableViewCell::refresh() {
    if (!overrideImage_)
        imageActiveLeft->image = ThemeSettings::imageNamed(incoming_ ? "message_in.png" : "message_out.png");
    if (active_) {
        backgroundColor = ThemeSettings::getActiveCellBackgroundColor();
        const auto text = ThemeSettings::getActiveCellTextColor();
        for (const auto& label : {labelTitle, labelActivityTime, labelTimestamp,
                                  std::static_pointer_cast<kit::ui::Label>(labelAlertMessage)})
            label->textColor = text;
        imageActiveRight->hidden = true;
    } else {
        backgroundColor = ThemeSettings::getBackgroundColor();
        labelTitle->textColor = titleColor();
        labelActivityTime->textColor = titleColor();
        labelTimestamp->textColor = detailColor();
        labelAlertMessage->textColor = urlColor();
        imageActiveRight->hidden = !unread_;
    }
    if (labelVoteCount->text.empty()) labelVoteCount->hidden = true;
    adjustLikeUnlike();
    setNeedsLayout();
}

void HistoryTableViewCell::send(HistoryCellAction action) {
    if (auto listener = delegateOrg_.lock()) listener->historyTableViewCell(*this, action, nullptr);
}

}  // namespace tovik
