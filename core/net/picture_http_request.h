#pragma once

#include <string>

#include "stage/http_client.h"
#include "stage/ref.h"
#include "stage/string_object.h"

// Downloads one picture per call into the writable directory and announces the
// result through the notification centre, under the picture's file tag.
class PictureHttpRequest : public stage::Ref {
public:
    static PictureHttpRequest* sharedRequest();

    // The file is written as writable directory + fileTag + (".jpg" for a JPEG
    // body, else fileExt). `extra` is accepted and not used. A tag or extension
    // that would name a file outside the cache (see isPlainPictureName) is
    // refused with a log line and "request_failed", posted before this returns.
    void newGetRequest(stage::StringObject* url, const std::string& fileTag,
                       const std::string& fileExt, const std::string& extra);
    // Posts {"isSuccess": "request_success" | "request_failed", "file_tag"} named by the tag.
    void onRequestComplete(stage::HttpClient* client, stage::HttpResponse* response);

    static constexpr int kDefaultDeadline = 30;
    // Seconds one picture may take in all, however steadily its bytes arrive.
    void setDeadline(int seconds) { deadline = seconds; }
    int getDeadline() const { return deadline; }

private:
    PictureHttpRequest() = default;

    int deadline = kDefaultDeadline;
};
