// The host contract's table against the real Java classes, read by reflection
// in the JVM: a method on one side only, a typo or another signature fails here.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "stage/jni_helper.h"
#include "tests/host/host_contract_rows.h"
#include "tests/support/jvm_env.h"

namespace {

using pipa::test::ContractRow;
using pipa::test::JvmTest;

// JNI takes class names with slashes; the class names passed to TestControl as arguments are in
// the dotted form that the rows use.
constexpr const char* kControl = "com/vantorel/hostsim/TestControl";

// Asks TestControl for one text that holds a method per line and splits it. EXPECT is used because
// ASSERT cannot leave a function that returns a value, so a failed call is recorded and the
// comparison then runs on whatever text came back.
std::vector<std::string> javaMethods(const std::string& javaClass, const char* kind) {
    std::string text;
    EXPECT_TRUE(stage::JniHelper::tryCallStaticStringMethod(
        text, kControl, "jniMethods", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
        javaClass, kind))
        << javaClass;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Writes each row of one class the way the Java side spells a method: name, space, signature, as
// in "onSongPartSelected ()V". The class must match exactly, in dotted form.
std::vector<std::string> tableMethods(const std::vector<ContractRow>& rows,
                                      const std::string& javaClass) {
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        if (row.javaClass == javaClass)
            lines.push_back(row.name + " " + row.signature);
    }
    // Rows come in table order and the vectors are compared element by element. javaMethods does
    // not sort, so the Java helper has to deliver the same byte order. A row listed twice stays
    // twice and fails the comparison.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string slashed(std::string javaClass) {
    std::replace(javaClass.begin(), javaClass.end(), '.', '/');
    return javaClass;
}

TEST_F(JvmTest, HostBridgesStaticsAreExactlyTheTablesHostMethods) {
    EXPECT_EQ(javaMethods("com.vantorel.jni.HostBridge", "statics"),
              tableMethods(pipa::test::hostMethodRows(), "com.vantorel.jni.HostBridge"));
}

// The rows carry only HostBridge as their class, so the interface is held against those same rows;
// both Java types must declare the same names and signatures.
TEST_F(JvmTest, TheHostInterfaceHasExactlyTheTablesHostMethods) {
    EXPECT_EQ(javaMethods("com.vantorel.jni.Host", "interface"),
              tableMethods(pipa::test::hostMethodRows(), "com.vantorel.jni.HostBridge"));
}

TEST_F(JvmTest, TheNativesOfEachClassAreExactlyTheTablesNatives) {
    for (const char* javaClass : {"com.vantorel.jni.NativeHelper", "com.vantorel.stage.Engine"}) {
        EXPECT_EQ(javaMethods(javaClass, "natives"),
                  tableMethods(pipa::test::nativeRows(), javaClass))
            << javaClass;
    }
}

TEST_F(JvmTest, EveryTableEntryResolvesThroughJni) {
    std::vector<ContractRow> rows = pipa::test::hostMethodRows();
    for (const auto& row : pipa::test::nativeRows()) rows.push_back(row);
    for (const auto& row : rows) {
        jclass cls = env->FindClass(slashed(row.javaClass).c_str());
        ASSERT_NE(cls, nullptr) << row.javaClass;
        // The lookup is for static methods only, so an instance method with the right name and
        // signature fails here too.
        EXPECT_NE(env->GetStaticMethodID(cls, row.name.c_str(), row.signature.c_str()), nullptr)
            << row.javaClass << "." << row.name << " " << row.signature;
        // A failed lookup leaves a NoSuchMethodError pending, and FindClass for the next row must
        // not be called with one.
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
    }
}

// JNI finds a native by its exported name; a misspelt definition would only
// fail when the host first calls it.
TEST_F(JvmTest, TheCoreExportsEveryNativeOfTheTable) {
    // The symbol is built by nativeRows, for example
    // Java_com_vantorel_jni_NativeHelper_onSettingEnd, and is looked up among the symbols visible
    // to the whole process.
    for (const auto& row : pipa::test::nativeRows()) {
        EXPECT_NE(dlsym(RTLD_DEFAULT, row.symbol.c_str()), nullptr) << row.symbol;
    }
}

TEST_F(JvmTest, EveryGeneratedHostCallReachesItsJavaMethod) {
    pipa::test::RecordingHost host;
    std::vector<std::string> called;
// The included table expands this once per row, into a call and a note of its name, so `called`
// ends up in table order.
#define PIPA_HOST_METHOD(name, ...)                                    \
    EXPECT_TRUE(pipa::test::callWithZeros(HostBridge::name)) << #name; \
    called.push_back(#name);
#define PIPA_JNI_NATIVE(...)
#include "core/host/host_contract.def"
#undef PIPA_JNI_NATIVE
#undef PIPA_HOST_METHOD
    std::vector<std::string> recorded;
    // A recorded call carries its arguments; cutting at the bracket leaves the name. Comparing
    // whole lists also catches a call that arrives twice, out of order or at another method.
    for (const auto& call : host.calls()) recorded.push_back(call.substr(0, call.find('(')));
    EXPECT_EQ(recorded, called);
}

}  // namespace
