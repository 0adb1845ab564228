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
    // body, else fileExt). `extra` is accepted and not used.
    void newGetRequest(stage::StringObject* url, const std::string& fileTag,
                       const std::string& fileExt, const std::string& extra);
    // Posts {"isSuccess": "request_success" | "request_failed", "file_tag"} named by the tag.
    void onRequestComplete(stage::HttpClient* client, stage::HttpResponse* response);

private:
    PictureHttpRequest() = default;
};
