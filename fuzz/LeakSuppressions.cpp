// The fuzz targets' leak check passes over the linked libraries' lasting allocations,
// as the programs' and the test processes' does: a target whose input draws text
// loads fontconfig, whose internal pointers the checker cannot follow.
#include "kit/LeakSuppressions.h"

extern "C" const char* __lsan_default_suppressions() { return tovik::kit::kThirdPartyLeakSuppressions; }
