#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

// Cache policies taken by the GET variants; the host-backed requests accept them
// and do not act on them.
enum _PFRequestCachePolicy {
    PFRequestCachePolicyNone = 0,
    PFRequestCachePolicyDefault = 1,
    PFRequestCachePolicyReload = 2,
};

enum _PFRequestCacheStoragePolicy {
    PFRequestCacheStorageNone = 0,
    PFRequestCacheStorageDefault = 1,
};

class PFHTTPRequestImpl;

// Receives the results of JSON requests carried out by the host, on the main thread.
class PFHTTPRequestDelegate {
public:
    // The reply parsed as JSON; `document` lives only for the call. `url` is the
    // request URL as the host echoes it.
    virtual void pfRequestDidFinished(PFHTTPRequestImpl* request, rapidjson::Document& document,
                                      const char* url) = 0;
    // Not started, failed at the host, or the reply was not JSON.
    virtual void pfRequestDidFailed(PFHTTPRequestImpl* request, const char* url) = 0;

protected:
    ~PFHTTPRequestDelegate() = default;
};

// One slot per facade operation; the platform implementation overrides them all.
class PFHTTPRequestImpl {
public:
    virtual ~PFHTTPRequestImpl() = default;
    virtual void startGetRequest(const char* url) = 0;
    virtual void startGetRequest(const char* url, _PFRequestCachePolicy policy) = 0;
    virtual void startGetRequest(const char* url, _PFRequestCachePolicy policy,
                                 _PFRequestCacheStoragePolicy storage) = 0;
    virtual void startGetRequest(const char* url, _PFRequestCachePolicy policy,
                                 _PFRequestCacheStoragePolicy storage, const char* extra) = 0;
    virtual void startPostRequest(const char* url, const char* json) = 0;
    virtual void removeRequestCacheData(const char* url) = 0;
    virtual void removeRequestCahceData(const char* url, const char* extra) = 0;
    virtual void setRequestDelegate(PFHTTPRequestDelegate* delegate) = 0;
    virtual PFHTTPRequestDelegate* getRequestDelegate() = 0;
    virtual void setRequestTimeStamp(long timeStamp) = 0;
    virtual long getRequestTimeStamp() = 0;
    virtual void setRequestTimeOut(float seconds) = 0;
    virtual void setRequestCacheSeconds(float seconds) = 0;
    virtual float getRequestTimeOut() = 0;
    virtual float getRequestCacheSeconds() = 0;
    virtual const std::string& getTag() = 0;
    virtual const std::string& getUrl() = 0;
    virtual const std::string& getPostJson() = 0;
    virtual void successRequestHandler(rapidjson::Document& document, const char* url) = 0;
};

// The one place that chooses the implementation.
PFHTTPRequestImpl* __createPFHTTPRequest(PFHTTPRequestDelegate* delegate, const char* tag);

// What callers keep: a JSON request carried out by the host. Destroying it
// destroys the implementation too; a reply that arrives afterwards finds no live
// request and is dropped without touching memory.
class PFHTTPRequest {
public:
    PFHTTPRequest(PFHTTPRequestDelegate* delegate, const char* tag);
    ~PFHTTPRequest();
    PFHTTPRequest(const PFHTTPRequest&) = delete;
    PFHTTPRequest& operator=(const PFHTTPRequest&) = delete;

    void startGetRequest(const char* url);
    // The flag is not used: policy 1 either way.
    void startGetRequest(const char* url, bool useCache);
    void startGetRequest(const char* url, _PFRequestCachePolicy policy);
    void startGetRequest(const char* url, _PFRequestCachePolicy policy,
                         _PFRequestCacheStoragePolicy storage);
    void startGetRequest(const char* url, _PFRequestCachePolicy policy,
                         _PFRequestCacheStoragePolicy storage, const char* extra);
    void startPostRequest(const char* url, const char* json);
    void removeRequestCacheData(const char* url);
    void removeRequestCahceData(const char* url, const char* extra);
    void setRequestDelegate(PFHTTPRequestDelegate* delegate);
    PFHTTPRequestDelegate* getRequestDelegate();
    void setRequestTimeStamp(long timeStamp) { timeStamp_ = timeStamp; }
    long getRequestTimeStamp() const { return timeStamp_; }
    void setRequestTimeOut(float seconds);
    void setRequestCacheSeconds(float seconds);
    float getRequestTimeOut();
    float getRequestCacheSeconds();
    const std::string& getTag();
    const std::string& getUrl();
    const std::string& getPostJson();
    void successRequestHandler(rapidjson::Document& document, const char* url);
    // The object the delegate callbacks receive as `request`.
    PFHTTPRequestImpl* getImpl() const { return impl_; }

private:
    PFHTTPRequestImpl* impl_;
    int64_t timeStamp_ = 0;
};
