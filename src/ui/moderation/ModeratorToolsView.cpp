#include "ui/moderation/ModeratorToolsView.h"

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Label.h"

namespace tovik {

namespace {
constexpr double kRowHeight = 36;
}

void ModeratorToolsView::viewDidLoad(const std::shared_ptr<Contact>& channel) {
    channel_ = channel;
    hasBeenLoaded_ = true;
}

void ModeratorToolsView::viewWillAppear() {
    rowTitles_.clear();
    if (const auto channel = std::dynamic_pointer_cast<Channel>(channel_)) {
        rowTitles_.push_back(SystemHelper::localize("label_talk_to_moderators"));
        if (const auto last = channel->lastActiveAuthor(); last && !last->empty()) {
            for (const char* key : {"menu_block_user", "menu_channel_mute", "menu_kick_user"}) {
                rowTitles_.push_back(SystemHelper::localize(key) + ": " + *last);
            }
        }
        for (const auto& user : channel->getOnlineModerators()) rowTitles_.push_back(user->name());
        for (const auto& user : channel->getOnlineUntrustedUsers()) rowTitles_.push_back(user->name());
    }
    const auto drawn = subviews();
    for (const auto& row : drawn) row->removeFromSuperview();
    backgroundColor = kit::Color::white(1, 0.95);
    for (size_t i = 0; i < rowTitles_.size(); ++i) {
        auto label = std::make_shared<kit::ui::Label>();
        label->setFrame({12, i * kRowHeight + 6, frame().width() - 24, 24});
        label->font = kit::Font::systemFont(16);
        label->text = rowTitles_[i];
        addSubview(label);
    }
}

void ModeratorToolsView::choose(const std::string& user, int type, double duration) {
    if (const auto told = delegate()) told->moderatorToolsView(*this, user, type, duration);
}

}  // namespace tovik
