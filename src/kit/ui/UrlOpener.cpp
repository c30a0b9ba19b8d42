/*
 * Decides where a link goes by its scheme: to a registered handler first, else to xdg-open for
 * http and https while system opening is on. openURL() and canOpenURL() put the link through the
 * same schemeOf() and isClean() checks. The record, the handlers and the switch live in one static
 * object that is used without a lock.
 */
#include "kit/ui/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <thread>

#include "kit/log/Log.h"

extern char** environ;

namespace tovik::kit::ui {

namespace {

struct Links {
    std::vector<std::string> opened;
    std::map<std::string, UrlOpener::Handler> handlers;
    bool systemOpening = false;
};
Links& links() {
    static Links l;
    return l;
}

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// Control characters and blanks have no place in a link handed on.
bool isClean(const std::string& url) {
    // The unsigned parameter matters: as negative chars, UTF-8 bytes from 0x80 up would compare
    // below 0x20 and be refused.
    return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

// True means that the process started, not that a browser showed the link. The strings are local
// copies because argv needs writable pointers.
bool openInBrowser(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        TLOG_WARN("[UI] xdg-open could not start for a link");
        return false;
    }
    // Reaped aside, so that it leaves no zombie and the screens do not wait.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

}  // namespace

std::string UrlOpener::schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    std::string scheme = url.substr(0, colon);
    bool wellFormed = std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
    if (!wellFormed) return {};
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

bool UrlOpener::canOpenURL(const std::string& url) {
    std::string scheme = schemeOf(url);
    if (scheme.empty() || !isClean(url)) return false;
    return links().handlers.count(scheme) != 0 || (links().systemOpening && isWebScheme(scheme));
}

bool UrlOpener::openURL(const std::string& url) {
    // Recorded before the checks, so refused links appear in openedURLs() too.
    links().opened.push_back(url);
    std::string scheme = schemeOf(url);
    if (scheme.empty() || !isClean(url)) return false;
    if (auto handler = links().handlers.find(scheme); handler != links().handlers.end()) {
        // Run from a copy: a handler that replaces or removes itself would otherwise destroy the
        // function while it runs.
        Handler run = handler->second;
        run(url);
        return true;
    }
    if (links().systemOpening && isWebScheme(scheme)) return openInBrowser(url);
    return false;
}

void UrlOpener::setSystemOpening(bool on) { links().systemOpening = on; }

// Lookups use the lower-case result of schemeOf(), so a key with capitals would never match. An
// empty handler removes the entry.
void UrlOpener::setOwnSchemeHandler(const std::string& scheme, Handler handler) {
    if (handler) {
        links().handlers[scheme] = std::move(handler);
    } else {
        links().handlers.erase(scheme);
    }
}

const std::vector<std::string>& UrlOpener::openedURLs() { return links().opened; }
void UrlOpener::clearRecord() { links().opened.clear(); }

}  // namespace tovik::kit::ui
