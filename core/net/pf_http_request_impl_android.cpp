/*
 * Carries a JSON request to the host and brings the answer back to a delegate. A start hands over
 * this object's address together with the URL and keeps the handle the host returns. The answer
 * comes back later with both numbers: the registry turns the address into a live object, and the
 * handle must match the latest successful start before the delegate is called. A request that
 * cannot be handed over fails at once, inside the start call.
 */
#include "core/net/pf_http_request_impl_android.h"

#include "core/host/host_bridge.h"
#include "core/net/json_reply.h"
#include "core/net/pf_http_request_registry.h"
#include "stage/check.h"

PFHTTPRequestImpl* __createPFHTTPRequest(PFHTTPRequestDelegate* delegate, const char* tag) {
    return new PFHTTPRequestImplAndroid(delegate, tag);
}

PFHTTPRequestImplAndroid::PFHTTPRequestImplAndroid(PFHTTPRequestDelegate* delegate, const char* tag)
    : delegate_(delegate), tag_(tag != nullptr ? tag : "") {
    // Answers are resolved through the registry, so an unlisted request would never receive one.
    PFHTTPRequestRegistry::add(this);
}

PFHTTPRequestImplAndroid::~PFHTTPRequestImplAndroid() {
    PFHTTPRequestRegistry::remove(this);
    tag_.clear();
    url_.clear();
    postJson_.clear();
    destroyed_ = true;
    delegate_ = nullptr;
    timeStamp_ = 0;
    requestId_ = 0;
    timeOut_ = -1.0f;
    cacheSeconds_ = -1.0f;
}

void PFHTTPRequestImplAndroid::startGetRequest(const char* url) {
    start(url, nullptr);
}

void PFHTTPRequestImplAndroid::startGetRequest(const char* url, _PFRequestCachePolicy) {
    start(url, nullptr);
}

void PFHTTPRequestImplAndroid::startGetRequest(const char* url, _PFRequestCachePolicy,
                                               _PFRequestCacheStoragePolicy) {
    start(url, nullptr);
}

void PFHTTPRequestImplAndroid::startGetRequest(const char* url, _PFRequestCachePolicy,
                                               _PFRequestCacheStoragePolicy, const char*) {
    start(url, nullptr);
}

void PFHTTPRequestImplAndroid::startPostRequest(const char* url, const char* json) {
    // A null body becomes an empty one, because start() takes a null json to mean GET.
    start(url, json != nullptr ? json : "");
}

// The host was handed the request at its start: a limit set while it is away
// reaches it no more. Kept as before (the next start sees it), and reported.
void PFHTTPRequestImplAndroid::setRequestTimeOut(float seconds) {
    (void)STAGE_CHECK(!awaitingReply_, "request time-out set after the request was sent");
    // Zero, a negative value or NaN leaves the earlier setting in place.
    if (seconds > 0)
        timeOut_ = seconds;
}

void PFHTTPRequestImplAndroid::setRequestCacheSeconds(float seconds) {
    (void)STAGE_CHECK(!awaitingReply_, "request cache seconds set after the request was sent");
    if (seconds > 0)
        cacheSeconds_ = seconds;
}

void PFHTTPRequestImplAndroid::start(const char* url, const char* json) {
    url_ = url != nullptr ? url : "";
    // Widened through the signed type, as the registry's find() expects: on 32 bits 0x80001000
    // travels as 0xFFFFFFFF80001000 and is compared in that form.
    const auto address = static_cast<int64_t>(reinterpret_cast<intptr_t>(this));
    int64_t handle = 0;
    bool called = json == nullptr
                      ? HostBridge::startGetRequest.tryCall(handle, address, url_, tag_)
                      : HostBridge::startPostRequest.tryCall(handle, address, url_, tag_, json);
    if (!called) {
        if (delegate_ != nullptr)
            delegate_->pfRequestDidFailed(this, url_.c_str());
        return;
    }
    // A newer start replaces the handle: after starts that returned 7 and then 8, a reply carrying
    // 7 is dropped.
    requestId_ = handle;
    awaitingReply_ = true;
}

bool PFHTTPRequestImplAndroid::acceptsReply(int64_t handle) const {
    // Handle 0 stands for no request, so it matches nothing even before the first start.
    return !destroyed_ && delegate_ != nullptr && requestId_ != 0 && requestId_ == handle;
}

void PFHTTPRequestImplAndroid::deliverSuccess(int64_t handle, const std::string& url,
                                              const std::string& body, bool flag) {
    replyFlag_ = flag;
    if (!acceptsReply(handle))
        return;
    // Cleared before the callback, since the delegate may start the next request or destroy this
    // object inside it.
    awaitingReply_ = false;
    PFHTTPRequestDelegate* delegate = delegate_;
    rapidjson::Document document;
    if (parseJsonReply(body, document)) {
        delegate->pfRequestDidFinished(this, document, url.c_str());
    } else {
        delegate->pfRequestDidFailed(this, url.c_str());
    }
}

void PFHTTPRequestImplAndroid::deliverFailure(int64_t handle, const std::string& url, bool flag) {
    replyFlag_ = flag;
    if (!acceptsReply(handle))
        return;
    awaitingReply_ = false;
    delegate_->pfRequestDidFailed(this, url.c_str());
}
