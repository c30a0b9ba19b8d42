// The voice path's small internal commands: the solo-mode change and the repeat
// of the last incoming message, both run on the command thread.
#include "hub/TovikClient.h"

#include "contacts/Contact.h"
#include "kit/log/Log.h"
#include "voice/MessageManager.h"

namespace tovik {

void addVoiceCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::MESSAGE_REPEAT_LAST,
              [](TovikClient& hub, const CommandValue&) { hub.doRepeatLastIncomingMessage(); });
    table.add(InternalCommandId::SOLO_MODE_CHANGE, [](TovikClient& hub, const CommandValue&) { hub.doSoloModeChange(); });
}

void TovikClient::doSoloModeChange() {
    const auto active = activeContact();
    TLOG_INFO("[QC] SoloModeChange: {} enable:{}", active ? active->description() : std::string("(null)"), solo() ? 1 : 0);
    getMessageManager()->checkSolo(solo() ? active : nullptr);
    sendEvent(Event::initWithType(EVENT_SOLO_MODE_CHANGE));
}

void TovikClient::doRepeatLastIncomingMessage() { getMessageManager()->repeatLastIncomingMessage(); }

}  // namespace tovik
