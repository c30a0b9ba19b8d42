#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik::kit {

// The social network the sharing screens post to. The desktop build reaches no
// such service: this stand-in keeps a session whose opening, permissions, share
// dialog and graph answers a test (or the window's settings) scripts, and records
// what was asked of it. Completions run on the main run loop. Safe from any thread.
class SocialNetwork {
public:
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    struct Script {
        // The session opens at once without the login interface.
        bool opensWithoutLogin = false;
        // The login interface, when allowed, opens the session.
        bool loginSucceeds = true;
        // The integrated share dialog exists.
        bool shareDialogAvailable = true;
        // The publish permission is granted when asked; else this error.
        std::optional<std::string> permissionError;
        // Graph posts complete with this error, or none.
        std::optional<std::string> graphError;
    };
    struct Post {
        std::string path;
        std::string method;
        nlohmann::json parameters;
    };
    struct Dialog {
        std::string text;
        std::vector<std::string> urls;
    };

    // The scheme the network's login answers come back on.
    static constexpr const char* kCallbackScheme = "tovik-social";

    static SocialNetwork& shared();

    void setScript(Script script);
    // Opens the session: YES when it is open at once; the completion hears the
    // state (1 open, 0 closed) unless the session opened at once.
    bool openActiveSession(bool allowLoginUI, std::function<void(int state, const std::optional<std::string>&)> completion);
    bool isOpen() const;
    void close();
    std::vector<std::string> permissions() const;
    void requestPublishPermission(const std::string& permission, Completion completion);
    // NO when the dialog is not available; it is shown otherwise.
    bool presentShareDialog(const std::string& text, const std::vector<std::string>& urls);
    void postGraph(const std::string& path, const std::string& method, nlohmann::json parameters, Completion completion);

    // A link opened by another application: YES, and kept, when it is one of the
    // network's own answers (its callback scheme, in any letter case).
    bool handleOpenUrl(const std::string& url, const std::string& sourceApplication);
    std::vector<std::string> handledUrls() const;

    std::vector<Post> posts() const;
    std::vector<Dialog> dialogs() const;

private:
    void complete(Completion completion, std::optional<std::string> error);

    mutable std::mutex mutex_;
    Script script_;
    bool open_ = false;
    std::vector<std::string> permissions_;
    std::vector<Post> posts_;
    std::vector<Dialog> dialogs_;
    std::vector<std::string> handledUrls_;
};

}  // namespace tovik::kit
