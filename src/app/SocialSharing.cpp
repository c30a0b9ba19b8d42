/*
 * Offers a share to the network's own dialog and, when that isn't presented, prepares a post to
 * the user's feed. The post is wrapped as an action for performPublishAction, which can run it at
 * once or after a permission request, and which hands it a callback from reportOnce to call when
 * the post ends. Changes of the session's state are just logged.
 */
#include "app/SocialSharing.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/social/SocialNetwork.h"

#include <algorithm>
#include <atomic>

namespace tovik {

namespace {

kit::SocialNetwork& network() { return kit::SocialNetwork::shared(); }

}  // namespace

SocialSharing& SocialSharing::shared() {
    static SocialSharing sharing;
    return sharing;
}

std::function<void()> SocialSharing::reportOnce() {
    // The reporter is copied now, so setFinishedReporter affects later shares and not one under
    // way.
    auto reporter = reporter_ ? reporter_ : [] { Tovik::getClient()->facebookComplete(kShareFinished); };
    // Copies of the returned function share this one flag: whichever copy runs first reports, and
    // the rest do nothing.
    auto reported = std::make_shared<std::atomic<bool>>(false);
    return [reporter = std::move(reporter), reported] {
        if (!reported->exchange(true)) reporter();
    };
}

void SocialSharing::initFacebook() {
    if (openSessionWithAllowLoginUI(false)) return;
    if (openSessionWithAllowLoginUI(true)) return;
    TLOG_INFO("[QAD] openSessionWithAllowLoginUI: failed");
}

bool SocialSharing::openSessionWithAllowLoginUI(bool allow) {
    return network().openActiveSession(allow, [](int state, const std::optional<std::string>& error) {
        TLOG_INFO("[QAD] sessionStateChanged: state: {} error: {}", state, error.value_or("(null)"));
    });
}

void SocialSharing::feedDialogButtonClicked(nlohmann::json parameters) {
    // Link and caption are read out first, because parameters is moved into the closure below.
    const std::string link = parameters.value("link", "");
    const std::string caption = parameters.value("caption", "");
    std::vector<std::string> urls;
    if (!link.empty()) urls.push_back(link);
    if (network().presentShareDialog(caption, urls)) return;
    performPublishAction([this, parameters = std::move(parameters)](std::function<void()> done) mutable {
        // The caption is for the dialog alone; the other fields, link included, go into the post.
        parameters.erase("caption");
        network().postGraph("me/feed", "POST", parameters, [this, done](const std::optional<std::string>& error) {
            handleShareResult(error, false);
            done();
        });
    });
}

void SocialSharing::performPublishAction(const Action& action) {
    const auto finished = reportOnce();
    const auto permissions = network().permissions();
    if (std::find(permissions.begin(), permissions.end(), kPublishPermission) != permissions.end()) {
        action(finished);
        return;
    }
    if (network().isOpen()) {
        // action is a reference that may not outlive this call, so the callback keeps copies of it
        // and of finished.
        network().requestPublishPermission(kPublishPermission, [action, finished](const std::optional<std::string>& error) {
            // A failed request ends the share without a post, so finished is called here in the
            // action's place.
            if (error) {
                TLOG_ERROR("Facebook post failed: {}", *error);
                finished();
                return;
            }
            action(finished);
        });
        return;
    }
    network().close();
    openSessionWithAllowLoginUI(true);
}

void SocialSharing::handleShareResult(const std::optional<std::string>& error, bool fromShareDialog) {
    if (error) {
        TLOG_ERROR("[QAD] Share {} failed: {}", fromShareDialog ? "dialog" : "post", *error);
    } else {
        TLOG_ERROR("[QAD] Share {} succeeded", fromShareDialog ? "dialog" : "post");
    }
}

}  // namespace tovik
