#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/net/pf_http_request.h"

namespace pipa::test {

// Keeps what a JSON request reported: "finished URL JSON" or "failed URL".
class RecordingRequestDelegate : public PFHTTPRequestDelegate {
public:
    void pfRequestDidFinished(PFHTTPRequestImpl* request, rapidjson::Document& document,
                              const char* url) override;
    void pfRequestDidFailed(PFHTTPRequestImpl* request, const char* url) override;

    std::vector<std::string> events;
    PFHTTPRequestImpl* lastRequest = nullptr;
};

// The host's answers, sent through Java's NativeHelper into the core's entry points.
void hostReplies(JNIEnv* env, int64_t address, int64_t handle, const std::string& url,
                 const std::string& body, bool flag = true);
void hostFails(JNIEnv* env, int64_t address, int64_t handle, const std::string& url,
               bool flag = true);
// The same with the body given as UTF-16 code units (lone surrogates included).
void hostRepliesUtf16(JNIEnv* env, int64_t address, int64_t handle, const std::string& url,
                      const std::u16string& body);

int64_t addressOf(const PFHTTPRequest& request);

}  // namespace pipa::test
