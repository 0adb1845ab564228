#pragma once

#include <jni.h>

#include <cstddef>
#include <string>
#include <vector>

namespace pipa::hostsim {

struct JvmOptions {
    std::string classPath;  // empty: the full host jar of this build
    bool checkJni = true;   // -Xcheck:jni, so JNI misuse shows at once
    bool loadCore = true;   // load libpipacore into Java so NativeHelper's natives resolve
    std::vector<std::string> extraOptions;  // more -D/-X options
};

// The host jars and the core library of this build.
std::string hostJarPath();
std::string bareHostJarPath();
std::string coreLibraryPath();

// Creates the process's one JVM on the first call and hands it to
// stage::JniHelper; later calls return the same VM (a JVM cannot be created
// twice in a process), logging when their class path differs. The calling
// thread is attached. nullptr when the VM cannot be created.
JavaVM* startJvm(const JvmOptions& options = JvmOptions());

// Ends the process with `status`. While a VM started here lives, its threads
// (collectors, compilers, the checks of -Xcheck:jni) keep running through
// exit(), which would destroy every static object and run every exit handler
// under them: the VM's own tables, OpenSSL's and fontconfig's state, ours. So
// with a VM the process flushes its output and ends at once, after the leak
// check under the sanitizers; without one it exits as usual.
[[noreturn]] void endProcess(int status);

// Everything the VM printed through its output hook (including -Xcheck:jni
// warnings), and a mark to read only what came after it.
size_t jvmOutputMark();
std::string jvmOutputSince(size_t mark);
// The lines of VM output in which -Xcheck:jni reports misuse.
std::vector<std::string> jniCheckReports(const std::string& vmOutput);

}  // namespace pipa::hostsim
