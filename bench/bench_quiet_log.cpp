// The benchmarks measure the work, not the log's writes to stderr (a host call
// without a VM logs every time).
#include "stage/log.h"

namespace {
const bool kMuted = (stage::setPlatformLogMuted(true), true);
}  // namespace
