#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

#include "stage/http_transfer.h"
#include "stage/thread_annotations.h"

namespace stage {

class HttpRequest;

// The one thread that runs every HTTP transfer at once, on a libcurl multi
// handle: a slow transfer holds no thread and delays no other. start() is for
// one owning thread (the main thread); `onDone` runs on the transfer thread.
// With an unusable libcurl every request ends at once with the reason.
class HttpTransferThread {
public:
    using DoneCallback = std::function<void(HttpRequest* request, HttpTransferResult result)>;

    // `curl` must outlive this object.
    HttpTransferThread(const CurlLibrary& curl, DoneCallback onDone);
    // Ends every transfer still running or waiting to start, without calling
    // `onDone` for them, and joins the thread.
    ~HttpTransferThread();
    HttpTransferThread(const HttpTransferThread&) = delete;
    HttpTransferThread& operator=(const HttpTransferThread&) = delete;

    // The request must stay alive until `onDone` has run for it or this object
    // is gone. Starts at the thread's next turn, in the order given, those
    // `ahead` before the others.
    void start(HttpRequest* request, const HttpTransferSettings& settings, bool ahead);

private:
    struct Waiting {
        HttpRequest* request;
        HttpTransferSettings settings;
    };

    void run();
    // Blocks until a transfer has something to do or start() or the destructor was called.
    void wait();

    const CurlLibrary& curl_;
    DoneCallback onDone_;
    CURLM* multi_ = nullptr;
    Mutex mutex_;
    std::condition_variable_any wakeUp_;  // for when there is no multi handle to wake
    std::deque<Waiting> ahead_ STAGE_GUARDED_BY(mutex_);
    std::deque<Waiting> waiting_ STAGE_GUARDED_BY(mutex_);
    bool stopping_ STAGE_GUARDED_BY(mutex_) = false;
    std::thread thread_;
};

}  // namespace stage
