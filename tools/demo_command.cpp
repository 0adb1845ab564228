// `pipa demo`: runs the app headless on the desktop host, inside this process.
#include <jni.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/launcher/jvm_launcher.h"
#include "stage/jni_helper.h"
#include "tools/subcommand.h"

namespace {

int runDemo(const std::vector<std::string>& userArgs) {
    const std::string binary = PIPA_BINARY_DIR;
    // The user's flags come last, so they override these defaults.
    std::vector<std::string> args = {
        "--writable",    binary + "/demo-out/", "--assets", binary + "/assets/",
        "--accelerated", "--seconds",           "6"};
    args.insert(args.end(), userArgs.begin(), userArgs.end());

    pipa::hostsim::JvmOptions options;
    options.checkJni = false;
    options.loadCore = false;  // the desktop host loads it itself
    if (pipa::hostsim::startJvm(options) == nullptr) {
        std::fprintf(stderr, "pipa demo: the Java VM could not be started\n");
        return 1;
    }
    JNIEnv* env = stage::JniHelper::getEnv();
    jclass host = env->FindClass("com/vantorel/host/DesktopHost");
    jmethodID run = host ? env->GetStaticMethodID(host, "run", "([Ljava/lang/String;)I") : nullptr;
    if (run == nullptr) {
        stage::JniHelper::checkAndClearException(env);
        std::fprintf(stderr, "pipa demo: %s has no desktop host\n",
                     pipa::hostsim::hostJarPath().c_str());
        return 1;
    }
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(args.size()), stringClass, nullptr);
    for (size_t i = 0; i < args.size(); ++i) {
        jstring text = stage::JniHelper::newStringUTF8(env, args[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), text);
        env->DeleteLocalRef(text);
    }
    jint status = env->CallStaticIntMethod(host, run, array);
    if (stage::JniHelper::checkAndClearException(env))
        status = 1;
    env->DeleteLocalRef(array);
    env->DeleteLocalRef(stringClass);
    env->DeleteLocalRef(host);
    std::fflush(stdout);
    return static_cast<int>(status);
}

pipa::tools::Registration registration({
    "demo",
    "run the app headless on the desktop host (pipa demo --help lists its options)",
    runDemo,
});

}  // namespace
