#include "hostsim/launcher/jvm_launcher.h"

#include <dlfcn.h>

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "stage/jni_helper.h"
#include "stage/log.h"

#if defined(__SANITIZE_ADDRESS__)
#define PIPA_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIPA_WITH_ASAN 1
#endif
#endif

#if defined(PIPA_WITH_ASAN)
#include <sanitizer/lsan_interface.h>

// A process that hosts a JVM under AddressSanitizer: the JVM takes SIGSEGV for
// its own purposes (null checks, safepoints) and keeps start-up allocations
// until the process ends. These defaults hold however the program is started;
// ASAN_OPTIONS and LSAN_OPTIONS still override them.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=1";
}
// The JVM's own start-up blocks are expected: the table of suppressions used
// would otherwise end every run's stderr, where a tool's messages go.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n"
           "leak:libjli.so\n"
           "leak:libjava.so\n"
           "leak:libzip.so\n"
           "leak:libnio.so\n"
           "leak:libnet.so\n"
           // OpenSSL's per-thread state of the HTTP transfer thread, kept by
           // libcrypto until the process ends.
           "leak:libcrypto.so\n"
           // fontconfig's configuration and caches: a process with a VM ends
           // before the exit handler that would free them (see endProcess).
           "leak:libfontconfig.so\n";
}
#endif

namespace pipa::hostsim {

namespace {

JavaVM* g_vm = nullptr;
std::string g_classPath;

// The VM prints from its own threads too, so its output buffer needs a lock.
std::mutex g_outputMutex;
std::string g_output;

jint JNICALL recordVmOutput(FILE* stream, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char buffer[2048];
    int length = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (length < 0)
        return length;
    std::string text(buffer,
                     static_cast<size_t>(length) < sizeof(buffer) ? length : sizeof(buffer) - 1);
    {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        g_output += text;
    }
    // Whatever stream the VM names, its own messages (warnings under JNI
    // checking among them) go to stderr: a tool's stdout carries only records.
    (void)stream;
    std::fputs(text.c_str(), stderr);
    return length;
}

using CreateJavaVM = jint (*)(JavaVM**, void**, void*);

// The JVM is loaded on first use rather than linked, so that a tool that
// never starts one does not pay for loading and relocating it.
CreateJavaVM loadCreateJavaVM() {
    static CreateJavaVM create = [] {
        void* jvm = ::dlopen(PIPA_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
        if (jvm == nullptr) {
            stage::log("startJvm: cannot load %s: %s", PIPA_JVM_LIBRARY, ::dlerror());
            return static_cast<CreateJavaVM>(nullptr);
        }
        auto found = reinterpret_cast<CreateJavaVM>(::dlsym(jvm, "JNI_CreateJavaVM"));
        if (found == nullptr)
            stage::log("startJvm: %s has no JNI_CreateJavaVM", PIPA_JVM_LIBRARY);
        return found;
    }();
    return create;
}

void loadCoreIntoJava(JNIEnv* env) {
    jclass control = env->FindClass("com/vantorel/hostsim/TestControl");
    if (control == nullptr) {
        env->ExceptionClear();  // the bare host has no helpers
        return;
    }
    jmethodID load = env->GetStaticMethodID(control, "loadCore", "()Z");
    if (load != nullptr) {
        env->CallStaticBooleanMethod(control, load);
        stage::JniHelper::checkAndClearException(env);
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(control);
}

}  // namespace

std::string hostJarPath() {
    return PIPA_HOSTSIM_JAR;
}
std::string bareHostJarPath() {
    return PIPA_HOSTSIM_BARE_JAR;
}
std::string coreLibraryPath() {
    return PIPA_CORE_LIBRARY;
}

JavaVM* startJvm(const JvmOptions& options) {
    std::string classPath = options.classPath.empty() ? hostJarPath() : options.classPath;
    if (g_vm != nullptr) {
        if (classPath != g_classPath) {
            stage::log("startJvm: the VM already runs with %s; %s is not used", g_classPath.c_str(),
                       classPath.c_str());
        }
        stage::JniHelper::getEnv();  // attaches the calling thread if needed
        return g_vm;
    }

    std::string coreLibrary = coreLibraryPath();
    std::string libraryDir = coreLibrary.substr(0, coreLibrary.find_last_of('/'));
    std::vector<std::string> texts = {
        "-Djava.class.path=" + classPath,
        "-Djava.library.path=" + libraryDir,
        "-Dpipa.core.library=" + coreLibrary,
        "-Xss2m",
        // Ctrl-C and termination signals stay the native process's.
        "-Xrs",
    };
    if (options.checkJni)
        texts.push_back("-Xcheck:jni");
    texts.insert(texts.end(), options.extraOptions.begin(), options.extraOptions.end());

    std::vector<JavaVMOption> vmOptions;
    for (auto& text : texts) vmOptions.push_back({const_cast<char*>(text.c_str()), nullptr});
    vmOptions.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&recordVmOutput)});

    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    args.ignoreUnrecognized = JNI_FALSE;

    JNIEnv* env = nullptr;
    const CreateJavaVM create = loadCreateJavaVM();
    if (create == nullptr)
        return nullptr;
    jint result = create(&g_vm, reinterpret_cast<void**>(&env), &args);
    if (result != JNI_OK) {
        stage::log("startJvm: JNI_CreateJavaVM failed (%d)", static_cast<int>(result));
        g_vm = nullptr;
        return nullptr;
    }
    g_classPath = classPath;
    stage::JniHelper::setJavaVM(g_vm);
    if (options.loadCore)
        loadCoreIntoJava(env);
    return g_vm;
}

void endProcess(int status) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    if (g_vm == nullptr)
        std::exit(status);
#if defined(PIPA_WITH_ASAN)
    // The leak checker runs from an exit handler, which _exit skips.
    __lsan_do_leak_check();
#endif
    ::_exit(status);
}

size_t jvmOutputMark() {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    return g_output.size();
}

std::string jvmOutputSince(size_t mark) {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    return mark < g_output.size() ? g_output.substr(mark) : std::string();
}

std::vector<std::string> jniCheckReports(const std::string& vmOutput) {
    std::vector<std::string> reports;
    size_t start = 0;
    while (start < vmOutput.size()) {
        size_t end = vmOutput.find('\n', start);
        if (end == std::string::npos)
            end = vmOutput.size();
        const std::string line = vmOutput.substr(start, end - start);
        if (line.find("WARNING in native method") != std::string::npos ||
            line.find("JNI local refs") != std::string::npos ||
            line.find("FATAL ERROR in native method") != std::string::npos) {
            reports.push_back(line);
        }
        start = end + 1;
    }
    return reports;
}

}  // namespace pipa::hostsim
