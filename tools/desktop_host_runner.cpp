/*
 * Starts a Java VM in this process and calls the desktop host's static run method with one string
 * array. The array holds the defaults, then the tool's arguments, then a marker and the user's
 * options, and this order decides which value wins. A VM or host class that cannot be had gives
 * status 1, as does an exception thrown by the host.
 */
#include "tools/desktop_host_runner.h"

#include <jni.h>

#include <cstdio>

#include "hostsim/launcher/jvm_launcher.h"
#include "stage/jni_helper.h"
#include "tools/tool_jvm.h"

namespace pipa::tools {

int runDesktopHost(const std::vector<std::string>& toolArgs, const char* tool,
                   const std::vector<std::string>& userArgs) {
    const std::string binary = PIPA_BINARY_DIR;
    std::vector<std::string> args = {"--writable", binary + "/demo-out/", "--assets",
                                     binary + "/assets/", "--accelerated"};
    args.insert(args.end(), toolArgs.begin(), toolArgs.end());
    args.push_back("--user-options");
    args.insert(args.end(), userArgs.begin(), userArgs.end());

    pipa::hostsim::JvmOptions options = toolJvmOptions();
    options.loadCore = false;  // the desktop host loads it itself
    if (pipa::hostsim::startJvm(options) == nullptr) {
        std::fprintf(stderr, "%s: the Java VM could not be started\n", tool);
        return 1;
    }
    JNIEnv* env = stage::JniHelper::getEnv();
    jclass host = env->FindClass("com/vantorel/host/DesktopHost");
    jmethodID run = host ? env->GetStaticMethodID(host, "run", "([Ljava/lang/String;)I") : nullptr;
    if (run == nullptr) {
        // A failed lookup leaves a Java exception pending, and it has to be cleared before other
        // JNI calls are made.
        stage::JniHelper::checkAndClearException(env);
        std::fprintf(stderr, "%s: %s has no desktop host\n", tool,
                     pipa::hostsim::hostJarPath().c_str());
        return 1;
    }
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(args.size()), stringClass, nullptr);
    for (size_t i = 0; i < args.size(); ++i) {
        jstring text = stage::JniHelper::newStringUTF8(env, args[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), text);
        // Local references pile up until native code returns to Java, which this caller does not
        // do, so each string is released once the array holds it.
        env->DeleteLocalRef(text);
    }
    jint status = env->CallStaticIntMethod(host, run, array);
    // After an exception the returned value means nothing, so it is replaced.
    if (stage::JniHelper::checkAndClearException(env))
        status = 1;
    env->DeleteLocalRef(array);
    env->DeleteLocalRef(stringClass);
    env->DeleteLocalRef(host);
    std::fflush(stdout);
    return static_cast<int>(status);
}

}  // namespace pipa::tools
