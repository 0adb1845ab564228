/*
 * Keeps the base URL in a function-local static, so it is initialised before its first use.
 */
#include "core/net/content_server.h"

namespace {

std::string& baseUrl() {
    static std::string url = ContentServer::kDefaultBaseUrl;
    return url;
}

}  // namespace

const std::string& ContentServer::getBaseUrl() {
    return baseUrl();
}

void ContentServer::setBaseUrl(const std::string& url) {
    baseUrl() = url;
}
