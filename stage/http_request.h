#pragma once

#include <functional>
#include <string>
#include <vector>

#include "stage/check.h"
#include "stage/ref.h"

namespace stage {

class HttpClient;
class HttpResponse;

// One HTTP exchange to be sent by the HttpClient. Fill it on the main thread and
// leave it untouched once sent: the transfer thread reads it while it runs, so
// a setter called from the send until its callback has run is refused.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    using ResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

    HttpRequest() = default;
    ~HttpRequest() override;

    void setRequestType(Type type) {
        if (STAGE_CHECK(!sent_, kChangedAfterSend))
            type_ = type;
    }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) {
        if (STAGE_CHECK(!sent_, kChangedAfterSend))
            url_ = url;
    }
    const std::string& getUrl() const { return url_; }
    // Header lines such as "Content-Type: application/json".
    void setHeaders(const std::vector<std::string>& headers) {
        if (STAGE_CHECK(!sent_, kChangedAfterSend))
            headers_ = headers;
    }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setRequestData(const char* data, size_t length) {
        if (STAGE_CHECK(!sent_, kChangedAfterSend))
            data_.assign(data, data + length);
    }
    const std::vector<char>& getRequestData() const { return data_; }
    void setTag(const std::string& tag) {
        if (STAGE_CHECK(!sent_, kChangedAfterSend))
            tag_ = tag;
    }
    const std::string& getTag() const { return tag_; }
    // Retained until the request goes, so the completion always finds it alive.
    void setUserData(Ref* userData) {
        if (STAGE_CHECK(!sent_, kChangedAfterSend))
            safeRetainAssign(userData_, userData);
    }
    Ref* getUserData() const { return userData_; }
    void setResponseCallback(ResponseCallback callback) {
        if (STAGE_CHECK(!sent_, kChangedAfterSend))
            callback_ = std::move(callback);
    }
    const ResponseCallback& getResponseCallback() const { return callback_; }
    // Seconds for this transfer alone; 0 (the default) takes the client's.
    void setTimeouts(int connectSeconds, int readSeconds) {
        if (!STAGE_CHECK(!sent_, kChangedAfterSend))
            return;
        connectTimeout_ = connectSeconds;
        readTimeout_ = readSeconds;
    }
    int getConnectTimeout() const { return connectTimeout_; }
    int getReadTimeout() const { return readTimeout_; }
    // Seconds from the start to the last byte, however steadily bytes arrive;
    // 0 (the default) takes the client's.
    void setDeadline(int seconds) {
        if (STAGE_CHECK(!sent_, kChangedAfterSend))
            deadline_ = seconds;
    }
    int getDeadline() const { return deadline_; }

    // From the send until the response callback has been called.
    bool isSent() const { return sent_; }

private:
    friend class HttpClient;
    static constexpr const char* kChangedAfterSend = "HttpRequest changed after it was sent";

    bool sent_ = false;  // main thread only, like the setters
    Type type_ = Type::GET;
    std::string url_;
    std::vector<std::string> headers_;
    std::vector<char> data_;
    std::string tag_;
    Ref* userData_ = nullptr;
    ResponseCallback callback_;
    int connectTimeout_ = 0;
    int readTimeout_ = 0;
    int deadline_ = 0;
};

// What came back for one request, handed to its callback on the main thread.
class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_; }
    // True when the transfer completed (any HTTP status); false for connection,
    // TLS, time-out and size-limit failures.
    bool isSucceed() const { return succeed_; }
    long getResponseCode() const { return responseCode_; }
    const std::vector<char>& getResponseData() const { return data_; }
    const std::string& getErrorBuffer() const { return error_; }

    void setSucceed(bool succeed) { succeed_ = succeed; }
    void setResponseCode(long code) { responseCode_ = code; }
    void setResponseData(std::vector<char> data) { data_ = std::move(data); }
    void setErrorBuffer(const std::string& error) { error_ = error; }

private:
    HttpRequest* request_;
    bool succeed_ = false;
    long responseCode_ = 0;
    std::vector<char> data_;
    std::string error_;
};

}  // namespace stage
