#pragma once

#include "kit/speech/SpeechSynthesizer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik {

class Contact;

// The recents as the headset's next and previous keys step through them: the
// recent contacts that can be talked to now, newest first. Each step makes the
// next contact active and announces its name through the screen reader when one
// runs, else speaks it. Also records voice and alert activity in the recents.
// Main thread, but for the cycling list, which locks itself (the event reactions
// rebuild it while a step reads it).
class RecentsCycling {
public:
    static constexpr float kSpeechRate = 0.5f;
    static constexpr double kSpeechDelaySeconds = 0.1;

    // Records the contact of the message received, else of the message sent.
    void saveRecentEntry();
    void activity(const std::shared_ptr<Contact>& contact, bool incoming, const std::string& alert,
                  const std::string& author, const std::string& historyId = {});

    // Rebuilds the list: available rows not too old, no trending channel, no
    // offline user.
    void loadRecentsList();
    std::vector<std::shared_ptr<Contact>> recents() const;
    // -1 when the contact is not in the list.
    int getRecentIndex(const std::shared_ptr<Contact>& contact) const;
    // Next goes towards the newest, wrapping from it to the oldest; previous the
    // other way, starting from the newest when the active contact is not listed.
    void nextRecent();
    void previousRecent();

    void speak(const std::string& text);
    void stopSpeech();
    // The synthesizer while it speaks, else nullptr.
    std::shared_ptr<kit::SpeechSynthesizer> synthesizer() const;

private:
    int indexLocked(const std::shared_ptr<Contact>& contact) const;
    void select(const std::shared_ptr<Contact>& contact);
    void speechFinished(const std::shared_ptr<kit::SpeechSynthesizer>& synthesizer);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Contact>> recents_;  // under mutex_
    std::shared_ptr<kit::SpeechSynthesizer> synthesizer_;
};

}  // namespace tovik
