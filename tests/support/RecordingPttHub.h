#pragma once

#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "ptt/PTTController.h"
#include "ptt/PTTControllerHub.h"
#include "support/Recorder.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tovik::test {

// Stands in for the hub behind the push-to-talk controller: records each start
// ("start <name>"), end ("end"), error alert ("error") and toast ("toast <text>"),
// apart from them each channel whose waiting messages are looked at again, and
// finds the contacts listed in it.
class RecordingPttHub : public PTTControllerHub {
public:
    // Makes one and puts it behind the controller.
    static std::shared_ptr<RecordingPttHub> install() {
        auto hub = std::make_shared<RecordingPttHub>();
        PTTController::instance().setHub(hub);
        return hub;
    }

    void list(const std::shared_ptr<Contact>& contact) { listed_.push_back(contact); }
    std::vector<std::string> calls() const { return calls_.values(); }
    void add(std::string call) { calls_.add(std::move(call)); }
    // The channels whose waiting messages were looked at again.
    std::vector<std::string> rechecks() const { return rechecks_.values(); }

    void clearBusyState() override {}
    void clearToastMessage() override {}
    void showToastMessage(const std::string& text) override { add("toast " + text); }
    std::shared_ptr<Contact> findListedContact(const std::shared_ptr<Contact>& contact) override {
        const auto it = std::find(listed_.begin(), listed_.end(), contact);
        return it == listed_.end() ? nullptr : *it;
    }
    void onError() override { add("error"); }
    void messageStart(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>&,
                      const std::optional<std::string>&, int32_t) override {
        add("start " + contact->name().value_or(""));
    }
    void messageEnd() override { add("end"); }
    void recheckWaitingMessages(const std::shared_ptr<Channel>& channel,
                                const std::shared_ptr<SelectedContact>&) override {
        rechecks_.add(channel->name().value_or(""));
    }

private:
    std::vector<std::shared_ptr<Contact>> listed_;
    Recorder<std::string> calls_;
    Recorder<std::string> rechecks_;
};

// Waits until the controller's queue has run what was queued before.
inline void settlePtt() { PTTController::instance().runSync([] {}); }

}  // namespace tovik::test
