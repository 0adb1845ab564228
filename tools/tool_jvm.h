#pragma once

#include "hostsim/launcher/jvm_launcher.h"

namespace pipa::tools {

// The tools run their VM without -Xcheck:jni for speed; PIPA_CHECK_JNI=1 turns
// it on, as the tests of the tools do.
hostsim::JvmOptions toolJvmOptions();

// With the check on, JNI misuse that the VM reported fails the run: the
// reports go to stderr and a zero status becomes 3.
int withJniCheckVerdict(int status);

}  // namespace pipa::tools
