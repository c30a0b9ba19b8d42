/*
 * Answers session, permission, dialog and graph requests from the current script and keeps lists
 * of what was asked, which the accessors return as copies. One mutex guards the script, the
 * session and the lists; it is released before a completion is queued on the main run loop.
 * close() ends the session and forgets the permissions, while posts, dialogs and handled links
 * stay.
 */
#include "kit/social/SocialNetwork.h"

#include "kit/runloop/RunLoop.h"
#include "kit/ui/UrlOpener.h"

#include <algorithm>

namespace tovik::kit {

SocialNetwork& SocialNetwork::shared() {
    static SocialNetwork network;
    return network;
}

// Counts for later requests only: the session and the lists stay, and a completion already queued
// carries the error copied when it was asked.
void SocialNetwork::setScript(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

bool SocialNetwork::openActiveSession(bool allowLoginUI,
                                      std::function<void(int, const std::optional<std::string>&)> completion) {
    bool opened = false;
    {
        std::lock_guard lock(mutex_);
        // With the default script, allowLoginUI true gives false || (true && true), so the session
        // opens; allowLoginUI false gives false.
        opened = script_.opensWithoutLogin || (allowLoginUI && script_.loginSucceeds);
        // An attempt that does not open the session leaves one opened earlier open.
        open_ = open_ || opened;
    }
    if (completion) {
        const std::optional<std::string> error = opened ? std::nullopt : std::optional<std::string>("not signed in");
        RunLoop::main()->perform([completion = std::move(completion), opened, error] { completion(opened ? 1 : 0, error); });
    }
    return opened;
}

bool SocialNetwork::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void SocialNetwork::close() {
    std::lock_guard lock(mutex_);
    open_ = false;
    permissions_.clear();
}

std::vector<std::string> SocialNetwork::permissions() const {
    std::lock_guard lock(mutex_);
    return permissions_;
}

void SocialNetwork::requestPublishPermission(const std::string& permission, Completion completion) {
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        error = script_.permissionError;
        // A permission asked for twice is kept once and both requests complete without error; a
        // scripted error leaves the list unchanged.
        if (!error && std::find(permissions_.begin(), permissions_.end(), permission) == permissions_.end())
            permissions_.push_back(permission);
    }
    complete(std::move(completion), std::move(error));
}

bool SocialNetwork::presentShareDialog(const std::string& text, const std::vector<std::string>& urls) {
    std::lock_guard lock(mutex_);
    if (!script_.shareDialogAvailable) return false;
    dialogs_.push_back({text, urls});
    return true;
}

void SocialNetwork::postGraph(const std::string& path, const std::string& method, nlohmann::json parameters,
                              Completion completion) {
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        // Recorded whatever the script answers, so posts() also lists the posts that complete with
        // an error.
        posts_.push_back({path, method, std::move(parameters)});
        error = script_.graphError;
    }
    complete(std::move(completion), std::move(error));
}

bool SocialNetwork::handleOpenUrl(const std::string& url, const std::string&) {
    if (ui::UrlOpener::schemeOf(url) != kCallbackScheme) return false;
    std::lock_guard lock(mutex_);
    handledUrls_.push_back(url);
    return true;
}

std::vector<std::string> SocialNetwork::handledUrls() const {
    std::lock_guard lock(mutex_);
    return handledUrls_;
}

void SocialNetwork::complete(Completion completion, std::optional<std::string> error) {
    if (!completion) return;
    RunLoop::main()->perform([completion = std::move(completion), error = std::move(error)] { completion(error); });
}

std::vector<SocialNetwork::Post> SocialNetwork::posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

std::vector<SocialNetwork::Dialog> SocialNetwork::dialogs() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
}

}  // namespace tovik::kit
