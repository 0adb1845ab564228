/*
 * Forwards each request call to a heap-allocated implementation, so callers depend on no platform
 * type. The constructor takes that object from __createPFHTTPRequest and the destructor deletes
 * it; the delegate is only passed through and is not owned here. Replies do not come back through
 * these methods: the Android implementation calls the delegate directly and hands it the
 * implementation pointer, which a caller can compare with getImpl().
 */
#include "core/net/pf_http_request.h"

PFHTTPRequest::PFHTTPRequest(PFHTTPRequestDelegate* delegate, const char* tag)
    : impl_(__createPFHTTPRequest(delegate, tag)) {}

PFHTTPRequest::~PFHTTPRequest() {
    delete impl_;
}

void PFHTTPRequest::startGetRequest(const char* url) {
    impl_->startGetRequest(url);
}

void PFHTTPRequest::startGetRequest(const char* url, bool) {
    impl_->startGetRequest(url, PFRequestCachePolicyDefault);
}

void PFHTTPRequest::startGetRequest(const char* url, _PFRequestCachePolicy policy) {
    impl_->startGetRequest(url, policy);
}

void PFHTTPRequest::startGetRequest(const char* url, _PFRequestCachePolicy policy,
                                    _PFRequestCacheStoragePolicy storage) {
    impl_->startGetRequest(url, policy, storage);
}

void PFHTTPRequest::startGetRequest(const char* url, _PFRequestCachePolicy policy,
                                    _PFRequestCacheStoragePolicy storage, const char* extra) {
    impl_->startGetRequest(url, policy, storage, extra);
}

void PFHTTPRequest::startPostRequest(const char* url, const char* json) {
    impl_->startPostRequest(url, json);
}

void PFHTTPRequest::removeRequestCacheData(const char* url) {
    impl_->removeRequestCacheData(url);
}

void PFHTTPRequest::removeRequestCahceData(const char* url, const char* extra) {
    impl_->removeRequestCahceData(url, extra);
}

// Takes effect for a request already running too, because the Android implementation looks the
// delegate up when the reply arrives; with nullptr the reply is dropped.
void PFHTTPRequest::setRequestDelegate(PFHTTPRequestDelegate* delegate) {
    impl_->setRequestDelegate(delegate);
}

PFHTTPRequestDelegate* PFHTTPRequest::getRequestDelegate() {
    return impl_->getRequestDelegate();
}

void PFHTTPRequest::setRequestTimeOut(float seconds) {
    impl_->setRequestTimeOut(seconds);
}

void PFHTTPRequest::setRequestCacheSeconds(float seconds) {
    impl_->setRequestCacheSeconds(seconds);
}

float PFHTTPRequest::getRequestTimeOut() {
    return impl_->getRequestTimeOut();
}

float PFHTTPRequest::getRequestCacheSeconds() {
    return impl_->getRequestCacheSeconds();
}

const std::string& PFHTTPRequest::getTag() {
    return impl_->getTag();
}

// The reference points into the implementation: it dies with this object, and the next start
// overwrites the text.
const std::string& PFHTTPRequest::getUrl() {
    return impl_->getUrl();
}

const std::string& PFHTTPRequest::getPostJson() {
    return impl_->getPostJson();
}

void PFHTTPRequest::successRequestHandler(rapidjson::Document& document, const char* url) {
    impl_->successRequestHandler(document, url);
}
