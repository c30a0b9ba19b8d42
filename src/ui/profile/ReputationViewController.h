#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/ui/ViewController.h"

namespace tovik {

// One user's reputation and rank, in a channel and service-wide. Least form: it
// keeps the names it was made with. Main thread only.
class ReputationViewController : public kit::ui::ViewController {
public:
    static std::shared_ptr<ReputationViewController> initWithUser(const std::string& user,
                                                                   const std::optional<std::string>& channel) {
        auto screen = std::make_shared<ReputationViewController>();
        screen->user_ = user;
        screen->channel_ = channel;
        screen->hidesBottomBarWhenPushed = true;
        return screen;
    }
    const std::string& user() const { return user_; }
    const std::optional<std::string>& channel() const { return channel_; }

private:
    std::string user_;
    std::optional<std::string> channel_;
};

}  // namespace tovik
