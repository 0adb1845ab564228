#include "stage/http_transfer_thread.h"

#include <memory>
#include <unordered_map>
#include <utility>

#include "stage/log.h"

namespace stage {

namespace {

// With nothing to do; a running transfer's own timers wake the thread sooner.
constexpr int kIdleWaitMs = 10000;

}  // namespace

HttpTransferThread::HttpTransferThread(const CurlLibrary& curl, DoneCallback onDone)
    : curl_(curl), onDone_(std::move(onDone)), multi_(curl.usable() ? curl.multiInit() : nullptr) {
    if (!curl_.usable())
        log("HttpClient: %s; every request will fail", curl_.error.c_str());
    else if (multi_ == nullptr)
        log("HttpClient: cannot create the transfer set; every request will fail");
    // Started last, because run() uses the other members at once.
    thread_ = std::thread([this] { run(); });
}

HttpTransferThread::~HttpTransferThread() {
    {
        MutexLock lock(mutex_);
        stopping_ = true;
    }
    if (multi_ != nullptr)
        curl_.multiWakeup(multi_);
    wakeUp_.notify_one();
    thread_.join();
    if (multi_ != nullptr)
        curl_.multiCleanup(multi_);
}

void HttpTransferThread::start(HttpRequest* request, const HttpTransferSettings& settings,
                               bool ahead) {
    {
        MutexLock lock(mutex_);
        // Two calls rather than one on a chosen queue: the analysis follows these.
        if (ahead)
            ahead_.push_back({request, settings});
        else
            waiting_.push_back({request, settings});
    }
    if (multi_ != nullptr)
        curl_.multiWakeup(multi_);
    wakeUp_.notify_one();
}

void HttpTransferThread::wait() {
    if (multi_ != nullptr) {
        curl_.multiPoll(multi_, nullptr, 0, kIdleWaitMs, nullptr);
        return;
    }
    MutexLock lock(mutex_);
    // A loop rather than a predicate: the analysis sees the members read with
    // the lock held, which it cannot inside a lambda.
    while (!stopping_ && ahead_.empty() && waiting_.empty()) wakeUp_.wait(lock);
}

void HttpTransferThread::run() {
    std::unordered_map<CURL*, std::pair<HttpRequest*, std::unique_ptr<HttpTransfer>>> running;
    for (;;) {
        std::deque<Waiting> starting;
        {
            MutexLock lock(mutex_);
            if (stopping_)
                break;
            starting.swap(ahead_);
            starting.insert(starting.end(), waiting_.begin(), waiting_.end());
            waiting_.clear();
        }
        for (Waiting& next : starting) {
            auto transfer = std::make_unique<HttpTransfer>(curl_, *next.request, next.settings);
            CURL* handle = transfer->handle();
            // No log here: the log is for the main thread; the error reaches it.
            if (handle == nullptr || multi_ == nullptr ||
                curl_.multiAddHandle(multi_, handle) != CURLM_OK) {
                onDone_(next.request, transfer->finish(CURLE_FAILED_INIT));
            } else {
                running.emplace(handle, std::make_pair(next.request, std::move(transfer)));
            }
        }
        if (multi_ != nullptr) {
            int stillRunning = 0;
            curl_.multiPerform(multi_, &stillRunning);
            int left = 0;
            while (CURLMsg* message = curl_.multiInfoRead(multi_, &left)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                // The message goes with the handle: read it first.
                CURL* handle = message->easy_handle;
                CURLcode code = message->data.result;
                curl_.multiRemoveHandle(multi_, handle);
                auto done = running.find(handle);
                if (done == running.end())
                    continue;
                onDone_(done->second.first, done->second.second->finish(code));
                running.erase(done);
            }
        }
        wait();
    }
    for (auto& entry : running) curl_.multiRemoveHandle(multi_, entry.first);
}

}  // namespace stage
