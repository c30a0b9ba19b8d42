#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tovik {

// Sharing a link on the social network for the sharing screens: the network's
// own share dialog when it exists, else a post to the user's feed, asking for the
// publish permission first when the session lacks it. Each share reports its end
// (the hub's shared-messages event of kind 3) exactly once, however it ends.
// Main thread.
class SocialSharing {
public:
    static constexpr const char* kPublishPermission = "publish_actions";
    static constexpr int kShareFinished = 3;
    // Runs one share's post; calls done once the post has ended.
    using Action = std::function<void(std::function<void()> done)>;

    // The shell's one instance: a post may end after the screen that started it.
    static SocialSharing& shared();

    // Opens the session without the login interface, else with it.
    void initFacebook();
    bool openSessionWithAllowLoginUI(bool allow);
    // parameters: "link" (may be missing), "caption", and fields passed on to the post.
    void feedDialogButtonClicked(nlohmann::json parameters);
    void performPublishAction(const Action& action);
    void handleShareResult(const std::optional<std::string>& error, bool fromShareDialog);

    // How the end of a share is told; the hub's event by default.
    void setFinishedReporter(std::function<void()> reporter) { reporter_ = std::move(reporter); }

private:
    // A reporter that tells the end once, whichever path gets there first.
    std::function<void()> reportOnce();

    std::function<void()> reporter_;
};

}  // namespace tovik
