#include "ui/contacts/ContactTableViewCellBase.h"

#include <cstdio>

#include "config/ThemeSettings.h"

namespace tovik {

ContactTableViewCellBase::ContactTableViewCellBase(std::string reuseIdentifier)
    : TableViewCell(kit::ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    for (const std::shared_ptr<kit::ui::View>& part :
         std::initializer_list<std::shared_ptr<kit::ui::View>>{imageStatus, labelTitleText, labelDetailText, levelMeter})
        contentView->addSubview(part);
    // The platform cell's own labels stay empty and out of the way of taps.
    textLabel->userInteractionEnabled = false;
    detailTextLabel->userInteractionEnabled = false;
    constraintLevelMeterWidth = kit::ui::LayoutConstraint::constraintWithItem(
        levelMeter, kit::ui::LayoutAttribute::Width, nullptr, kit::ui::LayoutAttribute::NotAnAttribute, 1, 30);
    contentView->addConstraint(constraintLevelMeterWidth);
}

ContactTableViewCellBase::~ContactTableViewCellBase() { stopTimer(); }

void ContactTableViewCellBase::awakeFromNib() {
    levelMeter->backgroundColor = kit::Color::clearColor();
    defaultWidthLevelMeter_ = constraintLevelMeterWidth->constant();
    refresh();
}

void ContactTableViewCellBase::refresh() {
    backgroundColor = kit::Color::clearColor();
    contentView->backgroundColor = kit::Color::clearColor();
    labelTitleText->textColor = ThemeSettings::getTableCellTitleColor();
    labelDetailText->textColor = ThemeSettings::getTableCellDetailColor();
    stopTimer();
    levelMeterRunning_ = false;
    secondsOnline = 0;
}

void ContactTableViewCellBase::showLevelMeter(bool show) {
    levelMeter->hidden = !show;
    constraintLevelMeterWidth->setConstant(show ? defaultWidthLevelMeter_ : 0);
}

std::string ContactTableViewCellBase::usageText(int32_t seconds) {
    const int32_t inHour = seconds % 3600;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", inHour / 60, inHour % 60);
    return text;
}

void ContactTableViewCellBase::showOnlineUsage() {
    labelDetailText->text = usageText(secondsOnline);
    ++secondsOnline;
}

void ContactTableViewCellBase::showBusy(bool busy) {
    if (busy) {
        backgroundColor = ThemeSettings::getActiveCellBackgroundColor();
        labelTitleText->textColor = ThemeSettings::getActiveCellTextColor();
        labelDetailText->textColor = ThemeSettings::getActiveCellTextColor();
        if (timerUsage_) return;
        std::weak_ptr<ContactTableViewCellBase> weak =
            std::static_pointer_cast<ContactTableViewCellBase>(shared_from_this());
        timerUsage_ = kit::RunLoopTimer::schedule<ContactTableViewCellBase>(
            kit::RunLoop::main(), 1.0, true, weak, [](ContactTableViewCellBase& cell) { cell.showOnlineUsage(); });
        showOnlineUsage();
        showLevelMeter(true);
        levelMeterRunning_ = true;
        return;
    }
    stopTimer();
    levelMeterRunning_ = false;
    secondsOnline = 0;
    labelDetailText->text = idleLine2Text_;
    backgroundColor = kit::Color::clearColor();
    labelTitleText->textColor = ThemeSettings::getTableCellTitleColor();
    labelDetailText->textColor = ThemeSettings::getTableCellDetailColor();
    showLevelMeter(false);
}

void ContactTableViewCellBase::setDetailText(const std::string& text) {
    idleLine2Text_ = text;
    labelDetailText->text = text;
}

void ContactTableViewCellBase::stopTimer() {
    if (!timerUsage_) return;
    timerUsage_->invalidate();
    timerUsage_.reset();
}

}  // namespace tovik
