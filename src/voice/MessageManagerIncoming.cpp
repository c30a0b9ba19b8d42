// The incoming side of the engine: registration, packets and ends of incoming
// messages, the ready-to-play decision, the queue of waiting messages, the
// playback-disable factors, the idle check and the repeat of the last message.
#include "voice/MessageManager.h"

#include "hub/Recents.h"
#include "audio/CodecFactory.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/SelectedContact.h"
#include "contacts/User.h"
#include "foundation/DataContainer.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "history/HistoryItemAudioIn.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "ptt/CallObserver.h"
#include "voice/MessageInContext.h"
#include "voice/MessageOutContext.h"

namespace tovik {

// Gives "(null)" for a missing contact and an empty string for a contact without a name, so the
// log tells the two cases apart.
std::string MessageManager::logNameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("") : std::string("(null)");
}

namespace {

// A message without a channel user gives nullopt rather than an empty name, so isSameContext and
// setLastAuthor can tell "none" from a name.
std::optional<std::string> channelUserName(const std::shared_ptr<MessageInContext>& context) {
    const auto user = context->channelUser();
    return user ? std::optional(user->name()) : std::nullopt;
}

std::optional<std::string> authorName(const std::shared_ptr<MessageInContext>& context) {
    const auto author = context->getAuthor();
    return author ? std::optional(author->name()) : std::nullopt;
}

// Whether a begin comes from the sender of a message known under its id: the same
// contact and, in a channel, the same speaker (a channel relays its speakers'
// messages under the ids each of them drew).
bool fromTheSameSender(const std::shared_ptr<MessageInContext>& known, const std::shared_ptr<Contact>& contact,
                       const std::shared_ptr<ChannelUser>& author) {
    // A known message that has lost its contact counts as another sender's, so a begin is not
    // taken for a repeat on the strength of the id alone.
    if (!known->contact() || !known->contact()->isSame(contact)) return false;
    // Outside channels the contact is itself the speaker, so the match of contacts settles it and
    // the author is not looked at.
    if (!std::dynamic_pointer_cast<Channel>(contact)) return true;
    return Contact::isSameName(authorName(known), author ? std::optional(author->name()) : std::nullopt);
}

// The contact-list entry of a channel message's channel; nullptr for other contacts.
std::shared_ptr<Contact> listedChannel(const std::shared_ptr<ContactList>& list, const std::shared_ptr<Contact>& contact) {
    // Callers read the status and moderation settings from the entry returned here, not from the
    // contact object that came with the message. A channel that is not in the list gives nullptr
    // too, so callers must treat nullptr as "nothing known" and not as offline.
    if (!list || !std::dynamic_pointer_cast<Channel>(contact)) return nullptr;
    return list->find(contact);
}

}  // namespace

// ---- Registration, packets and ends ----------------------------------------------------

int32_t MessageManager::onMessageInBegin(const std::shared_ptr<Contact>& contact,
                                         const std::shared_ptr<ChannelUser>& author, int32_t messageId,
                                         int32_t codecId, const std::optional<std::vector<uint8_t>>& header,
                                         int32_t duration, double timestamp, const std::shared_ptr<AesKey>& aesKey,
                                         const std::optional<std::string>& subChannel,
                                         const std::shared_ptr<ChannelUser>& channelUser, int32_t role,
                                         const std::optional<std::string>& serverId,
                                         const std::optional<std::string>& vid, bool /*offline*/) {
    if (!contact) {
        TLOG_INFO("[MM]->MIB missing contact for {}", messageId);
        return InBeginNoContact;
    }
    // Starts as refused, so the early returns in the lambda below (tunnel id taken, no hub,
    // configure failing) need not set it. The run is synchronous because the lambda writes this
    // local by reference and the caller needs the answer.
    int32_t result = InBeginRefused;
    runner_.runSync([&] {
        // Another sender's message that has all come needs no more packets: the id is
        // free for this one, which takes the id's packets from now on (findIncoming).
        if (const auto known = findIncoming(messageId)) {
            // Three outcomes for a known id. A repeat from the same sender is accepted without
            // making a second context, even when the known message is complete. Another sender is
            // refused while the known message is still open. Another sender goes on to the checks
            // below once it is complete, and two messages then share the id.
            const bool same = fromTheSameSender(known, contact, author);
            if (same || !known->isComplete()) {
                result = same ? InBeginAccepted : InBeginRefused;
                return;
            }
            TLOG_INFO("[MM]->MIB Message [{}] from {} is under the id of {}'s, which has all come", messageId,
                      logNameOf(contact), logNameOf(known->contact()));
        }
        // A tunnel's packets carry its id where a message's carry the message's: another
        // sender's message under that id would take them, and both messages be lost.
        if (const auto tunnel = tunnels_.findTunnelInWithId(messageId);
            tunnel && !(tunnel->contact() && tunnel->contact()->isSame(contact))) {
            TLOG_INFO("[MM]->MIB Refusing message [{}] from {}: the id is the tunnel of {}", messageId,
                      logNameOf(contact), logNameOf(tunnel->contact()));
            return;
        }
        const auto channel = std::dynamic_pointer_cast<Channel>(contact);
        // Cleared before the new speaker is known; the fields are filled again further down only
        // when the begin names an author, so a begin without one does not leave the previous
        // speaker showing.
        if (channel) {
            channel->setLastActiveUser(std::string());
            channel->setLastActiveVid(std::string());
            channel->setLastActiveSubchannel(std::string());
        }
        const auto hubPointer = hub();
        if (!hubPointer) return;
        const auto context = MessageInContext::initWithClient(hubPointer, messageId);
        // A context that cannot be configured is dropped here, before it reaches the queue, so no
        // packets are ever matched to it.
        if (!context->configure(contact, author, duration, timestamp, codecId, header, aesKey, false, subChannel,
                                channelUser, role, serverId)) {
            return;
        }
        const auto factory = client_.getCodecFactory();
        const std::string speaker = author ? author->name() : std::string();
        // The rate in the log is whole packets per second from a duration in milliseconds: 60
        // gives 1000 / 60 = 16. A duration of zero or less is logged as 0, which also keeps the
        // division from failing.
        TLOG_INFO("[MM]->MIB Incoming message [{}] from {} in {} ({}) {} pkts/sec", messageId, speaker,
                  logNameOf(contact), factory ? factory->getCodecName(static_cast<CodecId>(codecId)).value_or("") : "",
                  duration > 0 ? 1000 / duration : 0);
        const auto out = getActiveMessageOut();
        // Only channels halt the outgoing side, and only when the outgoing message goes to the
        // same channel and isSameContext also matches subchannel, users and role. A message in
        // another subchannel leaves the user's own transmission running.
        if (channel && out && out->contact() && out->contact()->isSame(contact)) {
            const auto outUser = out->channelUser();
            if (isSameContext(contact, subChannel, channelUser ? std::optional(channelUser->name()) : std::nullopt,
                              role, author ? std::optional(author->name()) : std::nullopt, out->contact(),
                              out->subChannel(), outUser ? std::optional(outUser->name()) : std::nullopt)) {
                TLOG_INFO("[MM]->MIB Should halt outgoing message to {}", logNameOf(contact));
                TLOG_INFO("[MM]->MIB Halting outgoing message to {}", logNameOf(contact));
                endOutMessage();
            }
        }
        if (channel && !speaker.empty()) {
            channel->setLastActiveUser(speaker);
            channel->setLastActiveVid(vid);
            channel->setLastActiveSubchannel(subChannel);
        }
        contact->onReceiving();
        // Runs before the new context is queued, so the search by the tunnel's autoId cannot
        // return the new message and complete it by mistake.
        endTunnelMessageOf(contact);
        TLOG_INFO("[MM]->MIB {} - adding to inActive ", context->description());
        context->setVoteId(vid);
        // The message must be in the queue before the timer check. The check looks for messages
        // still open, and with an idle engine and an empty queue it would find no reason to start
        // the timer.
        inActive_.add(context);
        checkInCachedTimerOnQueue();
        result = InBeginAccepted;
    });
    return result;
}

void MessageManager::onMessageInData(int64_t messageId, int64_t packetId, const std::vector<uint8_t>& data) {
    auto self = shared_from_this();
    // The lambda holds its own copy of the packet, as the caller's buffer may be gone by the time
    // the engine queue runs it.
    runner_.runAsync([self, messageId, packetId, data] {
        if (const auto context = self->findIncoming(static_cast<int32_t>(messageId))) {
            context->onData(packetId, data);
            return;
        }
        TLOG_VERBOSE("[MM] Context not found in {} for message id: {} packet {} trying tunnel",
                     self->inActive_.size(), messageId, packetId);
        // An id that matches no queued message may be a tunnel's, so the packet is handed on with
        // its id at full width instead of being dropped here.
        self->onTunnelInData(messageId, packetId, data);
    });
}

// Returns whether a message under the id was queued, not whether this call completed it: a second
// end for a complete message still returns true. The synchronous run means that lostPackets is
// filled in before the caller goes on.
bool MessageManager::onMessageInEnd(const std::shared_ptr<Contact>& contact, int32_t messageId, bool complete,
                                    int32_t size, const std::shared_ptr<DataContainer>& lostPackets) {
    if (!contact) return false;
    bool found = false;
    runner_.runSync([&] {
        const auto context = findIncoming(messageId);
        if (!context) return;
        found = true;
        context->setDisconnected(complete, size);
        // The state is read after setDisconnected, and a message already complete is not completed
        // again, so its completion work is not done twice.
        if (!context->isComplete()) completeInMessage(context);
        if (lostPackets) lostPackets->setBoolValue(context->getDataLost());
    });
    return found;
}

// A sender streams one message at a time over his tunnel: a message of his that
// begins, over the tunnel or not, while the tunnel's message is still open shows
// that one over, its pause lost on the way. Completed now, its player ends at what
// came instead of waiting at the live end with the new message behind it; the
// pause, a resend pass late, finds it over.
void MessageManager::endTunnelMessageOf(const std::shared_ptr<Contact>& contact) {
    const auto tunnel = tunnels_.findTunnelIn(contact);
    // An autoId below 1 means that there is no message to look up, so a tunnel with 0 ends the
    // search here.
    if (!tunnel || tunnel->autoId() < 1) return;
    const auto open = findIncoming(static_cast<int32_t>(tunnel->autoId()));
    if (!open || open->isComplete()) return;
    TLOG_INFO("[MM] Tunnel in [{}] from {} went on to its next message before the pause", tunnel->tunnelId(),
              logNameOf(contact));
    completeInMessage(open);
}

void MessageManager::completeInMessage(const std::shared_ptr<MessageInContext>& context) {
    context->setComplete();
    TLOG_INFO("[MM]->MIE {} is over ({} bps {} packets, loss rate {}%)", context->description(),
              context->getAvgBitrate() * 8, context->slotCount(), context->getPacketLossRate());
    // The scan is made for its clean-up. With start false it plays nothing, but it drops complete
    // messages whose block rules out playing. A muted message that has just completed leaves the
    // queue this way. An active message, or one that may still auto-start, needs no such scan.
    if (!context->isActive() && !context->autoStart()) findInReadyMessage(false, nullptr, nullptr);
}

// Under one id there is at most one message still coming, and it is the one the
// id's packets and end are for; the others have all come (onMessageInBegin).
std::shared_ptr<MessageInContext> MessageManager::findIncoming(int32_t messageId) const {
    // The first open message wins at once; a complete one is only kept as a fallback. With id 7
    // queued twice, first complete and then open, the second is returned. With complete ones alone
    // the first of them is returned, so a late end or a repeated begin still finds its message.
    std::shared_ptr<MessageInContext> complete;
    for (const auto& context : inActive_.queue()) {
        if (context->messageId() != messageId) continue;
        if (!context->isComplete()) return context;
        if (!complete) complete = context;
    }
    return complete;
}

// Takes the context and not its id, because two queued messages can share an id.
void MessageManager::removeIncoming(const std::shared_ptr<MessageInContext>& context) {
    inActive_.removeObjectsInArray({context});
}

// ---- The ready-to-play decision ---------------------------------------------------------

void MessageManager::onMessageInReadyToPlay(const std::shared_ptr<MessageInContext>& context) {
    // The call state is checked before the decision is queued, because the decision reads the
    // in-call factor.
    CallObserver::instance().checkCallState();
    auto self = shared_from_this();
    runner_.runAsync([self, context] { self->decideReadyToPlay(context); });
}

// Settles the fate of a message once, in stages: empty messages and those from offline channels
// are removed; block bits are gathered from busy mode, muting, moderation, solo, trust and age;
// the engine's state is consulted; then the message is either made current or counted as pending.
// A blocked message stays queued so that its packets still find it. Runs on the engine queue.
void MessageManager::decideReadyToPlay(const std::shared_ptr<MessageInContext>& context) {
    const auto g = context->getContact();
    if (!context->hasData()) {
        removeIncoming(context);
        TLOG_INFO("[MM]->MIRP Skip empty message from {}", logNameOf(g));
        return;
    }
    const auto author = authorName(context);
    const auto f = listedChannel(client_.getContactList(), g);
    bool channelKnown = false;
    if (f) {
        // Status 0 is the offline state. Only a listed channel can be dropped here; an unlisted
        // one goes on with channelKnown false and so skips the untrusted test below.
        if (f->status() == 0) {
            removeIncoming(context);
            TLOG_INFO("[MM]->MIRP Skip message from offline {}", logNameOf(g));
            return;
        }
        channelKnown = true;
        const auto list = client_.getContactList();
        // Muting a user differs from muting a contact. The message is flagged but not blocked, so
        // it can still become current, only without the begin and end callbacks to the client. A
        // muted contact sets a block bit below.
        if (author && list && list->isUserMuted(*author)) context->setMuted(true);
    }
    bool canStart = true;
    // Each reason has its own bit, so several can be set on one message and lifted one by one. The
    // line is logged only while auto-start still stands, so a message that is already blocked does
    // not log further reasons.
    const auto block = [&](int32_t bit, const std::string& line) {
        if (context->autoStart()) TLOG_INFO("{}", line);
        context->disableAutoStart(bit);
        canStart = false;
    };
    if (client_.isBusy()) block(AutoStartBlockBusy, "[MM]->MIRP Skip message from " + logNameOf(g) + " (busy mode)");
    if (g && g->muted()) block(AutoStartBlockMuted, "[MM]->MIRP Skip message from " + logNameOf(g) + " (muted)");
    bool moderatingSame = false;
    const auto selected = selectedTarget();
    const auto a = selected ? selected->contact() : nullptr;
    if (g && a) {
        const auto activeChannel = std::dynamic_pointer_cast<Channel>(a);
        // Applies only while the user has a subchannel of a channel he can moderate selected.
        // Messages that match the selection are remembered as moderatingSame, which exempts them
        // from the untrusted test; the others are blocked.
        if (a->cType() == ContactTypeChannel && activeChannel && activeChannel->canModerate() &&
            selected->hasSubchannel()) {
            if (isSameContext(g, context->subChannel(), channelUserName(context), context->channelUserRoles(), author,
                              *selected)) {
                moderatingSame = true;
            } else {
                block(AutoStartBlockModerating, "[MM]->MIRP Skip message from " + logNameOf(g) + " (moderating)");
            }
        }
        // Solo mode is measured against the active contact, so with none selected it blocks
        // nothing.
        if (client_.isSolo() && !a->isSame(g)) {
            block(AutoStartBlockSolo,
                  "[MM]->MIRP Skip message from another contact in solo mode: " + author.value_or(logNameOf(g)));
        }
    }
    const auto fChannel = std::dynamic_pointer_cast<Channel>(f);
    // Needs the listed entry, since the setting that mutes untrusted users is read from it. A
    // message whose channel user is this client's own username, compared without regard to case,
    // is let through even from an untrusted speaker.
    if (channelKnown && !moderatingSame && fChannel && fChannel->isKurat() && fChannel->canModerate() &&
        fChannel->muteAllUntrusted() && context->isUntrustedUser() &&
        !text::equalsIgnoreCase(client_.username(), channelUserName(context).value_or(""))) {
        block(AutoStartBlockUntrusted, "[MM]->MIRP Skip message from untrusted: " + author.value_or(""));
    }
    if (context->isOld()) {
        TLOG_INFO("[MM]->MIRP Old offline message goes to history");
        // Canceled is one of the blocks the queue scan acts on, so the message is dropped from the
        // queue once it is complete.
        context->disableAutoStart(AutoStartBlockCanceled);
        canStart = false;
    }

    // Read once, so that the choice below and the later auto-select test work on the same value
    // even if another thread changes the factors meanwhile.
    const int32_t factors = disablePlayMessages_;
    bool play = false;
    // The order matters, as only the first true case acts. The call case sets no block on the
    // message, while the open-history case sets the block that onMessagePlaybackEnabled clears
    // when the last factor is lifted.
    if (factors & PlaybackDisableInCall) {
        TLOG_INFO("[MM]->MIRP Skip incoming message as phone call is active");
    } else if (factors & PlaybackDisableHistoryOpened) {
        TLOG_INFO("[MM]->MIRP Skip incoming message as history is active");
        context->disableAutoStart(AutoStartBlockHistoryPlayback);
    } else if (getActiveMessageOut()) {
        TLOG_INFO("[MM]->MIRP Skip incoming message as outgoing message being sent");
    } else if (const auto current = getActiveMessageIn()) {
        TLOG_INFO("[MM]->MIRP Another incoming message is still active {}, timer active: {}", current->description(),
                  inCachedTimer_ ? "YES" : "NO");
        // The current message may have stalled. The queued check can time it out, so that the
        // messages waiting behind it get their turn.
        checkInCached();
    } else if (canStart) {
        // The scan only asks here (start is false) and prefers messages from the active contact.
        // If an earlier message from that contact is also ready, it is returned and this one
        // becomes pending; an empty result does not stop this one from playing.
        const auto first = findInReadyMessage(false, a, nullptr);
        play = !first || first == context;
    }

    std::shared_ptr<Contact> autoSelect;
    if (!play) {
        const auto item = context->getHistoryItem();
        Recents::addEntry(g, "", true, "", author.value_or(""), item ? item->itemId().value_or("") : "", false);
        countPendingMessage(context, true);
        // Compares the whole set of flags, not one bit: the contact is still selected when busy
        // mode is the only block, but not when the message is, say, both busy and muted.
        if (context->disableAutoStartFlags() == AutoStartBlockBusy && !(factors & PlaybackDisableHistoryOpened))
            autoSelect = g;
    } else {
        // With this setting on, a message counts as unanswered even though it plays. The same
        // setting stops countPendingMessage from lowering the count and setMessageRead from
        // resetting it, so the three must stay in step.
        if (client_.shouldNotifyAboutUnansweredMessages()) countPendingMessage(context, true);
        autoSelect = g;
        makeCurrent(context);
        client_.onMessageStateChanged();
    }
    if (autoSelect && client_.shouldAutoselectContact()) client_.selectContact(autoSelect);
    if (play) client_.onMessageStateChanged();
}

// The one way a queued message starts playing. The slots, the last author and the read mark are
// set before play, so callbacks from the player find this message as the current one. Callers make
// sure that nothing else is active.
void MessageManager::makeCurrent(const std::shared_ptr<MessageInContext>& context) {
    setInContext(context);
    setInLast(context);
    configureContact(context);
    setMessageRead(context, true);
    // A muted message gets no begin callback, and onMessageInPlayComplete holds back the end
    // callback in the same way, so the client sees the two in pairs.
    if (!context->muted()) client_.onMessageInBegin(context);
    context->play();
}

// ---- The queue scan -----------------------------------------------------------------------

std::shared_ptr<MessageInContext> MessageManager::findInReadyMessage(bool start,
                                                                     const std::shared_ptr<Contact>& contact,
                                                                     const std::shared_ptr<HistoryItem>& message) {
    const bool free = !getActiveMessageIn() && !getActiveMessageOut();
    if (inActive_.empty()) {
        TLOG_DEBUG("[MM]->findInReadyMessage no more messages to play");
        return nullptr;
    }
    std::shared_ptr<MessageInContext> result;
    for (const auto& m : inActive_.queue()) {
        // Only complete messages are dropped. An open one with the same block must stay, since
        // findIncoming looks for it in this queue when its next packet or its end arrives.
        if (m->isComplete()) {
            const char* word = nullptr;
            const auto item = m->getHistoryItem();
            // The order only picks the word for the log; each of these cases leads to removal.
            // Busy and moderating are not among them, so this scan leaves a complete message with
            // one of those blocks in the queue.
            if (item && item->getDontPlay()) word = "listened in history";
            else if (!m->hasData()) word = "empty";
            else if (m->isAutoStartDisabled(AutoStartBlockUntrusted)) word = "untrusted over";
            else if (m->isAutoStartDisabled(AutoStartBlockSolo)) word = "non-solo over";
            else if (m->isAutoStartDisabled(AutoStartBlockMuted)) word = "muted over";
            else if (m->isAutoStartDisabled(AutoStartBlockHistoryPlayback)) word = "bk playback over";
            else if (m->isAutoStartDisabled(AutoStartBlockCanceled)) word = "canceled";
            if (word) {
                TLOG_INFO("[MM]->FIRM Not playing a message: {} ({})", m->description(), word);
                inActive_.removeObjectsInArray({m});
                continue;
            }
        }
        // While something is being played or sent no message is picked, but the loop goes on, so
        // the clean-up above still reaches the rest of the queue.
        if (!free || !m->readyToPlay() || !m->autoStart()) continue;
        const auto channel = listedChannel(client_.getContactList(), m->getContact());
        // The channel may have gone offline after its message was queued, so its status is read
        // again here.
        if (channel && channel->status() == 0) {
            TLOG_INFO("[MM]->FIRM Not playing a message from {} in {} (disconnected) MessgeId: {}",
                      m->getSpeakerUsername(), logNameOf(m->getContact()), m->messageId());
            inActive_.removeObjectsInArray({m});
            continue;
        }
        // No filter matches any message. With filters, either one is enough, and the history item
        // must be the same object, not an equal one.
        const bool matches = (!contact && !message) || (contact && contact->isSame(m->getContact())) ||
                             (message && message == m->getHistoryItem());
        if (!matches) continue;
        const auto author = authorName(m);
        const auto list = client_.getContactList();
        // The user may have been muted after the ready-to-play decision. The flag is set only when
        // the message is about to start, so a mere query leaves the message as it was.
        if (start && author && channel && list && list->isUserMuted(*author)) m->setMuted(true);
        result = m;
        break;
    }
    if (start && result) {
        // Takes back the count that decideReadyToPlay added when the message had to wait.
        countPendingMessage(result, false);
        makeCurrent(result);
        client_.onMessageStateChanged();
        if (client_.shouldAutoselectContact()) client_.selectContact(result->getContact());
    }
    // If the preferred contact or item has nothing ready, the queue is scanned once more without a
    // filter. The second call passes two nulls, so this condition is false there and the recursion
    // ends after one step. It is skipped when the engine is not free, as no message could be
    // picked.
    if (!result && free && (contact || message)) return findInReadyMessage(start, nullptr, nullptr);
    return result;
}

void MessageManager::checkInActive() {
    auto self = shared_from_this();
    runner_.runAsync([self] {
        // A single playback factor or busy mode is enough to hold the queue. The test runs on the
        // engine queue, so changes queued earlier are already seen.
        if (self->disablePlayMessages_ != 0 || self->client_.isBusy()) return;
        TLOG_DEBUG("[MM] checkInActive");
        self->findInReadyMessage(true, self->client_.activeContact(), nullptr);
    });
}

void MessageManager::stopCurrentInMessage(bool force, bool) {
    const auto current = getActiveMessageIn();
    if (!current) return;
    current->pause();
    // A message that is complete, or forced out, leaves the queue and is closed. An open one stays
    // queued to collect the rest of its packets, with a block so that it does not start again by
    // itself.
    if (force || current->isComplete()) {
        removeIncoming(current);
        // A complete message was saved as it completed; saving it again would count
        // its packets into its length once more.
        if (force && !current->isComplete()) current->saveToHistory();
        current->close();
    } else {
        current->disableAutoStart(AutoStartBlockCanceled);
        // makeCurrent records the message it starts as the last one, so a message the user has
        // begun to hear is not counted as pending when it stops.
        if (current != getLastMessageIn()) countPendingMessage(current, true);
    }
    setInContext(nullptr);
}

// ---- Completion and end of playback -------------------------------------------------------

void MessageManager::onMessageInComplete(const std::shared_ptr<MessageInContext>& context) {
    auto self = shared_from_this();
    runner_.runAsync([self, context] {
        // A message that may still auto-start is waiting for its turn and must stay queued. One
        // that is blocked has no more packets to come and no turn to wait for, so it is removed.
        if (context->autoStart()) {
            TLOG_INFO("[MM] Not removing the In message from queue [AutoStart] queueSize: {}", self->inActive_.size());
            return;
        }
        self->removeIncoming(context);
        TLOG_INFO("[MM] Remove the In message from queue  - queueSize: {}", self->inActive_.size());
    });
}

void MessageManager::onMessageInPlayComplete(const std::shared_ptr<MessageInContext>& context) {
    auto self = shared_from_this();
    runner_.runAsync([self, context] {
        bool ended = false;
        // The player's report arrives through the queue, and another message may have become
        // current by then. Such a late report only refreshes the state; it must not stop the new
        // message or start the next one.
        if (context == self->getActiveMessageIn()) {
            self->setInLast(context);
            self->stopCurrentInMessage(false, false);
            ended = true;
        }
        self->client_.onMessageStateChanged();
        if (!ended) return;
        if (!context->muted()) self->client_.onMessageInEnd(context);
        self->checkInActive();
    });
}

void MessageManager::onPlayerPlaybackError(const std::shared_ptr<MessageInContext>& context) {
    auto self = shared_from_this();
    runner_.runAsync([self, context] {
        if (context != self->getActiveMessageIn()) return;
        self->stopCurrentInMessage(false, false);
        // makeCurrent marked the message as read when it started. As playback failed, it is
        // counted as pending and marked unread again, and then the next message gets its chance.
        self->countPendingMessage(context, true);
        self->setMessageRead(context, false);
        self->client_.onMessageStateChanged();
        self->checkInActive();
    });
}

void MessageManager::onAlertCompleted() {
    auto self = shared_from_this();
    runner_.runAsync([self] {
        const auto current = self->getActiveMessageIn();
        if (!current) return;
        TLOG_INFO("[MM] Incoming alert completed: {}", logNameOf(current->getContact()));
        // A block may have been set while the alert sounded, so auto-start is tested again before
        // playing. A blocked message gives up the current slot instead.
        if (current->autoStart()) {
            current->play();
        } else {
            self->stopCurrentInMessage(false, false);
            self->client_.onMessageStateChanged();
        }
    });
}

// ---- Pending counts, read marks, the channel's last author ------------------------------

void MessageManager::countPendingMessage(const std::shared_ptr<MessageInContext>& context, bool up) {
    const auto list = client_.getContactList();
    // The count is kept on the contact-list entry, so a message from a contact that is not listed
    // is not counted at all.
    const auto c = list ? list->find(context->getContact()) : nullptr;
    if (!c) return;
    if (up) {
        c->incPendingMessagesCount();
        // Lowering is tied to the setting for unanswered messages: with it on, starting to play a
        // message does not lower the count. Raising the count has no such condition.
        client_.onPendingMessage(c, context->getAuthor(), context->autoStart());
    } else if (!client_.shouldNotifyAboutUnansweredMessages()) {
        c->decrementPendingMessageCount();
        client_.onPendingMessagesCountChanged();
    }
    TLOG_INFO("[MM] {} pending count: {}", logNameOf(c), c->getPendingMessagesCount());
}

void MessageManager::setMessageRead(const std::shared_ptr<MessageInContext>& context, bool isRead) {
    const auto item = context->getHistoryItem();
    // An unchanged mark ends the call here, so the pending count is not reset a second time for a
    // message already read.
    if (!item || item->read() == isRead) return;
    if (const auto history = client_.getHistory()) {
        history->setMessageRead(item->itemId(), isRead);
        // The item's own flag follows the stored one only when there is a history to store it in,
        // so the two do not drift apart.
        item->setRead(isRead);
    }
    if (isRead && !client_.shouldNotifyAboutUnansweredMessages())
        client_.resetPendingMessage(context->getContact(), item);
}

void MessageManager::configureContact(const std::shared_ptr<MessageInContext>& context) {
    // Mesh builds keep no last author on the channel, and contacts that are not channels have none
    // to keep.
    if (Version::isMesh()) return;
    const auto channel = std::dynamic_pointer_cast<Channel>(context->getContact());
    if (!channel) return;
    channel->setLastAuthor(authorName(context), context->subChannel(), channelUserName(context),
                           context->channelUserRoles(), context->getHistoryItem());
}

// ---- Playback-disable factors ---------------------------------------------------------------

void MessageManager::disableMessagePlayback(int32_t factor) {
    // Factors are bits, so several reasons can hold playback at once, and only the step from none
    // to some stops what is playing. If bit 1 is already set and 2 is added, before is 1 and after
    // is 3: the value changes but nothing is stopped again.
    auto self = shared_from_this();
    runner_.runAsync([self, factor] {
        const int32_t before = self->disablePlayMessages_.fetch_or(factor);
        const int32_t after = before | factor;
        if (before == 0 && after != 0) {
            TLOG_DEBUG("[MM]->disableMessagePlayback Changed to {}", playbackFactorToString(after));
            self->onMessagePlaybackEnabled();
        } else {
            TLOG_VERBOSE("[MM]->disableMessagePlayback({}) Nothing to do for {}", playbackFactorToString(factor),
                         playbackFactorToString(after));
        }
    });
}

void MessageManager::enableMessagePlayback(int32_t factor) {
    auto self = shared_from_this();
    // The lambda is mutable because it may take the in-call bit out of its own copy of factor
    // before it clears the rest.
    runner_.runAsync([self, factor]() mutable {
        // The call observer sets its flag before it queues its own change, so a
        // lift read here never undoes the stop of a call that has begun.
        if ((factor & PlaybackDisableInCall) != 0 && CallObserver::instance().callActive())
            factor &= ~PlaybackDisableInCall;
        // Playback resumes only when the last factor goes. From 3, lifting 1 leaves 2 and nothing
        // happens; lifting 2 then leaves 0 and the queue is started. Lifting a factor that was not
        // set changes nothing.
        const int32_t before = self->disablePlayMessages_.fetch_and(~factor);
        const int32_t after = before & ~factor;
        if (before != 0 && after == 0) {
            TLOG_DEBUG("[MM]->enableMessagePlayback Changed to {}", playbackFactorToString(after));
            self->onMessagePlaybackEnabled();
        } else {
            TLOG_VERBOSE("[MM]->enableMessagePlayback({}) Nothing to do for {}", playbackFactorToString(factor),
                         playbackFactorToString(after));
        }
    });
}

std::string MessageManager::playbackFactorToString(int32_t factors) {
    if (factors == 0) return "Allowed";
    static const char* const names[] = {"InCall",         "HistoryOpened",    "IntroPlaying",
                                        "ProfilePlaying", "ProfileRecording", "UserActivatesHistory"};
    std::string text;
    // The position in names is the bit number, so the order of the table must follow the factor
    // bits. A value of 5 has bits 0 and 2 and gives "InCall IntroPlaying " with a trailing space;
    // bits above the sixth are left out.
    for (int bit = 0; bit < 6; ++bit)
        if (factors & (1 << bit)) text += std::string(names[bit]) + " ";
    return text;
}

// Runs on both changes, when the first factor is set and when the last is lifted, and tells them
// apart by reading the factors again. Callers must therefore change the value before they call it.
void MessageManager::onMessagePlaybackEnabled() {
    const int32_t factors = disablePlayMessages_;
    if (factors != 0) {
        if (getActiveMessageOut()) stopCurrentOutMessage();
        if (const auto current = getActiveMessageIn()) {
            // A complete message can be closed and dropped from the queue at once. An open one is
            // only stopped and stays queued, as the rest of its packets are still to come.
            if (current->isComplete()) {
                stopCurrentInMessage(false, false);
            } else {
                current->stop(true);
                if (factors != PlaybackDisableInCall) {
                    countPendingMessage(current, true);
                    setInContext(nullptr);
                }
            }
            client_.onMessageStateChanged();
            client_.onMessageInEnd(current);
        }
    }
    for (const auto& m : inActive_.queue()) {
        if (factors != 0) {
            const auto current = getActiveMessageIn();
            if (current && !current->isComplete() && factors == PlaybackDisableInCall) {
                setInContext(nullptr);
            } else {
                m->disableAutoStart(AutoStartBlockHistoryPlayback);
            }
        } else {
            // Clears only the history block. A message that is also blocked as muted or solo keeps
            // that bit and still does not start.
            m->enableAutoStart(AutoStartBlockHistoryPlayback);
            TLOG_DEBUG("Enabled autostart for {}", m->description());
        }
    }
    // Comes after the loop, because the scan that it queues drops complete messages that still
    // carry the history block.
    if (factors == 0) checkInActive();
}

// ---- The idle and stall check -----------------------------------------------------------------

void MessageManager::checkInCachedTimer() {
    auto self = shared_from_this();
    runner_.runAsync([self] { self->checkInCachedTimerOnQueue(); });
}

void MessageManager::checkInCached() {
    auto self = shared_from_this();
    runner_.runAsync([self] { self->checkInCachedOnQueue(); });
}

void MessageManager::checkInCachedTimerOnQueue() {
    // The timer is needed while a message is current or a queued one is still open. For an empty
    // queue the loop changes nothing, so stop stays true and the timer ends.
    bool stop = !getActiveMessageIn();
    if (stop)
        for (const auto& m : inActive_.queue()) stop = stop && m->isComplete();
    if (stop) {
        // Each timer has its own flag, and the pointer is dropped with it. If a new timer starts
        // before the old one's pending delay fires, the old tick still reads its own false flag
        // and ends, so two ticks do not run side by side.
        if (inCachedTimer_) *inCachedTimer_ = false;
        inCachedTimer_.reset();
        return;
    }
    // A running timer serves all messages; a second one would double the checks.
    if (inCachedTimer_) return;
    // A repeating tick made of one-shot delays on the engine queue; clearing the flag
    // ends it at its next tick.
    auto running = std::make_shared<std::atomic<bool>>(true);
    inCachedTimer_ = running;
    // Held weakly, so a pending delay does not keep the manager alive; the tick ends once the
    // manager is gone.
    std::weak_ptr<MessageManager> weakSelf = weak_from_this();
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [weakSelf, running, weakTick = std::weak_ptr<std::function<void()>>(tick)] {
        const auto self = weakSelf.lock();
        if (!self || !*running) return;
        self->checkInCachedOnQueue();
        // Read again because the check just made can itself stop the timer through
        // checkInCachedTimerOnQueue.
        if (!*running) return;
        if (auto next = weakTick.lock()) self->runner_.runAfter(kInCachedInterval, [next] { (*next)(); });
    };
    // Each pending delay keeps the tick alive; the tick holds itself only weakly.
    runner_.runAfter(kInCachedInterval, [tick] { (*tick)(); });
}

void MessageManager::checkInCachedOnQueue() {
    // An empty queue counts as a change, so that the timer is looked at again and can stop when
    // nothing is current either.
    bool any = inActive_.empty();
    const auto current = getActiveMessageIn();
    // The current message is checked apart from the queue because it may no longer be in it, as
    // when repeatLastIncomingMessage plays one that was removed earlier.
    if (current && current->checkReceiveTimedOut()) any = true;
    for (const auto& m : inActive_.queue())
        if (m->checkReceiveTimedOut()) any = true;
    if (current) {
        if (current->isPlaybackTimedOut()) {
            TLOG_INFO("[MM] Incoming message playback timed out. Force stop it: {}", current->description());
            // A playback that hangs is treated like a player error: the message is stopped,
            // counted as pending, marked unread, and the next one is started.
            onPlayerPlaybackError(current);
        }
        checkInCachedTimerOnQueue();
    } else if (any) {
        checkInCachedTimerOnQueue();
    }
}

// ---- Repeat and the last message -------------------------------------------------------------

void MessageManager::repeatLastIncomingMessage() {
    auto self = shared_from_this();
    runner_.runAsync([self] {
        const auto last = self->getLastMessageIn();
        // Nothing is repeated while the user is sending, or when the last message has no data to
        // play.
        if (!last || !last->hasData() || self->getActiveMessageOut()) return;
        if (last == self->getActiveMessageIn()) {
            // If the last message is still the current one it is rewound in place, and only if the
            // pause took effect; the slots need no change.
            last->pause();
            self->client_.onMessageInBegin(last);
            if (last->isPaused()) last->restart();
        } else {
            // Another message that is current must give up the slot first. The last message is
            // then put there directly and not through makeCurrent, so a repeat does not touch the
            // read mark or the pending count.
            self->stopCurrentInMessage(false, false);
            if (!self->getActiveMessageIn()) {
                self->setInContext(last);
                if (!last->muted()) self->client_.onMessageInBegin(last);
                last->restart();
                last->play();
            }
        }
        self->client_.onMessageStateChanged(true);
    });
}

void MessageManager::checkLastInMessageContact() {
    auto self = shared_from_this();
    runner_.runAsync([self] {
        const auto last = self->getLastMessageIn();
        if (!last) return;
        const auto list = self->client_.getContactList();
        // The last message is kept only while its contact can be found in the list. A message
        // without a contact, or a client without a list, leads to its being forgotten, so it can
        // no longer be repeated.
        if (last->contact() && list && list->find(last->contact())) return;
        self->setInLast(nullptr);
        self->client_.onMessageStateChanged();
    });
}

void MessageManager::endMessagesFromContact(const std::shared_ptr<Contact>& contact) {
    if (!contact) return;
    auto self = shared_from_this();
    runner_.runAsync([self, contact] {
        bool changed = false;
        for (const auto& m : self->inActive_.queue()) {
            if (!m->contact() || m->contact()->isSame(contact) || m->isActive()) continue;
            // The block does not remove the message. It goes on receiving and leaves the queue
            // when it completes.
            m->disableAutoStart(AutoStartBlockCanceled);
            changed = true;
        }
        if (changed) self->client_.onMessageStateChanged();
    });
}

// ---- Current and last message ------------------------------------------------------------------

void MessageManager::setInContext(std::shared_ptr<MessageInContext> context) {
    // The contact is taken before context is moved from. The inner scope then releases the mutex
    // before setIncoming, which locks the same one. Passing nullptr clears both the message and
    // the contact.
    const auto contact = context ? context->getContact() : nullptr;
    {
        std::lock_guard lock(incomingMutex_);
        inContext_ = std::move(context);
    }
    setIncoming(contact);
}

void MessageManager::setInLast(std::shared_ptr<MessageInContext> context) {
    // Records whether there was data at this moment; it is not updated here if data arrives later.
    hasLastMessage_ = context && context->hasData();
    std::lock_guard lock(incomingMutex_);
    inLast_ = std::move(context);
}

// The pointer is copied under the lock, so the caller's message stays alive even if another thread
// replaces the current one right after. The same holds for getLastMessageIn.
std::shared_ptr<MessageInContext> MessageManager::getActiveMessageIn() const {
    std::lock_guard lock(incomingMutex_);
    return inContext_;
}

std::shared_ptr<MessageInContext> MessageManager::getLastMessageIn() const {
    std::lock_guard lock(incomingMutex_);
    return inLast_;
}

bool MessageManager::isReceiving() const {
    std::lock_guard lock(incomingMutex_);
    // A current message decides alone, and a paused one counts as not receiving. Without one, the
    // contact given to setIncoming decides. getIncomingContact follows the same rule, so the two
    // must be changed together.
    if (inContext_) return !inContext_->isPaused();
    return incomingContact_ != nullptr;
}

std::shared_ptr<Contact> MessageManager::getIncomingContact() const {
    std::lock_guard lock(incomingMutex_);
    if (inContext_ && inContext_->isPaused()) return nullptr;
    return incomingContact_;
}

void MessageManager::setIncoming(std::shared_ptr<Contact> contact) {
    std::lock_guard lock(incomingMutex_);
    incomingContact_ = std::move(contact);
}

std::shared_ptr<Contact> MessageManager::getLastIncomingContact() const {
    const auto last = getLastMessageIn();
    return last ? last->getContact() : nullptr;
}

std::string MessageManager::getIncomingSpeakerUsername() const {
    const auto current = getActiveMessageIn();
    // A paused message has no speaker to show, so the result is empty just as when nothing is
    // current.
    return current && !current->isPaused() ? current->getSpeakerUsername() : std::string();
}

std::shared_ptr<ChannelUser> MessageManager::getIncomingAuthorChannelUser() const {
    const auto current = getActiveMessageIn();
    return current ? current->getAuthor() : nullptr;
}

std::shared_ptr<User> MessageManager::getIncomingAuthor() const {
    const auto current = getActiveMessageIn();
    if (!current) return nullptr;
    const std::string name = current->getAuthorName();
    const auto list = client_.getContactList();
    // The listed user is preferred; for an author who is not in the list a new User is made from
    // the name alone, so while a message is current the result does not depend on the list knowing
    // him.
    if (auto listed = list ? list->getUser(name) : nullptr) return listed;
    return User::initWithName(name);
}

int32_t MessageManager::getIncomingTime() const {
    const auto current = getActiveMessageIn();
    // A start time of zero or less means that playback has not begun. Otherwise the cast cuts off
    // the fraction: started at 100.0 and asked at 103.9, the result is 3.
    if (!current || current->playStartTime() <= 0) return 0;
    return static_cast<int32_t>(kit::Clock::nowSinceReferenceDate() - current->playStartTime());
}

void MessageManager::setGain(int32_t gain) {
    // Reaches only the message that is current now. The value is not stored here, so the call has
    // no effect when nothing is current.
    if (const auto current = getActiveMessageIn()) current->setGain(gain);
}

void MessageManager::setVolume(int32_t volume) {
    if (const auto current = getActiveMessageIn()) current->setVolume(volume);
}

std::shared_ptr<SelectedContact> MessageManager::selectedTarget() const {
    const auto contact = client_.activeContact();
    if (!contact) return nullptr;
    // A new object is built on each call, so decideReadyToPlay judges one message against one
    // fixed selection.
    auto selected = std::make_shared<SelectedContact>();
    selected->setContact(contact);
    return selected;
}

}  // namespace tovik
