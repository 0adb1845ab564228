/*
 * Balances the reference counts: a response keeps its request alive, and a request its user data.
 */
#include "stage/http_request.h"

namespace stage {

HttpRequest::~HttpRequest() {
    safeRelease(userData_);
}

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {
    if (request_ != nullptr)
        request_->retain();
}

HttpResponse::~HttpResponse() {
    safeRelease(request_);
}

}  // namespace stage
