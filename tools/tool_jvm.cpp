/*
 * Reads PIPA_CHECK_JNI to decide both how the tools' VM is started and whether its output is
 * searched for JNI reports at the end.
 */
#include "tools/tool_jvm.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pipa::tools {

namespace {
bool checkRequested() {
    // Only the exact text "1" counts; unset, empty or "true" leaves the check off.
    const char* value = std::getenv("PIPA_CHECK_JNI");
    return value != nullptr && std::string(value) == "1";
}
}  // namespace

hostsim::JvmOptions toolJvmOptions() {
    hostsim::JvmOptions options;
    options.checkJni = checkRequested();
    return options;
}

int withJniCheckVerdict(int status) {
    if (!checkRequested())
        return status;
    const auto reports = hostsim::jniCheckReports(hostsim::jvmOutputSince(0));
    for (const std::string& line : reports)
        std::fprintf(stderr, "pipa: -Xcheck:jni: %s\n", line.c_str());
    return !reports.empty() && status == 0 ? 3 : status;
}

}  // namespace pipa::tools
