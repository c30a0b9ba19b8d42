/*
 * Puts the one right bar button that fits the client's state into a navigation item. show reads
 * that state once per call and does not watch it, so the tab must call it again after a change.
 * The two cancel actions do this through the refresh callback, which may be empty.
 */
#include "ui/common/SignInStateButton.h"

#include <string>

#include "hub/ApplicationShell.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik {

namespace {

void setButton(kit::ui::NavigationItem& item, const std::string& titleKey, std::function<void()> action) {
    auto button = UINavigationBarTovik::createNavButton(SystemHelper::localize(titleKey),
                                                        kit::ui::BarButtonItem::Style::Done, std::move(action));
    // The untranslated key serves as the identifier, so it is the same in every language.
    button->accessibilityIdentifier = titleKey;
    item.setRightBarButtonItem(button);
}

}  // namespace

void SignInStateButton::show(kit::ui::NavigationItem& item, std::function<void()> refresh) {
    const auto& client = Tovik::getClient();
    const int error = client->lastErrorCode();
    if (client->signingIn()) {
        setButton(item, "button_cancel", [refresh] { cancelSignIn(refresh); });
        item.rightBarButtonItem()->enabled = !client->isSignInCancelled();
    } else if (error == kNoError) {
        setButton(item, "login_sign_in", retrySignIn);
    }
    // This second choice comes last and can replace the button set above: with no error (-1) and a
    // reconnect running, Sign in gives way to Cancel.
    if (client->isReconnecting()) {
        setButton(item, "button_cancel", [refresh] { cancelReconnect(refresh); });
    } else if (error != kNoError) {
        setButton(item, error == kKicked ? "login_sign_in" : "button_retry", retrySignIn);
    }
}

void SignInStateButton::retrySignIn() { Tovik::getApp().autoSignIn(); }

void SignInStateButton::cancelSignIn(const std::function<void()>& refresh) {
    const auto& client = Tovik::getClient();
    // A repeated cancel stops here, before the client or the tab is touched again.
    if (client->isSignInCancelled()) return;
    client->cancelSignIn();
    if (refresh) refresh();
}

void SignInStateButton::cancelReconnect(const std::function<void()>& refresh) {
    Tovik::getClient()->cancelReconnect();
    if (refresh) refresh();
}

}  // namespace tovik
