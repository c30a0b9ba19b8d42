#pragma once

namespace tovik::kit::log {

// The process-wide level every log call tests (kLogLevel until changed): a mask of
// LogFlag bits. Only the debug log viewer changes it. Any thread.
int logLevelMask();
void setLogLevelMask(int mask);

}  // namespace tovik::kit::log
