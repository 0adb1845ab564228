/*
 * Starts the JVM for tests and steers its Java host through static methods of one control class.
 * `RecordingHost` and the free functions pass method names and texts to that class and split its
 * replies into lines, while the state stays on the Java side. `JvmTest` wraps each test with a
 * check for pending exceptions and JNI warnings.
 */
#include "tests/support/jvm_env.h"

#include <sstream>

#include "hostsim/launcher/jvm_launcher.h"
#include "stage/jni_helper.h"

namespace pipa::test {

namespace {

constexpr const char* kControl = "com/vantorel/hostsim/TestControl";

JNIEnv* startWith(const std::string& classPath) {
    hostsim::JvmOptions options;
    options.classPath = classPath;
    if (hostsim::startJvm(options) == nullptr)
        return nullptr;
    return stage::JniHelper::getEnv();
}

// A final line break adds no empty entry: "a\nb\n" gives two lines, and an empty text gives none,
// so no recorded calls means an empty vector.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void control(const char* method) {
    jvmEnv();
    EXPECT_TRUE(stage::JniHelper::callStaticVoidMethod(kControl, method, "()V")) << method;
}

std::string controlText(const char* method) {
    jvmEnv();
    std::string text;
    EXPECT_TRUE(
        stage::JniHelper::tryCallStaticStringMethod(text, kControl, method, "()Ljava/lang/String;"))
        << method;
    return text;
}

// `token` is the address of the caller's std::function, good only while `runInNativeEntry` is
// waiting for Java to return.
extern "C" jlong JNICALL runNativeEntryBody(JNIEnv* env, jclass, jlong token) {
    (*reinterpret_cast<const std::function<void(JNIEnv*)>*>(token))(env);
    return token;
}

}  // namespace

JNIEnv* jvmEnv() {
    return startWith(hostsim::hostJarPath());
}

JNIEnv* bareJvmEnv() {
    return startWith(hostsim::bareHostJarPath());
}

RecordingHost::RecordingHost() {
    control("installRecording");
}

// The object holds no state of its own, so when two overlap, the end of either puts the default
// host back for both.
RecordingHost::~RecordingHost() {
    control("installDefault");
}

// Clears first and then adds the answers one by one in order, so an empty list just returns the
// method to its unscripted behaviour. The constructor has already brought the JVM up.
void RecordingHost::script(const std::string& method, const std::vector<std::string>& answers) {
    EXPECT_TRUE(stage::JniHelper::callStaticVoidMethod(kControl, "clearScript",
                                                       "(Ljava/lang/String;)V", method));
    for (const auto& answer : answers) {
        EXPECT_TRUE(stage::JniHelper::callStaticVoidMethod(
            kControl, "script", "(Ljava/lang/String;Ljava/lang/String;)V", method, answer));
    }
}

void RecordingHost::scriptEscaped(const std::string& method, const std::string& escaped) {
    EXPECT_TRUE(stage::JniHelper::callStaticVoidMethod(kControl, "clearScript",
                                                       "(Ljava/lang/String;)V", method));
    EXPECT_TRUE(stage::JniHelper::callStaticVoidMethod(
        kControl, "scriptEscaped", "(Ljava/lang/String;Ljava/lang/String;)V", method, escaped));
}

std::vector<std::string> RecordingHost::calls() const {
    return splitLines(controlText("calls"));
}

std::vector<std::string> RecordingHost::escapedCalls() const {
    return splitLines(controlText("escapedCalls"));
}

void RecordingHost::clearCalls() {
    control("clearCalls");
}

void installThrowingHost() {
    control("installThrowing");
}

void installDefaultHost() {
    control("installDefault");
}

std::vector<std::string> bridgeSignatures() {
    return splitLines(controlText("bridgeSignatures"));
}

void runInNativeEntry(const std::function<void(JNIEnv*)>& body) {
    JNIEnv* env = jvmEnv();
    ASSERT_NE(env, nullptr);
    jclass entry = env->FindClass("com/vantorel/hostsim/NativeEntry");
    ASSERT_NE(entry, nullptr);
    // The function has internal linkage and a name Java would not look up, so it must be
    // registered by pointer. The signature takes and returns a long, which is how the address of
    // `body` travels.
    JNINativeMethod native = {const_cast<char*>("run"), const_cast<char*>("(J)J"),
                              reinterpret_cast<void*>(&runNativeEntryBody)};
    ASSERT_EQ(env->RegisterNatives(entry, &native, 1), JNI_OK);
    jmethodID enter = env->GetStaticMethodID(entry, "enter", "(J)J");
    ASSERT_NE(enter, nullptr);
    env->CallStaticLongMethod(entry, enter, reinterpret_cast<jlong>(&body));
    // Fails the test for an exception that escaped `body` and also clears it, so that the JNI
    // calls after it can go on.
    EXPECT_FALSE(stage::JniHelper::checkAndClearException(env));
    env->DeleteLocalRef(entry);
}

size_t jvmOutputMark() {
    return hostsim::jvmOutputMark();
}

std::string jvmOutputSince(size_t mark) {
    return hostsim::jvmOutputSince(mark);
}

std::vector<std::string> jniWarnings(const std::string& vmOutput) {
    return hostsim::jniCheckReports(vmOutput);
}

void JvmTest::SetUp() {
    env = jvmEnv();
    ASSERT_NE(env, nullptr) << "the Java VM could not be started";
    // Taken once the VM is running, so what it printed while starting is not blamed on the test.
    outputMark_ = jvmOutputMark();
}

void JvmTest::TearDown() {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, and then there is no VM to
    // ask.
    if (env == nullptr)
        return;
    EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
    auto warnings = jniWarnings(jvmOutputSince(outputMark_));
    // The message is built only when the check fails, so `front` is not called on an empty vector.
    EXPECT_TRUE(warnings.empty()) << "-Xcheck:jni reported: " << warnings.front();
}

}  // namespace pipa::test
