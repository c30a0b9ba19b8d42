#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tovik::kit::ui {

// The links the screens open. Every one is recorded. Links of a scheme the client
// handles itself go to its handler and stay inside. With system opening on (the
// desktop window), http and https links go to the desktop's browser through
// xdg-open, the link as its one argument with no shell between; anything else is
// only recorded. Off by default, so tests open nothing. Main thread only.
class UrlOpener {
public:
    using Handler = std::function<void(const std::string& url)>;

    // Whether the link went somewhere (a handler of its own, or the browser).
    static bool openURL(const std::string& url);
    static bool canOpenURL(const std::string& url);
    static void setSystemOpening(bool on);
    // The scheme in lower case, without the colon ("tovik").
    static void setOwnSchemeHandler(const std::string& scheme, Handler handler);
    static const std::vector<std::string>& openedURLs();
    static void clearRecord();
    // The scheme of a link in lower case; empty when it has none that is well formed.
    static std::string schemeOf(const std::string& url);
};

}  // namespace tovik::kit::ui
