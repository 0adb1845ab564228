#include "stage/http_client.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "stage/http_transfer.h"
#include "stage/main_thread_queue.h"

namespace stage {

// Shared by the client, its workers and the tasks they post, so a task that runs
// after shut-down finds the state alive and knows to do nothing.
struct HttpClient::State {
    HttpClient* client = nullptr;

    // Guarded by `mutex`: the queues, the workers' bookkeeping and the settings.
    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable immediate;
    std::deque<HttpRequest*> queue;
    std::deque<HttpRequest*> immediateQueue;
    int idleImmediateWorkers = 0;
    HttpTransferSettings settings;
    std::string extraCAFile;
    std::atomic<bool> stopping{false};

    // Touched only on the main thread (outside the lock).
    std::vector<std::thread> queueWorkers;
    std::vector<std::thread> immediateWorkers;
    std::unordered_set<HttpRequest*> outstanding;  // sent, callback not yet run
    bool shutDown = false;
};

namespace {

HttpClient* instance = nullptr;

void deliver(const std::shared_ptr<HttpClient::State>& state, HttpRequest* request,
             HttpTransferResult& result) {
    // After shut-down the request was released there and must not be touched.
    if (state->shutDown)
        return;
    state->outstanding.erase(request);
    auto* response = new HttpResponse(request);
    response->setSucceed(result.succeed);
    response->setResponseCode(result.responseCode);
    response->setResponseData(std::move(result.body));
    response->setErrorBuffer(result.error);
    if (request->getResponseCallback())
        request->getResponseCallback()(state->client, response);
    response->release();
    request->release();
}

void workerLoop(std::shared_ptr<HttpClient::State> state, bool immediate) {
    auto& queue = immediate ? state->immediateQueue : state->queue;
    auto& wakeUp = immediate ? state->immediate : state->queued;
    for (;;) {
        HttpRequest* request = nullptr;
        HttpTransferSettings settings;
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            if (immediate)
                ++state->idleImmediateWorkers;
            wakeUp.wait(lock, [&] { return state->stopping.load() || !queue.empty(); });
            if (immediate)
                --state->idleImmediateWorkers;
            if (state->stopping.load())
                return;
            request = queue.front();
            queue.pop_front();
            settings = state->settings;
        }
        if (request->getConnectTimeout() > 0)
            settings.connectTimeout = request->getConnectTimeout();
        if (request->getReadTimeout() > 0)
            settings.readTimeout = request->getReadTimeout();
        auto result = std::make_shared<HttpTransferResult>(
            performHttpTransfer(*request, settings, state->stopping));
        MainThreadQueue::getInstance().post(
            [state, request, result] { deliver(state, request, *result); });
    }
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    if (instance == nullptr) {
        // Workers post to the main-thread queue: it must outlive them, so it is
        // made first and the workers are stopped (at exit) before it goes.
        MainThreadQueue::getInstance();
        static bool stopsAtExit = std::atexit([] { destroyInstance(); }) == 0;
        (void)stopsAtExit;
        instance = new HttpClient();
    }
    return instance;
}

void HttpClient::destroyInstance() {
    delete instance;
    instance = nullptr;
}

HttpClient::HttpClient() : state_(std::make_shared<State>()) {
    initHttpTransfers();
    state_->client = this;
    state_->settings.maxBodySize = kDefaultMaxBodySize;
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
        state_->queue.clear();
        state_->immediateQueue.clear();
    }
    state_->queued.notify_all();
    state_->immediate.notify_all();
    for (auto& worker : state_->queueWorkers) worker.join();
    for (auto& worker : state_->immediateWorkers) worker.join();
    // Every request still owed a callback: queued, in flight, or delivered to the
    // main-thread queue but not yet run. Those tasks see shutDown and do nothing.
    state_->shutDown = true;
    state_->client = nullptr;
    for (HttpRequest* request : state_->outstanding) request->release();
    state_->outstanding.clear();
}

void HttpClient::send(HttpRequest* request) {
    enqueue(request, false);
}

void HttpClient::sendImmediate(HttpRequest* request) {
    enqueue(request, true);
}

void HttpClient::enqueue(HttpRequest* request, bool immediate) {
    if (request == nullptr)
        return;
    request->retain();
    state_->outstanding.insert(request);
    bool startWorker = false;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        if (immediate) {
            state_->immediateQueue.push_back(request);
            startWorker =
                static_cast<size_t>(state_->idleImmediateWorkers) < state_->immediateQueue.size() &&
                state_->immediateWorkers.size() < kMaxImmediateWorkers;
        } else {
            state_->queue.push_back(request);
            startWorker = state_->queueWorkers.empty();
        }
    }
    if (immediate) {
        if (startWorker)
            state_->immediateWorkers.emplace_back(workerLoop, state_, true);
        state_->immediate.notify_one();
    } else {
        if (startWorker) {
            for (int i = 0; i < kQueueWorkers; ++i)
                state_->queueWorkers.emplace_back(workerLoop, state_, false);
        }
        state_->queued.notify_one();
    }
}

void HttpClient::setTimeoutForConnect(int seconds) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->settings.connectTimeout = seconds;
}

int HttpClient::getTimeoutForConnect() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->settings.connectTimeout;
}

void HttpClient::setTimeoutForRead(int seconds) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->settings.readTimeout = seconds;
}

int HttpClient::getTimeoutForRead() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->settings.readTimeout;
}

void HttpClient::setExtraCAFile(const std::string& path) {
    auto bundle = path.empty() ? nullptr : buildCaBundle(path);
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->extraCAFile = path;
    state_->settings.caBundle = std::move(bundle);
}

std::string HttpClient::getExtraCAFile() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->extraCAFile;
}

void HttpClient::setMaxBodySize(size_t bytes) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->settings.maxBodySize = bytes;
}

size_t HttpClient::getMaxBodySize() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->settings.maxBodySize;
}

}  // namespace stage
