#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "stage/http_request.h"

namespace stage {

class HttpTransferThread;
struct HttpTransferResult;

// The engine's HTTP client. Every transfer runs at once on one transfer thread,
// so a slow server delays no other request; every response callback runs on the
// main thread, from the main loop's task queue. All public operations are for
// the main thread.
class HttpClient {
public:
    static constexpr size_t kDefaultMaxBodySize = 64u * 1024u * 1024u;
    static constexpr int kDefaultDeadline = 60;

    static HttpClient* getInstance();
    // Stops every transfer, joins the transfer thread and drops what is still
    // pending: no callback runs after this returns. The next getInstance()
    // starts afresh.
    static void destroyInstance();

    // Started in the order sent.
    void send(HttpRequest* request);
    // Started ahead of sent requests that have not started yet.
    void sendImmediate(HttpRequest* request);

    // Blocks until every transfer sent so far has ended (its callback is then
    // queued for the main loop) or `maxSeconds` have passed; true when none is
    // left. A host that runs frames without a real clock calls it between
    // frames, so that a response arrives at the same frame in every run.
    // Makes no client (and loads no libcurl) when none was made.
    [[nodiscard]] static bool awaitTransfers(double maxSeconds);

    // Seconds; apply to requests sent afterwards that have none of their own.
    // The read time-out ends a transfer after that long without receiving
    // anything; the deadline ends it that long after it started, however
    // steadily bytes arrive (0: none).
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const;
    void setDeadline(int seconds);
    int getDeadline() const;
    // A PEM file of extra certificate authorities trusted besides the system's
    // (verification itself is never turned off). Empty: the system's only.
    void setExtraCAFile(const std::string& path);
    std::string getExtraCAFile() const;
    // A body larger than this fails the request instead of filling memory.
    void setMaxBodySize(size_t bytes);
    size_t getMaxBodySize() const;

    struct State;

private:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void enqueue(HttpRequest* request, bool immediate);
    // Runs a finished transfer's callback on the main thread.
    static void deliver(const std::shared_ptr<State>& state, HttpRequest* request,
                        HttpTransferResult& result);

    std::shared_ptr<State> state_;
    // Transfers handed to the thread whose end has not been queued yet: the
    // one value both threads touch.
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<HttpTransferThread> transfers_;
};

}  // namespace stage
