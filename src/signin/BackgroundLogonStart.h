#pragma once

#include "signin/BackgroundTaskHandler.h"

namespace tovik {

// Runs beside the automatic sign-in at launch: waits up to 120 s for it, then lets
// a launch into the background do the background entry's work and applies the
// launch's push. Any number may run.
class BackgroundLogonStart : public BackgroundTaskHandler {
public:
    static constexpr double kWaitStepSeconds = 1;
    static constexpr int kWaitSteps = 120;

    BackgroundLogonStart() : BackgroundTaskHandler("BackgroundLogonStart") {}

    // Starts the task (returns at once); NO when refused.
    bool run() override;
};

}  // namespace tovik
