#pragma once

namespace tovik {

// The connection levels, from the mean of the last round trips; -2 and -1 are what
// QualityOfService::getQosState() answers before a measurement and while reconnecting.
enum QosState : int {
    QosStateNotRelevant = -2,
    QosStateReconnecting = -1,
    QosStateError = 0,      // more than 4000 ms
    QosStateBad = 1,        // 2001 to 4000 ms
    QosStatePoor = 2,       // 1001 to 2000 ms
    QosStateMedium = 3,     // 501 to 1000 ms
    QosStateGood = 4,       // 251 to 500 ms
    QosStateExcellent = 5,  // 1 to 250 ms
};

}  // namespace tovik
