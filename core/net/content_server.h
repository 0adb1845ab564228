#pragma once

#include <string>

// The one setting naming the content server: JSON requests through the host and
// attachment downloads both start with it. Paths and query keys are appended.
class ContentServer {
public:
    // A placeholder that can never resolve; the app, the desktop host and the
    // tests set the real address.
    static constexpr const char* kDefaultBaseUrl = "https://content.pipa-server.invalid";

    static const std::string& getBaseUrl();
    static void setBaseUrl(const std::string& baseUrl);
};
