/*
 * Turns the recents rows into a filtered, date-sorted list of contacts and steps the active
 * contact through it. Until loadRecentsList has filled the list, a step does nothing; after that
 * nextRecent and previousRecent pick a target under mutex_, release it and hand the target to
 * select, which activates and announces it. Each call of speak makes a new synthesizer, held in
 * synthesizer_ until its finish callback clears it. Apart from the cycling, voice and alert
 * activity is checked for a named contact and passed on to Recents.
 */
#include "app/RecentsCycling.h"

#include "hub/Recents.h"
#include "audio/AudioHelperEx.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "voice/MessageManager.h"

#include <algorithm>

namespace tovik {

namespace {

bool hasName(const std::shared_ptr<Contact>& contact) { return contact && !contact->name().value_or("").empty(); }

}  // namespace

void RecentsCycling::saveRecentEntry() {
    const auto& messages = Tovik::getClient()->getMessageManager();
    if (messages->isReceiving()) {
        // A message being received wins over one being sent; if its contact has no name, the
        // sending check below still gets its turn.
        if (const auto contact = messages->getIncomingContact(); hasName(contact)) return activity(contact, true, "", "");
    }
    if (messages->isSending()) {
        if (const auto contact = messages->getOutgoingContact(); hasName(contact)) activity(contact, false, "", "");
    }
}

void RecentsCycling::activity(const std::shared_ptr<Contact>& contact, bool incoming, const std::string& alert,
                              const std::string& author, const std::string& historyId) {
    if (!hasName(contact)) {
        TLOG_ERROR("[QD]->activity invalid contact");
        return;
    }
    Recents::addEntry(contact, alert, incoming, "", author, historyId, false);
}

void RecentsCycling::loadRecentsList() {
    auto rows = Recents::getRecents();
    const auto compare = Recents::getReCompare();
    // compare is three-way (-1, 0, 1); testing for below zero gives std::sort the strict ordering
    // it requires.
    std::sort(rows.begin(), rows.end(), [&](const RecentEntry& a, const RecentEntry& b) { return compare(a, b) < 0; });
    const auto list = Tovik::getClient()->getContactList();
    const double now = kit::Clock::now();
    // Clearing and refilling under one lock keeps a concurrent step from seeing an empty or
    // half-built list.
    std::lock_guard lock(mutex_);
    recents_.clear();
    for (const auto& row : rows) {
        const auto& contact = row.contact;
        if (!contact || !Recents::isAvailable(row)) continue;
        if (list->getTrendingChannel(contact->name().value_or(""))) continue;
        if (contact->cType() == ContactTypeUser && !contact->isOnline()) continue;
        // A row exactly at the age limit stays: with a limit of 100, a row dated 50 is kept at 150
        // and dropped at 151.
        if (row.date + Recents::maxRecentsAge < now) continue;
        recents_.push_back(contact);
    }
}

std::vector<std::shared_ptr<Contact>> RecentsCycling::recents() const {
    std::lock_guard lock(mutex_);
    return recents_;
}

int RecentsCycling::indexLocked(const std::shared_ptr<Contact>& contact) const {
    if (!contact) return -1;
    const auto it = std::find_if(recents_.begin(), recents_.end(), [&](const std::shared_ptr<Contact>& listed) {
        // Matches by name and type rather than by pointer, so another instance of the same contact
        // is still found.
        return listed->name() == contact->name() && listed->cType() == contact->cType();
    });
    return it == recents_.end() ? -1 : static_cast<int>(it - recents_.begin());
}

int RecentsCycling::getRecentIndex(const std::shared_ptr<Contact>& contact) const {
    std::lock_guard lock(mutex_);
    return indexLocked(contact);
}

void RecentsCycling::nextRecent() {
    std::shared_ptr<Contact> target;
    {
        std::lock_guard lock(mutex_);
        if (recents_.empty()) return;
        int index = indexLocked(Tovik::getClient()->activeContact());
        // A lower index is newer. Of three rows, 2 leads to 1, while 0 becomes 3 and so leads to
        // 2, the oldest. An unlisted active contact gives -1, which ends in the log with no step.
        if (index == 0) index = static_cast<int>(recents_.size());
        if (index - 1 < 0) {
            TLOG_ERROR("[QAD]nextRecent out of bounds index {} count {}", index - 1, recents_.size());
            return;
        }
        target = recents_[static_cast<size_t>(index - 1)];
    }
    select(target);
}

void RecentsCycling::previousRecent() {
    std::shared_ptr<Contact> target;
    {
        std::lock_guard lock(mutex_);
        if (recents_.empty()) return;
        // An unlisted contact gives -1 + 1 = 0, the newest; the last of three gives 3, past the
        // end, and wraps to 0.
        const int index = indexLocked(Tovik::getClient()->activeContact()) + 1;
        target = recents_[index < static_cast<int>(recents_.size()) ? static_cast<size_t>(index) : 0];
    }
    select(target);
}

// Outside the list's lock: making a contact active reaches the hub and the screens.
void RecentsCycling::select(const std::shared_ptr<Contact>& contact) {
    Tovik::getClient()->setActiveContact(contact);
    const std::string name = contact->displayName();
    if (kit::ScreenReader::isRunning()) {
        kit::ScreenReader::post(kit::ScreenReader::Notice::Announcement, name);
    } else {
        speak(name);
    }
}

void RecentsCycling::speak(const std::string& text) {
    if (Tovik::smartAudioSession()) AudioHelperEx::instance().activateAudio(true);
    if (synthesizer_) stopSpeech();
    synthesizer_ = std::make_shared<kit::SpeechSynthesizer>();
    // Holds the synthesizer weakly, since a strong pointer in its own callback would keep it alive
    // in a cycle.
    synthesizer_->setFinished([this, weak = std::weak_ptr(synthesizer_)](const kit::SpeechUtterance&) {
        speechFinished(weak.lock());
    });
    synthesizer_->speak({text, kSpeechRate, kSpeechDelaySeconds});
}

void RecentsCycling::stopSpeech() {
    if (!synthesizer_ || !synthesizer_->isSpeaking()) return;
    synthesizer_->stopSpeakingImmediately();
    synthesizer_->speak({"", kSpeechRate, 0});
    synthesizer_->stopSpeakingImmediately();
}

void RecentsCycling::speechFinished(const std::shared_ptr<kit::SpeechSynthesizer>& synthesizer) {
    // A late finish from a replaced synthesizer no longer matches synthesizer_ and is ignored, so
    // it can't clear the one now speaking.
    if (!synthesizer || synthesizer != synthesizer_) return;
    synthesizer_->setFinished(nullptr);
    synthesizer_.reset();
}

std::shared_ptr<kit::SpeechSynthesizer> RecentsCycling::synthesizer() const { return synthesizer_; }

}  // namespace tovik
