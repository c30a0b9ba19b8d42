/*
 * Maps named control operations onto calls to the client hub. The constructor registers them with
 * the reader; a handler checks the fields it needs, fails the reply and stops at the first bad
 * one, or else makes the call and replies. Success tells that the call was made, not how it turned
 * out. Hub events go to a writer registered as a listener, and a wait request hands its reply to
 * that same writer.
 */
#include "control/ClientControl.h"

#include <cmath>

#include "control/ControlPictureOps.h"
#include "control/ControlSessionOps.h"
#include "control/ControlVoiceOps.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "signin/AccountManager.h"

namespace tovik {

namespace {

using Reader = ControlLineReader;

// The longest "advance": a day, beyond every timer the client sets.
constexpr double kLongestAdvanceSeconds = 86400;
// The farthest "clock" setting either way: ten years.
constexpr double kLongestClockShiftSeconds = 10 * 366 * 86400.0;

}  // namespace

// The writer is passed on again to the voice and history operations further down, so it must not
// be moved from in the initializers. Handlers capture this, so the object has to stay alive and in
// place while the reader can run them.
ClientControl::ClientControl(std::shared_ptr<TovikClient> hub, ControlReply::Writer writer,
                             std::function<void()> quit)
    : hub_(std::move(hub)), events_(std::make_shared<ControlEventWriter>(writer)), shown_(writer) {
    hub_->addListener(events_);
    reader_.addOp("register", [this](const auto& request, const auto& reply) { registerAccount(request, reply); });
    reader_.addOp("signin", [this](const auto& request, const auto& reply) { signIn(request, reply); });
    reader_.addOp("signout", [this](const auto&, const auto& reply) {
        hub_->signOut();
        reply->succeed();
    });
    reader_.addOp("softsignout", [this](const auto& request, const auto& reply) { softSignOut(request, reply); });
    reader_.addOp("cancel", [this](const auto&, const auto& reply) {
        hub_->cancelSignIn();
        reply->succeed();
    });
    reader_.addOp("status",
                  signedInOnly(hub_, [this](const auto& request, const auto& reply) { setStatus(request, reply); }));
    reader_.addOp("customstatus", signedInOnly(hub_, [this](const auto& request, const auto& reply) {
                      setCustomStatus(request, reply);
                  }));
    reader_.addOp("state", [this](const auto&, const auto& reply) { state(reply); });
    // Registered with a default wait time, as its handler can return with the reply still open.
    reader_.addOp(
        "wait", [this](const auto& request, const auto& reply) { wait(request, reply); }, kDefaultWaitSeconds);
    reader_.addOp("advance", [this](const auto& request, const auto& reply) { advance(request, reply); });
    reader_.addOp("clock", [](const auto& request, const auto& reply) { shiftClock(request, reply); });
    addAlertOps();
    addPictureOps(reader_, hub_);
    addVoiceOps(reader_, hub_, writer);
    addConnectivityOps();
    addLinkOps();
    addShellOps();
    addSelectOp(reader_, hub_);
    addAcceptOp(reader_, hub_);
    addHistoryOp(reader_, hub_, writer);
    addProfileOp(reader_, hub_);
    // The handler takes over the quit callback and replies before calling it, so that the answer
    // does not depend on what the callback shuts down.
    reader_.addOp("quit", [quit = std::move(quit)](const auto&, const auto& reply) {
        reply->succeed();
        quit();
    });
}

void ClientControl::registerAccount(const nlohmann::json& request, const Reply& reply) {
    const auto username = Reader::text(request, "username");
    const auto password = Reader::text(request, "password");
    if (!username || !password) return reply->fail("\"username\" and \"password\" must be texts");
    // Email and phone are optional: a missing one is passed on as an empty text.
    hub_->createAccount(*username, *password, Reader::text(request, "email").value_or(""),
                        Reader::text(request, "phone").value_or(""));
    reply->succeed();
}

void ClientControl::signIn(const nlohmann::json& request, const Reply& reply) {
    const auto username = Reader::text(request, "username");
    const auto password = Reader::text(request, "password");
    // With neither field given, the choice of account is left to the hub; one without the other is
    // refused below.
    if (!username && !password) {
        hub_->signIn();
        return reply->succeed();
    }
    if (!username || !password) return reply->fail("\"username\" and \"password\" go together, both texts");
    if (username->empty() || password->empty()) {
        // The hub refuses it with its error event; nothing is stored.
        hub_->signIn(std::make_shared<AccountEntry>(*username, *password, "", false), false, false);
        return reply->succeed();
    }
    // Only the hash is kept, also in the stored record; the hub takes it as hashed.
    const auto account =
        AccountManager::storeWithPasswordHash(text::trim(*username), StringHelper::md5hex(text::trim(*password)));
    // The password was trimmed before hashing, so "secret " and "secret" give the same hash.
    hub_->signIn(account, true, false);
    reply->succeed();
}

void ClientControl::softSignOut(const nlohmann::json& request, const Reply& reply) {
    // This asks whether a boolean was found, not what it holds: false passes, a text such as "yes"
    // is refused, and a missing field counts as false below.
    if (request.contains("reconnecting") && !Reader::flag(request, "reconnecting"))
        return reply->fail("\"reconnecting\" must be true or false");
    hub_->softSignOut(Reader::flag(request, "reconnecting").value_or(false));
    reply->succeed();
}

void ClientControl::setStatus(const nlohmann::json& request, const Reply& reply) {
    const auto status = Reader::integer(request, "status");
    // The range is tested before the cast to int, so a huge number cannot wrap into 1 to 4.
    if (!status || *status < 1 || *status > 4) return reply->fail("\"status\" must be 1 to 4");
    hub_->setOnlineStatus(static_cast<int>(*status));
    reply->succeed();
}

void ClientControl::setCustomStatus(const nlohmann::json& request, const Reply& reply) {
    const auto text = Reader::text(request, "text");
    if (!text || text->empty()) return reply->fail("\"text\" must be a text, not empty");
    hub_->setCustomStatusText(*text);
    reply->succeed();
}

void ClientControl::state(const Reply& reply) {
    // For "sending", the message manager is tested first: without one the value is false and
    // messageUnderWay is not called.
    reply->succeed({{"signedIn", hub_->signedIn()},
                    {"signingIn", hub_->signingIn()},
                    {"signingOut", hub_->signingOut()},
                    {"reconnecting", hub_->isReconnecting()},
                    {"username", AccountManager::getActiveAccount()->username()},
                    {"onlineStatus", hub_->getOnlineStatus()},
                    {"customStatus", hub_->getCustomStatusText()},
                    {"lastError", hub_->lastErrorCode()},
                    {"fastReconnect", hub_->isFastReconnect()},
                    {"background", hub_->background()},
                    {"sending", hub_->getMessageManager() && messageUnderWay(*hub_)}});
}

void ClientControl::wait(const nlohmann::json& request, const Reply& reply) {
    const auto name = request.find("event");
    // A missing field and an unknown event name both leave the type empty, so one test refuses
    // both.
    const auto type = name == request.end() ? std::nullopt : ControlEventWriter::typeOf(*name);
    if (!type) return reply->fail("\"event\" must name an event type");
    ControlEventWriter::Match match{*type, std::nullopt};
    if (request.contains("errorCode")) {
        const auto code = Reader::integer(request, "errorCode");
        // Checked before narrowing: 2147483648 is refused instead of turning into another int.
        // Without the field, the match keeps no error code.
        if (!code || *code < INT32_MIN || *code > INT32_MAX) return reply->fail("\"errorCode\" must be an integer");
        match.errorCode = static_cast<int>(*code);
    }
    // Success is not reported here; completing the reply is left to the event writer.
    events_->wait(match, reply);
}

void ClientControl::advance(const nlohmann::json& request, const Reply& reply) {
    if (!kit::Clock::isManual()) return reply->fail("the clock is not manual (start with --manual-clock)");
    const auto seconds = Reader::number(request, "seconds");
    // The negated range also refuses a NaN, which fails both comparisons; 0 and 86400 themselves
    // pass.
    if (!seconds || !(*seconds >= 0 && *seconds <= kLongestAdvanceSeconds))
        return reply->fail("\"seconds\" must be 0 to 86400");
    kit::Clock::advance(*seconds);
    reply->succeed();
}

void ClientControl::shiftClock(const nlohmann::json& request, const Reply& reply) {
    const auto seconds = Reader::number(request, "shift");
    // The bound is 10 * 366 * 86400 = 316224000 seconds, tested on the absolute value so that it
    // holds both back and forward. Unlike advance(), this does not ask for a manual clock.
    if (!seconds || !(std::abs(*seconds) <= kLongestClockShiftSeconds))
        return reply->fail("\"shift\" must be seconds within ten years either way");
    kit::Clock::shiftWallTime(*seconds);
    reply->succeed();
}

}  // namespace tovik
