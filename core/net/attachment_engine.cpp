/*
 * Serves attachment files from the writable directory and downloads those that are not there yet.
 * The get calls record the name in latestName, check it, look for a stored file and otherwise hand
 * the URL to download(). The response comes back to onGetAttachmentComplete(), which stores the
 * body and then tells the delegate, unless a request for another name has come since. A stored
 * file or a refused name is answered inside the call itself, so the delegate has to be set
 * beforehand.
 */
#include "core/net/attachment_engine.h"

#include "core/net/cache_file_name.h"
#include "core/net/content_server.h"
#include "core/net/url_query.h"
#include "stage/file_utils.h"
#include "stage/log.h"

namespace {

constexpr int kConnectTimeoutSeconds = 15;
constexpr int kReadTimeoutSeconds = 30;

std::string cachePath(const std::string& name) {
    return stage::FileUtils::getInstance().getWritablePath() + name;
}

// The id is encoded so that a character such as & in it stays part of the value instead of
// starting another parameter.
std::string attachmentUrl(const std::string& id) {
    return ContentServer::getBaseUrl() + "/attachment" + "?id=" + percentEncodeQueryValue(id);
}

}  // namespace

// Created on the first call and not deleted here, so the this captured by a pending download's
// callback stays valid.
AttachmentEngine* AttachmentEngine::getInstance() {
    static AttachmentEngine* engine = new AttachmentEngine();
    return engine;
}

// The pointer is borrowed: a delegate must be removed before it is destroyed. Passing null has the
// same effect as removeDelegate().
void AttachmentEngine::setDelegate(AttachmentEngineDelegate* newDelegate) {
    delegate = newDelegate;
    noDelegate = newDelegate == nullptr;
}

void AttachmentEngine::removeDelegate() {
    delegate = nullptr;
    noDelegate = true;
}

void AttachmentEngine::reportSuccess(const std::string& name) {
    if (hasDelegate())
        delegate->onAttachmentSuccess(name);
}

void AttachmentEngine::reportFailure() {
    if (hasDelegate())
        delegate->onAttachmentFailed();
}

bool AttachmentEngine::acceptName(const std::string& name) {
    if (isPlainFileName(name))
        return true;
    stage::log("AttachmentEngine: refusing the file name \"%s\"", name.c_str());
    return false;
}

void AttachmentEngine::getAttachment(const std::string& id, const std::string& name) {
    // Set before the checks, so that even a refused or stored name replaces the earlier one: if
    // b.xml is answered from disk while a.xml is loading, a.xml is saved silently.
    latestName = name;
    if (!acceptName(name))
        return reportFailure();
    if (stage::FileUtils::getInstance().isFileExist(cachePath(name)))
        return reportSuccess(name);
    download(attachmentUrl(id), name, true);
}

void AttachmentEngine::getAttachment(const std::string& id, const std::string& name,
                                     const std::string& size) {
    latestName = name;
    if (!acceptName(name))
        return reportFailure();
    auto& files = stage::FileUtils::getInstance();
    if (files.isFileExist(cachePath(name)))
        return reportSuccess(name);
    // A JPEG body is stored under the changed name, so a request for 12.png must also look for
    // 12.jpg.
    std::string jpgName = withJpgExtension(name);
    if (files.isFileExist(cachePath(jpgName)))
        return reportSuccess(jpgName);
    download(attachmentUrl(id) + "&size=" + percentEncodeQueryValue(size), name, false);
}

void AttachmentEngine::getAttachmentWithUrl(const std::string& url, const std::string& name) {
    latestName = name;
    if (!acceptName(name))
        return reportFailure();
    if (stage::FileUtils::getInstance().isFileExist(cachePath(name)))
        return reportSuccess(name);
    download(url, name, true);
}

void AttachmentEngine::removeAttachment(const std::string& name) {
    if (!acceptName(name))
        return;
    auto& files = stage::FileUtils::getInstance();
    std::string path = cachePath(name);
    if (files.isFileExist(path))
        files.removeFile(path);
}

void AttachmentEngine::download(const std::string& url, const std::string& name, bool immediate) {
    auto* request = new stage::HttpRequest();
    request->setRequestType(stage::HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(name);
    request->setResponseCallback([this](stage::HttpClient* client, stage::HttpResponse* response) {
        onGetAttachmentComplete(client, response);
    });
    request->setDeadline(downloadDeadline);
    auto* client = stage::HttpClient::getInstance();
    if (immediate) {
        // This download's own limits: other transfers keep the client's.
        request->setTimeouts(kConnectTimeoutSeconds, kReadTimeoutSeconds);
        client->sendImmediate(request);
    } else {
        client->send(request);
    }
    // Gives up the reference from new; the client has to hold its own until the callback has read
    // the tag.
    request->release();
}

void AttachmentEngine::onGetAttachmentComplete(stage::HttpClient*, stage::HttpResponse* response) {
    if (response == nullptr)
        return;
    std::string name = response->getHttpRequest()->getTag();
    // Compared before the name can change to .jpg; afterwards 12.jpg would not match the requested
    // 12.png and the delegate would hear nothing.
    const bool latest = name == latestName;
    // A completed transfer with another status, such as 404, also fails, so its error page is not
    // cached.
    if (!response->isSucceed() || response->getResponseCode() != 200) {
        stage::log("AttachmentEngine: download failed, status %ld %s", response->getResponseCode(),
                   response->getErrorBuffer().c_str());
        if (latest)
            reportFailure();
        return;
    }
    const std::vector<char>& body = response->getResponseData();
    if (startsWithJpegMarker(body))
        name = withJpgExtension(name);
    if (!acceptName(name)) {
        if (latest)
            reportFailure();
        return;
    }
    // Temporary file, then rename: a failed write keeps the older copy whole and
    // never leaves a truncated file that would be reused as if complete.
    if (!stage::FileUtils::getInstance().writeFileAtomically(cachePath(name), body.data(),
                                                             body.size())) {
        stage::log("AttachmentEngine: cannot write %s", cachePath(name).c_str());
        if (latest)
            reportFailure();
        return;
    }
    if (latest)
        reportSuccess(name);
}
