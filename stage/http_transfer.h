#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace stage {

class HttpRequest;

// The settings one transfer runs with, copied when it starts.
struct HttpTransferSettings {
    int connectTimeout = 30;
    int readTimeout = 60;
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

// Runs one request to its end on the calling (worker) thread. `stop` set by
// another thread aborts the transfer at its next progress report.
HttpTransferResult performHttpTransfer(const HttpRequest& request,
                                       const HttpTransferSettings& settings,
                                       const std::atomic<bool>& stop);

// The system's CA bundle followed by the PEM file at `extraPath`; null when the
// extra file cannot be read.
std::shared_ptr<const std::string> buildCaBundle(const std::string& extraPath);

// Once per process, before any worker exists.
void initHttpTransfers();

}  // namespace stage
