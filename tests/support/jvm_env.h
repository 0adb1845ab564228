#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <functional>
#include <string>
#include <vector>

namespace pipa::test {

// The process's JVM (with -Xcheck:jni) running the full Java host, with the
// core loaded so NativeHelper's natives resolve. Starts it on first use.
JNIEnv* jvmEnv();
// The same with the bare host bridge (no methods) on the class path instead.
// A process gets one JVM: use it in a test program of its own.
JNIEnv* bareJvmEnv();

// A fresh recording host installed in HostBridge for the object's lifetime:
// every call is recorded as a line "name(args)" (texts quoted as JSON, floats
// as Java prints them, e.g. playSimple(5, 1.0, 0.8, true)).
class RecordingHost {
public:
    RecordingHost();
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // Answers for a method, used in order; the last one repeats. "!throw"
    // makes the method throw, "!null" returns a null text. Replaces earlier
    // answers; unscripted methods answer like a host with default settings.
    void script(const std::string& method, const std::vector<std::string>& answers);
    void script(const std::string& method, const std::string& answer) {
        script(method, std::vector<std::string>{answer});
    }
    // The same, with the answer written in ASCII with \uXXXX escapes (UTF-16
    // units), so a test can hand Java exact characters without converting them itself.
    void scriptEscaped(const std::string& method, const std::string& escaped);

    std::vector<std::string> calls() const;
    // Calls with every character beyond ASCII written as \uXXXX (UTF-16 units).
    std::vector<std::string> escapedCalls() const;
    void clearCalls();
};

// Installs a host whose every method throws / the default host.
void installThrowingHost();
void installDefaultHost();

// Every public static method of the Java HostBridge as "name signature", by reflection.
std::vector<std::string> bridgeSignatures();

// Runs `body` inside a native method that Java called (as the host's callbacks run).
void runInNativeEntry(const std::function<void(JNIEnv*)>& body);

// What the VM printed since `mark` (see hostsim/launcher); -Xcheck:jni
// reports misuse there.
size_t jvmOutputMark();
std::string jvmOutputSince(size_t mark);
// The JNI misuse warnings in a piece of VM output, one per line.
std::vector<std::string> jniWarnings(const std::string& vmOutput);

// A test on the full host: fails when the test leaves an exception pending or
// when -Xcheck:jni reported misuse during it.
class JvmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    JNIEnv* env = nullptr;

private:
    size_t outputMark_ = 0;
};

}  // namespace pipa::test
