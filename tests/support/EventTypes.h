#pragma once

#include "hub/events/Event.h"
#include "support/Recorder.h"

#include <memory>

namespace tovik::test {

// Records the type of every event the hub sends it, from any thread.
class EventTypes : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { types.add(event->type()); }
    Recorder<int> types;
};

}  // namespace tovik::test
