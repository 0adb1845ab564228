/*
 * Turns one request and its settings into a libcurl easy handle, gathers the body through a write
 * callback and makes an HttpTransferResult of the final code. The constructor does all the set-up;
 * whoever drives the handle calls finish() once, because that moves the result out. A handle that
 * could not be made stays null and is reported by finish(). buildCaBundle() prepares the PEM text
 * that the settings carry.
 */
#include "stage/http_transfer.h"

#include <fstream>
#include <iterator>

#include "stage/http_request.h"
#include "stage/log.h"

namespace stage {

namespace {

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

const CurlLibrary& initHttpTransfers() {
    return curlLibrary();
}

std::shared_ptr<const std::string> buildCaBundle(const std::string& extraPath) {
    std::string extra;
    // Read first, so an unreadable extra file ends the call before a handle is made.
    if (!readFile(extraPath, extra)) {
        log("HttpClient: cannot read the CA file %s", extraPath.c_str());
        return nullptr;
    }
    std::string bundle;
    const CurlLibrary& curl = curlLibrary();
    CURL* probe = curl.usable() ? curl.easyInit() : nullptr;
    char* systemPath = nullptr;
    if (probe != nullptr && curl.easyGetinfo(probe, CURLINFO_CAINFO, &systemPath) == CURLE_OK &&
        systemPath != nullptr && !readFile(systemPath, bundle)) {
        // An unreadable system bundle is no failure: the result then holds the extra authorities
        // alone.
        bundle.clear();
    }
    if (probe != nullptr)
        curl.easyCleanup(probe);
    // Without this, the last PEM line of the system's bundle could run into the first line of the
    // extra file.
    if (!bundle.empty() && bundle.back() != '\n')
        bundle += '\n';
    bundle += extra;
    return std::make_shared<const std::string>(std::move(bundle));
}

size_t HttpTransfer::appendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    size_t bytes = size * count;
    // With a limit of 10 and 8 bytes held, a block of 2 still fits; a block of 3 would make 11 and
    // is refused whole. The flag lets finish() tell this case from other write errors.
    if (sink->body->size() + bytes > sink->limit) {
        sink->overLimit = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    sink->body->insert(sink->body->end(), data, data + bytes);
    return bytes;
}

HttpTransfer::HttpTransfer(const CurlLibrary& curl, const HttpRequest& request,
                           const HttpTransferSettings& settings)
    : curl_(curl), handle_(curl.usable() ? curl.easyInit() : nullptr) {
    sink_.limit = settings.maxBodySize;
    if (handle_ == nullptr)
        return;
    // libcurl does not copy the list, so it is kept in a member until the handle is gone.
    for (const auto& line : request.getHeaders())
        headers_ = curl_.slistAppend(headers_, line.c_str());

    curl_.easySetopt(handle_, CURLOPT_URL, request.getUrl().c_str());
    // Signals are process-wide; the transfer thread must never take them over.
    curl_.easySetopt(handle_, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps this address and that of sink_ below, so the object must stay where it is
    // until the handle is cleaned up.
    curl_.easySetopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_.easySetopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    // A connection of its own, closed at the end: on a reused one that the server
    // has closed, libcurl would silently send the request again.
    curl_.easySetopt(handle_, CURLOPT_FORBID_REUSE, 1L);
    curl_.easySetopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_.easySetopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings.caBundle) {
        // libcurl takes its own copy, so neither this local struct nor the shared text has to
        // outlive the call.
        curl_blob blob{const_cast<char*>(settings.caBundle->data()), settings.caBundle->size(),
                       CURL_BLOB_COPY};
        curl_.easySetopt(handle_, CURLOPT_CAINFO_BLOB, &blob);
    }
    // curl_easy_setopt is variadic and converts nothing: numbers must arrive as long, or as
    // curl_off_t for the _LARGE options.
    curl_.easySetopt(handle_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.connectTimeout));
    // Fewer than one byte per second over the read time-out ends the transfer...
    curl_.easySetopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_.easySetopt(handle_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.readTimeout));
    // ...and the deadline ends one that trickles just fast enough to pass that.
    if (settings.deadline > 0)
        curl_.easySetopt(handle_, CURLOPT_TIMEOUT_MS, 1000L * settings.deadline);
    // Ends the transfer as soon as the server announces too large a body; appendBody() catches one
    // whose length was not announced.
    curl_.easySetopt(handle_, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(settings.maxBodySize));
    curl_.easySetopt(handle_, CURLOPT_WRITEFUNCTION, &HttpTransfer::appendBody);
    curl_.easySetopt(handle_, CURLOPT_WRITEDATA, &sink_);
    if (headers_ != nullptr)
        curl_.easySetopt(handle_, CURLOPT_HTTPHEADER, headers_);
    if (request.getRequestType() == HttpRequest::Type::POST) {
        // libcurl reads the body from the request itself, which outlives the transfer.
        const auto& data = request.getRequestData();
        curl_.easySetopt(handle_, CURLOPT_POST, 1L);
        // The data is raw bytes without a terminator and may contain zeros, so libcurl needs the
        // length.
        curl_.easySetopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(data.size()));
        // data() of an empty vector may be null, which would make libcurl ask its read callback
        // for the body.
        curl_.easySetopt(handle_, CURLOPT_POSTFIELDS, data.empty() ? "" : data.data());
    }
}

HttpTransfer::~HttpTransfer() {
    // The handle still points at the header list, so it goes first. It must have left the multi
    // handle by now.
    if (handle_ != nullptr)
        curl_.easyCleanup(handle_);
    if (headers_ != nullptr)
        curl_.slistFreeAll(headers_);
}

HttpTransferResult HttpTransfer::finish(CURLcode code) {
    if (handle_ == nullptr) {
        result_.error = curl_.usable() ? "cannot create a transfer" : curl_.error;
        return std::move(result_);
    }
    // Read for failed transfers too: one cut off by the size limit after a 200 still reports 200.
    curl_.easyGetinfo(handle_, CURLINFO_RESPONSE_CODE, &result_.responseCode);
    result_.succeed = code == CURLE_OK;
    if (!result_.succeed) {
        // The limit shows up in two ways, as a write error from appendBody() or as libcurl's own
        // code; both get the same message.
        if (sink_.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
            result_.error = "response body larger than " + std::to_string(sink_.limit) + " bytes";
        } else {
            // libcurl does not fill the buffer for every error; the general text for the code
            // stands in.
            result_.error = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_.easyStrerror(code);
        }
        // A partial body is not handed on, and its memory is given back at once.
        result_.body.clear();
        result_.body.shrink_to_fit();
    }
    return std::move(result_);
}

}  // namespace stage
