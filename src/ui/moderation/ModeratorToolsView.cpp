#include "ui/moderation/ModeratorToolsView.h"

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace tovik {

namespace {

constexpr double kRowHeight = 36;
// The action codes the rows report.
enum Code {
    TalkToModerators = 11,
    TalkToUntrusted = 13,
    TalkToStaff = 14,
    Block = 15,
    Mute = 16,
    MuteFor = 17,
    BlockFor = 18,
    Kick = 19,
    Unmute = 20
};

}  // namespace

void ModeratorToolsView::viewDidLoad(const std::shared_ptr<Contact>& channel) {
    channel_ = channel;
    hasBeenLoaded_ = true;
}

void ModeratorToolsView::viewWillAppear() {
    rows_.clear();
    if (const auto channel = std::dynamic_pointer_cast<Channel>(channel_)) {
        rows_.push_back({SystemHelper::localize("label_talk_to_moderators"), "", TalkToModerators, -1});
        if (const auto last = channel->lastActiveAuthor(); last && !last->empty()) {
            const std::string hour = " (" + SystemHelper::localize("label_one_hour") + ")";
            rows_.push_back({SystemHelper::localize("menu_block_user") + ": " + *last, *last, Block, -1});
            rows_.push_back(
                {SystemHelper::localize("menu_block_user") + hour + ": " + *last, *last, BlockFor, kOneHour});
            rows_.push_back({SystemHelper::localize("menu_channel_mute") + ": " + *last, *last, Mute, -1});
            rows_.push_back(
                {SystemHelper::localize("menu_channel_mute") + hour + ": " + *last, *last, MuteFor, kOneHour});
            rows_.push_back({SystemHelper::localize("menu_channel_unmute") + ": " + *last, *last, Unmute, -1});
            rows_.push_back({SystemHelper::localize("menu_kick_user") + ": " + *last, *last, Kick, -1});
        }
        for (const auto& user : channel->getOnlineModerators())
            rows_.push_back({user->name(), user->name(), TalkToStaff, -1});
        for (const auto& user : channel->getOnlineUntrustedUsers()) {
            rows_.push_back({user->name(), user->name(), TalkToUntrusted, -1});
        }
    }
    const auto drawn = subviews();
    for (const auto& row : drawn) row->removeFromSuperview();
    backgroundColor = kit::Color::white(1, 0.95);
    std::weak_ptr<ModeratorToolsView> weakSelf = std::static_pointer_cast<ModeratorToolsView>(shared_from_this());
    for (size_t i = 0; i < rows_.size(); ++i) {
        const kit::Rect frame{12, i * kRowHeight + 6, this->frame().width() - 24, 24};
        auto label = std::make_shared<kit::ui::Label>();
        label->setFrame(frame);
        label->font = kit::Font::systemFont(16);
        label->text = rows_[i].title;
        auto tap = std::make_shared<kit::ui::Button>();
        tap->setFrame(frame);
        tap->accessibilityLabel = rows_[i].title;
        tap->addTarget(
            [weakSelf, i] {
                const auto panel = weakSelf.lock();
                if (!panel || i >= panel->rows_.size()) return;
                const Row row = panel->rows_[i];
                panel->choose(row.user, row.type, row.duration);
            },
            kit::ui::ControlEvent::TouchUpInside);
        addSubview(label);
        addSubview(tap);
    }
}

void ModeratorToolsView::choose(const std::string& user, int type, double duration) {
    if (const auto told = delegate()) told->moderatorToolsView(*this, user, type, duration);
}

}  // namespace tovik
