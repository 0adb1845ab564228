#pragma once

#include <memory>
#include <string>
#include <vector>

#include "stage/curl_library.h"

namespace stage {

class HttpRequest;

// The settings one transfer runs with, fixed when it is sent.
struct HttpTransferSettings {
    int connectTimeout = 30;
    int readTimeout = 60;
    // Seconds from the start to the last byte; 0 for none.
    int deadline = 0;
    size_t maxBodySize = 0;
    // The system's certificate authorities plus the extra ones, as PEM text;
    // null when no extra file is set (libcurl then uses the system's alone).
    std::shared_ptr<const std::string> caBundle;
};

struct HttpTransferResult {
    bool succeed = false;
    long responseCode = 0;
    std::vector<char> body;
    std::string error;
};

// One request as a libcurl transfer: the easy handle set up from the request
// and the settings, and the body it gathers. Made, run and ended on the
// transfer thread; the request and `curl` must outlive it.
class HttpTransfer {
public:
    HttpTransfer(const CurlLibrary& curl, const HttpRequest& request,
                 const HttpTransferSettings& settings);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Null when libcurl could not make one or is not there; finish() then says so.
    CURL* handle() const { return handle_; }
    // The outcome once libcurl has ended the transfer with `code`.
    [[nodiscard]] HttpTransferResult finish(CURLcode code);

private:
    struct BodySink {
        std::vector<char>* body;
        size_t limit;
        bool overLimit = false;
    };
    static size_t appendBody(char* data, size_t size, size_t count, void* user);

    const CurlLibrary& curl_;
    CURL* handle_ = nullptr;
    curl_slist* headers_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    HttpTransferResult result_;
    BodySink sink_{&result_.body, 0};
};

// The system's CA bundle followed by the PEM file at `extraPath` (that file
// alone when libcurl names no system bundle); null when it cannot be read.
std::shared_ptr<const std::string> buildCaBundle(const std::string& extraPath);

// Loads and starts libcurl once per process, before any transfer thread exists;
// the library every transfer then runs on, which may be unusable.
const CurlLibrary& initHttpTransfers();

}  // namespace stage
