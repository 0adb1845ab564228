// Fuzzes the host's answers to JSON requests: arbitrary bodies, handles,
// addresses and flags go into the native entry points with a real JVM's
// strings, and the delegate reads the document the way the play scene does.
//
// Run (the JVM needs its own signals):
//   ASAN_OPTIONS=handle_segv=0:detect_leaks=0 fuzz_net_reply -handle_segv=0 -handle_bus=0
//       -rss_limit_mb=4096 CORPUS_DIR
#include <jni.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/net/pf_http_request.h"
#include "hostsim/launcher/jvm_launcher.h"
#include "stage/jni_helper.h"
#include "stage/utf8.h"

// Called directly as C functions, without a Java caller. An extern "C" name carries no parameter
// types, so these lists must be kept in step with the definitions by hand; a mismatch would still
// link.
extern "C" void Java_com_vantorel_jni_NativeHelper_onRequestSuccess(JNIEnv*, jclass, jlong, jlong,
                                                                    jstring, jstring, jstring,
                                                                    jboolean);
extern "C" void Java_com_vantorel_jni_NativeHelper_onRequestFailed(JNIEnv*, jclass, jlong, jlong,
                                                                   jstring, jstring, jboolean);

namespace {

// Must equal the number that LLVMFuzzerInitialize scripts as the answer to startGetRequest, or no
// reply would carry the handle of the live request.
constexpr jlong kHandle = 7;
const char* const kControl = "com/vantorel/hostsim/TestControl";

// Surrogates and overlong forms included: the decoder turns those into U+FFFD.
bool isValidUtf8(const std::string& text) {
    // Decoding and encoding again returns valid text unchanged, while a replaced sequence comes
    // back different: the overlong pair C0 80 turns into EF BF BD. A genuine U+FFFD in the text
    // still passes.
    std::string again;
    for (char32_t c : stage::decodeUtf8(text)) stage::appendUtf8(again, c);
    return again == text;
}

// Reads replies as the consumers do: every typed access after its type check.
class ReadingDelegate : public PFHTTPRequestDelegate {
public:
    void pfRequestDidFinished(PFHTTPRequestImpl*, rapidjson::Document& document,
                              const char*) override {
        // FindMember may only be called on an object, and a reply can be an array or a bare value
        // just as well.
        if (document.IsObject()) {
            auto code = document.FindMember("errorCode");
            if (code != document.MemberEnd()) {
                // An integer outside the int range matches none of the three branches and is
                // passed over. For a double only its sign is used, since converting something like
                // 1e300 to int is undefined.
                if (code->value.IsInt())
                    sink += code->value.GetInt();
                else if (code->value.IsString())
                    sink += std::atoi(code->value.GetString());
                else if (code->value.IsDouble())
                    sink += static_cast<int>(code->value.GetDouble() > 0);
            }
            auto pu = document.FindMember("pu");
            if (pu != document.MemberEnd() && pu->value.IsObject()) {
                auto imgs = pu->value.FindMember("imgs");
                if (imgs != pu->value.MemberEnd() && imgs->value.IsArray()) {
                    for (const auto& img : imgs->value.GetArray())
                        if (img.IsString())
                            sink += static_cast<int>(img.GetStringLength());
                }
            }
        }
        // Writing out the whole document covers keys and strings at any depth, not just the
        // members read above. The writer's default settings copy bytes above 0x7F without
        // validating them, so bad ones reach the check.
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        document.Accept(writer);
        // What reaches the consumers (and from them Java) must be UTF-8.
        if (!isValidUtf8(std::string(text.GetString(), text.GetSize())))
            std::abort();
    }
    void pfRequestDidFailed(PFHTTPRequestImpl*, const char*) override { ++sink; }
    int sink = 0;
};

// A JNIEnv belongs to one thread, so inputs must run on the thread that ran LLVMFuzzerInitialize.
JNIEnv* env = nullptr;
ReadingDelegate delegate;
std::unique_ptr<PFHTTPRequest> request;

jstring bodyString(const uint8_t* data, size_t size, bool utf16) {
    if (!utf16) {
        return stage::JniHelper::newStringUTF8(
            env, std::string(reinterpret_cast<const char*>(data), size));
    }
    // Raw code units can hold what decoded UTF-8 cannot: the bytes 3D D8 become 0xD83D, a
    // surrogate that may stand alone. Units are little-endian, and an odd last byte is dropped.
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return env->NewString(reinterpret_cast<const jchar*>(units.data()),
                          static_cast<jsize>(units.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pipa::hostsim::JvmOptions options;
    options.checkJni = false;  // speed; the unit tests run with -Xcheck:jni
    if (pipa::hostsim::startJvm(options) == nullptr)
        std::abort();
    env = stage::JniHelper::getEnv();
    stage::JniHelper::callStaticVoidMethod(kControl, "installRecording", "()V");
    // The answer has to be scripted before startGetRequest below asks for it.
    stage::JniHelper::callStaticVoidMethod(kControl, "script",
                                           "(Ljava/lang/String;Ljava/lang/String;)V",
                                           std::string("startGetRequest"), std::string("7"));
    // Kept for the whole process, so its implementation's address can be passed in with every
    // input.
    request = std::make_unique<PFHTTPRequest>(&delegate, "TAG_STAFF");
    request->startGetRequest("http://127.0.0.1/song/pu?puId=1001", true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // Bit 0 picks success or failure, bit 1 the flag, bits 2-3 the address, bits 4-5 the handle
    // and bit 6 a UTF-16 body. So 0x41 is a success with a UTF-16 body, live address, matching
    // handle and a false flag, while 0x25 passes handle 6 with a UTF-8 body.
    const uint8_t control = data[0];
    const jlong live = static_cast<jlong>(reinterpret_cast<intptr_t>(request->getImpl()));
    // Half of the choices are live here and half match below, so a quarter of the combinations
    // match in both and the rest try the refusals.
    const jlong addresses[4] = {live, live, 0, live + 8};
    const jlong handles[4] = {kHandle, kHandle, kHandle - 1, 0};
    jlong address = addresses[(control >> 2) & 3];
    jlong handle = handles[(control >> 4) & 3];
    jboolean flag = (control & 2) ? JNI_TRUE : JNI_FALSE;

    // No native method returns to Java here, so nothing would release the local references between
    // inputs. The frame drops the strings made below at PopLocalFrame.
    env->PushLocalFrame(8);
    jstring url = stage::JniHelper::newStringUTF8(env, "http://127.0.0.1/song/pu?puId=1001");
    jstring unused = stage::JniHelper::newStringUTF8(env, "");
    if (control & 1) {
        jstring body = bodyString(data + 1, size - 1, (control & 0x40) != 0);
        Java_com_vantorel_jni_NativeHelper_onRequestSuccess(env, nullptr, address, handle, url,
                                                            unused, body, flag);
    } else {
        // A failure carries no body, so bytes after the first make no difference on this path.
        Java_com_vantorel_jni_NativeHelper_onRequestFailed(env, nullptr, address, handle, url,
                                                           unused, flag);
    }
    env->PopLocalFrame(nullptr);
    return 0;
}
