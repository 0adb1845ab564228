#pragma once

#include <cstdint>
#include <string>

#include "core/net/pf_http_request.h"

// A JSON request carried out by the host: the start hands the URL (and a POST's
// body) to the host with this object's address; the host answers later through
// the native entry points, which find the object again through the registry.
class PFHTTPRequestImplAndroid : public PFHTTPRequestImpl {
public:
    PFHTTPRequestImplAndroid(PFHTTPRequestDelegate* delegate, const char* tag);
    ~PFHTTPRequestImplAndroid() override;

    void startGetRequest(const char* url) override;
    void startGetRequest(const char* url, _PFRequestCachePolicy policy) override;
    void startGetRequest(const char* url, _PFRequestCachePolicy policy,
                         _PFRequestCacheStoragePolicy storage) override;
    void startGetRequest(const char* url, _PFRequestCachePolicy policy,
                         _PFRequestCacheStoragePolicy storage, const char* extra) override;
    void startPostRequest(const char* url, const char* json) override;
    void removeRequestCacheData(const char*) override {}
    void removeRequestCahceData(const char*, const char*) override {}
    void setRequestDelegate(PFHTTPRequestDelegate* delegate) override { delegate_ = delegate; }
    PFHTTPRequestDelegate* getRequestDelegate() override { return delegate_; }
    void setRequestTimeStamp(long timeStamp) override { timeStamp_ = timeStamp; }
    long getRequestTimeStamp() override { return static_cast<long>(timeStamp_); }
    void setRequestTimeOut(float seconds) override;
    void setRequestCacheSeconds(float seconds) override;
    float getRequestTimeOut() override { return timeOut_; }
    float getRequestCacheSeconds() override { return cacheSeconds_; }
    const std::string& getTag() override { return tag_; }
    const std::string& getUrl() override { return url_; }
    const std::string& getPostJson() override { return postJson_; }
    void successRequestHandler(rapidjson::Document&, const char*) override {}

    // The host's answers. The delegate may destroy this object inside its
    // callback, so nothing touches the object after the callback.
    void deliverSuccess(int64_t handle, const std::string& url, const std::string& body, bool flag);
    void deliverFailure(int64_t handle, const std::string& url, bool flag);

    int64_t getRequestId() const { return requestId_; }
    bool getReplyFlag() const { return replyFlag_; }

private:
    void start(const char* url, const char* json);  // a GET without json
    // Whether a reply with `handle` is for the request now running.
    bool acceptsReply(int64_t handle) const;

    bool replyFlag_ = false;
    bool awaitingReply_ = false;  // started, its reply not yet delivered
    int64_t requestId_ = 0;
    bool destroyed_ = false;
    PFHTTPRequestDelegate* delegate_;
    std::string tag_;
    int64_t timeStamp_ = 0;
    std::string url_;
    std::string postJson_;
    float timeOut_ = 0.0f;
    float cacheSeconds_ = 0.0f;
};
