#pragma once

namespace tovik::test {

// The leak checker walks every thread's storage at the end of the process. SDL's
// video loads libraries with thread-local storage while other threads run, and the
// walk can crash on those threads' stale tables, so a process that opened a
// window ends without the check.
void skipLeakCheckAtExit();

}  // namespace tovik::test
