#pragma once

namespace tovik {

// The server-corrected clock. Keeps the difference between the device clock and
// the servers' clock, learnt at sign-in and at each supernode subscription, and
// notices the user setting the device clock later by watching the boot time,
// which jumps with the wall clock. Times are seconds since 1970; device time and
// boot time come from kit::Clock. All state sits under one lock, so any thread
// may read the corrected time while another sets it.
class TimeHelper {
public:
    static void setTimeCorrection(double serverTime);
    // The device time of a server time.
    static double systemTimeToLocalTime(double serverTime);
    // Device time minus server time, after checking for a clock change.
    static double getTimeCorrection();
    // The boot time as a wall-clock moment; 0 when it is not known.
    static double systemBootTime();
    static double getServerSystemTime();
    // The same moment; the system's dates are seconds since 1970.
    static double getServerSystemDate() { return getServerSystemTime(); }
    // Whether the boot time jumped by more than 60 seconds since the last check;
    // such a jump is taken as a clock change and corrected.
    static bool checkSystemTimeCorrection();
    // Called when the platform announces a clock change: checks, then logs the report.
    static bool onSystemTimeChanged();
    static void debugTime();
};

}  // namespace tovik
