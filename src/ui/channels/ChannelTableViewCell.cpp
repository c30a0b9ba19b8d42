/*
 * Lays out a channel row with picture, role, adult mark and description, and switches its parts on
 * and off. makeCell sets frames and chained constraints, awakeFromNib records the nib widths, and
 * commonInit clears the row at first use and at each reuse. Most show methods hand a part, its
 * width constraint and its recorded width to showPart, so they depend on awakeFromNib having run.
 * The picture and power buttons report to the weak delegate.
 */
#include "ui/channels/ChannelTableViewCell.h"

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {

constexpr double kGap = 4;

// Leading and trailing white space and line breaks away, the breaks inside blanks.
std::string oneLine(const std::string& text) {
    const char* space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    // Empty or all-blank text ends here. Going on would call substr with npos, which throws.
    if (first == std::string::npos) return {};
    // For "\n Hi\nall \n" the first kept character is at 2 and the last at 7, so 6 characters are
    // taken, and the break inside then gives "Hi all".
    std::string line = text.substr(first, text.find_last_not_of(space) - first + 1);
    // One blank for each line feed, so the length stays the same and two breaks in a row leave two
    // blanks.
    for (char& c : line)
        if (c == '\n') c = ' ';
    return line;
}

}  // namespace

ChannelTableViewCell::ChannelTableViewCell() : ContactTableViewCellBase(kNibName) {
    // Naming the element type lets parts of different view classes stand in one list, each
    // converted to a plain view pointer.
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageProfile, buttonProfile, labelDescription, imageUsers, imageRole, imageOver18, buttonConnect,
             activityIndicator})
        contentView->addSubview(part);
    buttonConnect->addTarget([this] { onButtonConnect(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonProfile->addTarget([this] { onButtonProfile(); }, kit::ui::ControlEvent::TouchUpInside);
}

// The interface file: the picture at the left; the status icon before the title and
// the users icon before the status line, the description under both from where the
// title starts; at the right edge the power button, and before it the level meter,
// the role icon and the adult mark, each placed against the next, so that a
// collapsed one closes up. The role icon stands next to the meter, which shows only
// while the row's busy look hides the role: its star keeps one column down the list
// whether a row has the adult mark or not.
std::shared_ptr<ChannelTableViewCell> ChannelTableViewCell::makeCell() {
    const double w = kit::Screen::bounds().width();
    auto cell = std::make_shared<ChannelTableViewCell>();
    cell->setFrame({0, 0, w, 53});
    cell->contentView->setFrame(cell->bounds());
    cell->contentView->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    cell->imageProfile->setFrame({6, 6, 41, 41});
    // Covers the picture exactly, so a tap on the picture is a tap on this button.
    cell->buttonProfile->setFrame(cell->imageProfile->frame());
    cell->imageStatus->setFrame({52, 10, 12, 12});
    cell->labelTitleText->setFrame({68, 5, w - 150, 21});
    cell->imageUsers->setFrame({52, 30, 12, 12});
    cell->labelDetailText->setFrame({68, 27, w - 150, 18});
    cell->labelDetailText->font = kit::Font::systemFont(13);
    // Reaches from 47 to 65, below the 53 points of the plain row, so the row must be made taller
    // for the description to fit.
    cell->labelDescription->setFrame({68, 47, w - 90, 18});
    cell->labelDescription->font = kit::Font::systemFont(14);
    cell->imageOver18->setFrame({w - 136, 8, 16, 16});
    cell->imageRole->setFrame({w - 116, 8, 16, 16});
    cell->levelMeter->setFrame({w - 86, 18, 30, 16});
    cell->buttonConnect->setFrame({w - 52, 4, 44, 44});
    cell->activityIndicator->setFrame(cell->buttonConnect->frame());

    // These constraints take the widths from the frames above, so the frames must be set first.
    // awakeFromNib reads them back as the normal sizes.
    cell->constraintImageStatusIconWidth = cell->widthOf(cell->imageStatus);
    cell->constraintImageUsersWidth = cell->widthOf(cell->imageUsers);
    cell->constraintImageRoleWidth = cell->widthOf(cell->imageRole);
    cell->constraintImageOver18Width = cell->widthOf(cell->imageOver18);
    cell->constraintLevelMeterWidth = cell->widthOf(cell->levelMeter);
    cell->constraintConnectButtonWidth = cell->widthOf(cell->buttonConnect);
    // The constants agree with the frames: 52 + 12 + 4 = 68, where the title starts. The
    // description hangs on the status icon too, so it moves with the title, while the status line
    // moves with the users icon.
    cell->leftOf(cell->imageStatus, nullptr, 52);
    cell->leftOf(cell->labelTitleText, cell->imageStatus, kGap);
    cell->leftOf(cell->imageUsers, nullptr, 52);
    cell->leftOf(cell->labelDetailText, cell->imageUsers, kGap);
    cell->leftOf(cell->labelDescription, cell->imageStatus, kGap);
    // Built from the right edge inwards: the button takes 8 + 44 = 52 points, and the meter after
    // a gap of 4 reaches 52 + 4 + 30 = 86, as in its frame.
    cell->endAt(cell->buttonConnect, nullptr, 8);
    cell->endAt(cell->levelMeter, cell->buttonConnect, kGap);
    cell->endAt(cell->imageRole, cell->levelMeter, kGap);
    cell->endAt(cell->imageOver18, cell->imageRole, kGap);
    cell->endAt(cell->labelTitleText, cell->imageOver18, kGap);
    cell->endAt(cell->labelDetailText, cell->buttonConnect, kGap);
    cell->endAt(cell->labelDescription, cell->buttonConnect, kGap);
    // The spinner has no constraint here, so its flexible left margin is what keeps it at the
    // right edge, over the button, when the row's width changes.
    cell->activityIndicator->autoresizingMask = kit::ui::AutoresizingFlexibleLeftMargin;
    return cell;
}

void ChannelTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return makeCell(); });
}

void ChannelTableViewCell::awakeFromNib() {
    ContactTableViewCellBase::awakeFromNib();
    // Clipping keeps the picture within the rounded corners.
    imageProfile->clipsToBounds = true;
    imageProfile->cornerRadius = 5;
    imageProfile->borderWidth = 1.3;
    imageProfile->borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
    // Hides the member of the same name inside this method: this one reads a constraint's width,
    // the member is what makeCell gets the constraint from.
    auto widthOf = [](const Constraint& constraint) { return static_cast<float>(constraint->constant()); };
    defaultWidthStatusIcon = widthOf(constraintImageStatusIconWidth);
    defaultWidthImageRole = widthOf(constraintImageRoleWidth);
    defaultWidthImageOver18 = widthOf(constraintImageOver18Width);
    defaultWidthImageUsers = widthOf(constraintImageUsersWidth);
    defaultWidthConnectButton = widthOf(constraintConnectButtonWidth);
    // Only after the widths are recorded, because commonInit switches the parts off through those
    // same constraints.
    commonInit();
}

void ChannelTableViewCell::prepareForReuse() {
    ContactTableViewCellBase::prepareForReuse();
    commonInit();
}

// The colour and content mode are asked for again at each reset, so a reused row picks up a
// changed setting. The role picture is dropped so that the last row's does not reappear.
void ChannelTableViewCell::commonInit() {
    refresh();
    labelDescription->textColor = ThemeSettings::getTableCellDetailColor();
    imageRole->image = nullptr;
    imageProfile->backgroundColor = kit::Color::clearColor();
    imageProfile->contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
    showLevelMeter(false);
    showImageRole(false);
    showImageUsers(false);
    showStatusIcon(false);
    showImageOver18(false);
    showDescription(false);
    showConnectButton(false);
    showActivityIndicator(false);
}

void ChannelTableViewCell::showOnlineUsage() {
    ContactTableViewCellBase::showOnlineUsage();
    // The speaker follows what the base class left in the label, and an empty name adds no
    // separator.
    if (const std::string speaker = author(); !speaker.empty()) labelDetailText->text += " - " + speaker;
}

void ChannelTableViewCell::showBusy(bool busy) {
    ContactTableViewCellBase::showBusy(busy);
    // Ending the busy look shows the role and users icons whatever they were before it, as nothing
    // is recorded. A caller that wants one of them away has to hide it after this call.
    showImageRole(!busy);
    showImageUsers(!busy);
}

// Changes the text only. Whether the description is seen is set apart from it through
// showDescription, which commonInit turns off.
void ChannelTableViewCell::setDescription(const std::string& text) { labelDescription->text = oneLine(text); }

void ChannelTableViewCell::showStatusIcon(bool show) {
    showPart({imageStatus}, constraintImageStatusIconWidth, defaultWidthStatusIcon, show);
}

void ChannelTableViewCell::showImageUsers(bool show) {
    showPart({imageUsers}, constraintImageUsersWidth, defaultWidthImageUsers, show);
}

void ChannelTableViewCell::showImageRole(bool show) {
    showPart({imageRole}, constraintImageRoleWidth, defaultWidthImageRole, show);
}

void ChannelTableViewCell::showImageOver18(bool show) {
    showPart({imageOver18}, constraintImageOver18Width, defaultWidthImageOver18, show);
}

void ChannelTableViewCell::showConnectButton(bool show) {
    showPart({buttonConnect}, constraintConnectButtonWidth, defaultWidthConnectButton, show);
}

// Works on the button's hidden flag and not on its width, so the space is kept and the meter, role
// and adult mark stay where they are while the spinner turns.
void ChannelTableViewCell::showActivityIndicator(bool show) {
    if (show) {
        activityIndicator->startAnimating();
    } else {
        activityIndicator->stopAnimating();
    }
    activityIndicator->hidden = !show;
    buttonConnect->hidden = show;
}

void ChannelTableViewCell::onButtonProfile() {
    // Passes the cell itself, so the listener can tell which row was tapped. Without a living
    // listener nothing happens.
    if (auto listener = delegate.lock()) listener->channelCellProfilePressed(*this);
}

void ChannelTableViewCell::onButtonConnect() {
    if (auto listener = delegate.lock()) listener->channelCellConnectPressed(*this);
}

}  // namespace tovik
