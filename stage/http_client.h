#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "stage/http_request.h"

namespace stage {

// The engine's HTTP client. Transfers run on worker threads; every response
// callback runs on the main thread, from the main loop's task queue. All public
// operations are for the main thread.
class HttpClient {
public:
    static constexpr size_t kDefaultMaxBodySize = 64u * 1024u * 1024u;
    static constexpr int kQueueWorkers = 2;
    static constexpr int kMaxImmediateWorkers = 8;

    static HttpClient* getInstance();
    // Stops every transfer, joins the workers and drops what is still pending:
    // no callback runs after this returns. The next getInstance() starts afresh.
    static void destroyInstance();

    // Through the queue: a small fixed pool of workers takes requests in order.
    void send(HttpRequest* request);
    // Not waiting behind the queue.
    void sendImmediate(HttpRequest* request);

    // Seconds; apply to transfers that start afterwards. The read time-out ends a
    // transfer after that long without receiving anything.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const;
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

    std::shared_ptr<State> state_;
};

}  // namespace stage
