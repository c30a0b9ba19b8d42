#pragma once

namespace tovik::test {

// Whether every thread of this process but the caller's is asleep and none of them
// ran between two looks a millisecond apart. The test network's servers run in the
// test's own process, so then nothing is under way: no answer on its way, no block
// half run. What is left waits on the manual clock (or on the caller), and a test may
// move the clock without overtaking anything, however slowly the machine runs.
bool otherThreadsIdle();

// Waits (bounded against hanging only) until otherThreadsIdle() holds.
bool untilOtherThreadsIdle();

}  // namespace tovik::test
