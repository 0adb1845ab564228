#include "stage/http_client.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unordered_set>

#include "stage/check.h"
#include "stage/http_transfer.h"
#include "stage/http_transfer_thread.h"
#include "stage/main_thread_queue.h"

namespace stage {

// Shared by the client and the tasks its transfers post, so a task that runs
// after shut-down finds the state alive and knows to do nothing. Main thread only.
struct HttpClient::State {
    HttpClient* client = nullptr;
    std::unordered_set<HttpRequest*> outstanding;  // sent, callback not yet run
    bool shutDown = false;
    HttpTransferSettings settings;  // for requests sent from now on
    std::string extraCAFile;
};

namespace {

HttpClient* instance = nullptr;

}  // namespace

void HttpClient::deliver(const std::shared_ptr<HttpClient::State>& state, HttpRequest* request,
                         HttpTransferResult& result) {
    // After shut-down the request was released there and must not be touched.
    if (state->shutDown)
        return;
    state->outstanding.erase(request);
    // The transfer thread is done with it: the callback may fill it again.
    request->sent_ = false;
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

HttpClient* HttpClient::getInstance() {
    if (instance == nullptr) {
        // Transfers post to the main-thread queue: it must outlive them, so it
        // is made first and the transfer thread is stopped (at exit) before it goes.
        MainThreadQueue::getInstance();
        // Starting libcurl registers OpenSSL's clean-up at exit; exit handlers
        // run last-registered first, so the thread's stop is registered after
        // it and no transfer runs on a cleaned-up OpenSSL.
        initHttpTransfers();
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
    const CurlLibrary& curl = initHttpTransfers();
    state_->client = this;
    state_->settings.deadline = kDefaultDeadline;
    state_->settings.maxBodySize = kDefaultMaxBodySize;
    std::shared_ptr<State> state = state_;
    std::shared_ptr<std::atomic<int>> running = running_;
    transfers_ = std::make_unique<HttpTransferThread>(
        curl, [state, running](HttpRequest* request, HttpTransferResult result) {
            auto done = std::make_shared<HttpTransferResult>(std::move(result));
            MainThreadQueue::getInstance().post(
                [state, request, done] { deliver(state, request, *done); });
            running->fetch_sub(1, std::memory_order_release);
        });
}

HttpClient::~HttpClient() {
    transfers_.reset();
    // Every request still owed a callback: waiting, in flight, or delivered to
    // the main-thread queue but not yet run. Those tasks see shutDown and do nothing.
    state_->shutDown = true;
    state_->client = nullptr;
    for (HttpRequest* request : state_->outstanding) {
        request->sent_ = false;
        request->release();
    }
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
    // A second transfer of the same request would share its fields and its
    // one place in the outstanding set.
    if (!STAGE_CHECK(!request->sent_, "HttpRequest sent again before its callback"))
        return;
    request->sent_ = true;
    request->retain();
    state_->outstanding.insert(request);
    HttpTransferSettings settings = state_->settings;
    if (request->getConnectTimeout() > 0)
        settings.connectTimeout = request->getConnectTimeout();
    if (request->getReadTimeout() > 0)
        settings.readTimeout = request->getReadTimeout();
    if (request->getDeadline() > 0)
        settings.deadline = request->getDeadline();
    running_->fetch_add(1, std::memory_order_relaxed);
    transfers_->start(request, settings, immediate);
}

bool HttpClient::awaitTransfers(double maxSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::duration<double>(std::max(0.0, maxSeconds));
    // Transfers on loopback end within a millisecond or two: polling costs
    // less than a wake-up channel between the threads would.
    if (instance == nullptr)
        return true;
    while (instance->running_->load(std::memory_order_acquire) > 0) {
        if (Clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void HttpClient::setTimeoutForConnect(int seconds) {
    state_->settings.connectTimeout = seconds;
}

int HttpClient::getTimeoutForConnect() const {
    return state_->settings.connectTimeout;
}

void HttpClient::setTimeoutForRead(int seconds) {
    state_->settings.readTimeout = seconds;
}

int HttpClient::getTimeoutForRead() const {
    return state_->settings.readTimeout;
}

void HttpClient::setDeadline(int seconds) {
    state_->settings.deadline = seconds;
}

int HttpClient::getDeadline() const {
    return state_->settings.deadline;
}

void HttpClient::setExtraCAFile(const std::string& path) {
    state_->extraCAFile = path;
    state_->settings.caBundle = path.empty() ? nullptr : buildCaBundle(path);
}

std::string HttpClient::getExtraCAFile() const {
    return state_->extraCAFile;
}

void HttpClient::setMaxBodySize(size_t bytes) {
    state_->settings.maxBodySize = bytes;
}

size_t HttpClient::getMaxBodySize() const {
    return state_->settings.maxBodySize;
}

}  // namespace stage
