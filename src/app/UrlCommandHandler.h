#pragma once

#include "app/AppUrlCommands.h"
#include "kit/ui/AlertView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class TovikClient;

// What the commands of the URL scheme do; the application gives its own, tests a
// recording one. Main thread.
class AppUrlActions {
public:
    virtual ~AppUrlActions() = default;
    virtual void handleInvitationCode(const std::string& code, const std::vector<std::string>& channels) = 0;
    virtual void addOrShowChannel(const std::optional<std::string>& name) = 0;
    virtual void addOrShowUser(const std::optional<std::string>& name) = 0;
    virtual void handleReport(const std::optional<std::string>& text) = 0;
    virtual void signOut() = 0;
    virtual void showUser(const std::optional<std::string>& name) = 0;
    virtual void showChannel(const std::optional<std::string>& name) = 0;
    virtual void getUserInfo() = 0;
};

// The application's own actions: the delegate's invitation and contact
// follow-ups; signing out and the user's information go to the hub.
class AppDelegateUrlActions : public AppUrlActions {
public:
    void handleInvitationCode(const std::string& code, const std::vector<std::string>& channels) override;
    void addOrShowChannel(const std::optional<std::string>& name) override;
    void addOrShowUser(const std::optional<std::string>& name) override;
    void handleReport(const std::optional<std::string>& text) override;
    void signOut() override;
    void showUser(const std::optional<std::string>& name) override;
    void showChannel(const std::optional<std::string>& name) override;
    void getUserInfo() override;
};

// Receives the links of the "tovik" scheme: waits up to 15 s (on kit::Clock) for
// the sign-in, starting the automatic one when none runs, then runs the link on
// the main thread; a link that the sign-in does not meet is kept in the
// configuration until the next completed sign-in replays it. A command that
// changes the account runs only after a person confirms it in a dialog, since any
// web page or message can open such a link; showing, reporting and the user's
// information run at once. The enterprise edition ignores the scheme.
//
// openUrl() from any thread; everything else on the main thread. Make it with
// std::make_shared (the wait holds it).
class UrlCommandHandler : public kit::ui::AlertViewDelegate, public std::enable_shared_from_this<UrlCommandHandler> {
public:
    static constexpr int kSignInWaitSeconds = 15;
    // The dialog's buttons: cancel first, then the one that runs the command.
    static constexpr int kDeclineButton = 0;
    static constexpr int kConfirmButton = 1;

    UrlCommandHandler(std::shared_ptr<TovikClient> hub, std::shared_ptr<AppUrlActions> actions);

    // Always YES: the link is taken, whatever becomes of it.
    bool openUrl(const std::string& url);
    // Runs a link kept in the configuration, once.
    void checkForInviteFromConfig();
    // Parses and runs (or asks to run) one link now.
    void openUrlTask(const std::string& url);

    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;

private:
    void waitForSignIn(const std::string& url);
    void confirm(const AppUrlCommands& command);
    void run(const AppUrlCommands& command);

    std::shared_ptr<TovikClient> hub_;
    std::shared_ptr<AppUrlActions> actions_;
    // The command the shown dialog asks about, with the dialog.
    std::shared_ptr<kit::ui::AlertView> confirmation_;
    AppUrlCommands pending_;
};

}  // namespace tovik
