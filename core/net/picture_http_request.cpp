/*
 * Downloads pictures over HTTP into the writable directory and tells observers how each one ended.
 * newGetRequest checks the name, then packs what completion needs into the request itself: the
 * file tag as its tag, the extension as its user data. onRequestComplete reads both back through
 * the response, stores the body, drops the stale texture and posts the result under the tag. Since
 * no per-picture state lives in the shared object, several downloads can overlap.
 */
#include "core/net/picture_http_request.h"

#include "core/net/cache_file_name.h"
#include "stage/file_utils.h"
#include "stage/log.h"
#include "stage/notification_center.h"
#include "stage/texture.h"

namespace {

constexpr const char* kSuccess = "request_success";
constexpr const char* kFailed = "request_failed";

// A tag and extension from outside become a path only when they stay in the
// cache directory.
bool acceptName(const std::string& fileTag, const std::string& fileExt) {
    if (isPlainPictureName(fileTag, fileExt))
        return true;
    stage::log("PictureHttpRequest: refusing the file tag \"%s\" with the extension \"%s\"",
               fileTag.c_str(), fileExt.c_str());
    return false;
}

// Writes the body under the tag; the path it chose goes to `path` (left empty
// when the name is refused).
bool storePicture(stage::HttpResponse* response, std::string& path) {
    stage::HttpRequest* request = response->getHttpRequest();
    const std::vector<char>& body = response->getResponseData();
    auto* extObject = dynamic_cast<stage::StringObject*>(request->getUserData());
    std::string ext = extObject != nullptr ? extObject->getString() : std::string();
    if (!acceptName(request->getTag(), ext))
        return false;
    path = stage::FileUtils::getInstance().getWritablePath() + request->getTag();
    stage::log("path = %s", path.c_str());
    // The body wins over the requested extension: tag "ab12" with ".png" is stored as "ab12.jpg"
    // when the body carries the JPEG marker, and as "ab12.png" otherwise.
    path += startsWithJpegMarker(body) ? std::string(".jpg") : ext;
    stage::log("path = %s %s", path.c_str(), ext.c_str());
    // Temporary file, then rename: an interrupted write never leaves a truncated
    // picture in the cache.
    return stage::FileUtils::getInstance().writeFileAtomically(path, body.data(), body.size());
}

void postResult(const std::string& fileTag, const std::string& result) {
    auto* message = stage::StringDictionary::create();
    message->setValue("isSuccess", result);
    message->setValue("file_tag", fileTag);
    stage::NotificationCenter::getInstance().postNotification(fileTag, message);
}

}  // namespace

PictureHttpRequest* PictureHttpRequest::sharedRequest() {
    static PictureHttpRequest* shared = new PictureHttpRequest();
    return shared;
}

void PictureHttpRequest::newGetRequest(stage::StringObject* url, const std::string& fileTag,
                                       const std::string& fileExt, const std::string&) {
    // The refusal is posted at once, so a caller has to register its observer before calling this
    // or it misses the failure.
    if (!acceptName(fileTag, fileExt))
        return postResult(fileTag, kFailed);
    auto* request = new stage::HttpRequest();
    request->setRequestType(stage::HttpRequest::Type::GET);
    request->setUrl(url != nullptr ? url->getString() : std::string());
    request->setHeaders({});
    request->setTag(fileTag);
    request->setUserData(stage::StringObject::create(fileExt));
    // The deadline is read once per request, so setDeadline affects later downloads and not those
    // already sent.
    request->setDeadline(deadline);
    request->setResponseCallback([this](stage::HttpClient* client, stage::HttpResponse* response) {
        onRequestComplete(client, response);
    });
    stage::HttpClient::getInstance()->sendImmediate(request);
    request->release();
}

void PictureHttpRequest::onRequestComplete(stage::HttpClient*, stage::HttpResponse* response) {
    // Without a response there is no tag to name a notification by, so none is posted.
    if (response == nullptr) {
        stage::log("Response is NULL!");
        return;
    }
    const std::string tag = response->getHttpRequest()->getTag();
    if (!tag.empty())
        stage::log("%s completed", tag.c_str());
    long status = response->getResponseCode();
    stage::log("HTTP Status Code = %ld, tag = %s", status, tag.c_str());

    // Starts as a failure and changes only after the file is written, so a refused name, a failed
    // write or a status such as 404 all post request_failed.
    std::string result = kFailed;
    if (status == 200 && response->isSucceed()) {
        std::string path;
        if (storePicture(response, path)) {
            // The texture cache is keyed by path: drop the older picture's texture.
            stage::TextureCache::getInstance().removeTextureForKey(path);
            result = kSuccess;
        } else if (!path.empty()) {
            // An empty path means the name was refused, which acceptName has already logged.
            stage::log("cannot write %s", path.c_str());
        }
    } else {
        stage::log("HTTP Request Failed! statucCode = %ld", status);
        stage::log("data = %s", result.c_str());
    }
    postResult(tag, result);
}
