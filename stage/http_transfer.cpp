#include "stage/http_transfer.h"

#include <curl/curl.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "stage/http_request.h"
#include "stage/log.h"

namespace stage {

namespace {

struct BodySink {
    std::vector<char>* body;
    size_t limit;
    bool overLimit = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) {
        sink->overLimit = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    sink->body->insert(sink->body->end(), data, data + bytes);
    return bytes;
}

int checkStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

void initHttpTransfers() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::shared_ptr<const std::string> buildCaBundle(const std::string& extraPath) {
    std::string extra;
    if (!readFile(extraPath, extra)) {
        log("HttpClient: cannot read the CA file %s", extraPath.c_str());
        return nullptr;
    }
    std::string bundle;
    CURL* probe = curl_easy_init();
    char* systemPath = nullptr;
    if (probe != nullptr && curl_easy_getinfo(probe, CURLINFO_CAINFO, &systemPath) == CURLE_OK &&
        systemPath != nullptr && !readFile(systemPath, bundle)) {
        bundle.clear();
    }
    if (probe != nullptr)
        curl_easy_cleanup(probe);
    if (!bundle.empty() && bundle.back() != '\n')
        bundle += '\n';
    bundle += extra;
    return std::make_shared<const std::string>(std::move(bundle));
}

HttpTransferResult performHttpTransfer(const HttpRequest& request,
                                       const HttpTransferSettings& settings,
                                       const std::atomic<bool>& stop) {
    HttpTransferResult result;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        result.error = "cannot create a transfer";
        return result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    BodySink sink{&result.body, settings.maxBodySize};
    curl_slist* headers = nullptr;
    for (const auto& line : request.getHeaders())
        headers = curl_slist_append(headers, line.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.getUrl().c_str());
    // Signals are process-wide; a worker thread must never take them over.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings.caBundle) {
        curl_blob blob{const_cast<char*>(settings.caBundle->data()), settings.caBundle->size(),
                       CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.connectTimeout));
    // Fewer than one byte per second over the read time-out ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.readTimeout));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(settings.maxBodySize));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &checkStop);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stop));
    if (headers != nullptr)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.getRequestType() == HttpRequest::Type::POST) {
        const auto& data = request.getRequestData();
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, data.empty() ? "" : data.data());
    }

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.responseCode);
    result.succeed = code == CURLE_OK;
    if (!result.succeed) {
        if (sink.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
            result.error =
                "response body larger than " + std::to_string(settings.maxBodySize) + " bytes";
        } else {
            result.error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
        }
        result.body.clear();
        result.body.shrink_to_fit();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace stage
