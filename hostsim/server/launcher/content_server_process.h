#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace pipa::hostsim {

// The content server (hostsim/server) as a child process on an ephemeral
// loopback port, with the fixtures of examples/server/. It ends with this object,
// and by itself should this process die (its standard input closes).
class ContentServerProcess {
public:
    // With a non-empty `tlsDir` the server speaks HTTPS with a certificate made
    // there at start-up; caFile() is then the PEM a client must trust.
    explicit ContentServerProcess(const std::string& tlsDir = std::string());
    // A server of another folder laid out like examples/server; a non-empty
    // `extraAttachmentId` serves `extraAttachmentFile` as that attachment.
    ContentServerProcess(const std::string& root, const std::string& extraAttachmentId,
                         const std::string& extraAttachmentFile);
    ~ContentServerProcess();
    ContentServerProcess(const ContentServerProcess&) = delete;
    ContentServerProcess& operator=(const ContentServerProcess&) = delete;

    bool isRunning() const { return port_ > 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
    std::string baseUrl() const;
    std::string caFile() const;

    // The next `times` requests whose path and query start with `pathPrefix` get
    // `fault` ("status:404", "delay:3000", "cut", "close", "jpeg", "notjson", "empty",
    // "endless", "silent", "sized:BYTES").
    bool armFault(const std::string& pathPrefix, const std::string& fault, int times = 1);
    // Requests seen whose path and query start with `pathPrefix`; -1 on failure.
    long requestCount(const std::string& pathPrefix);
    // Forgets counts, armed faults and favourites.
    bool reset();
    // GET of a path of the server; false when the exchange failed.
    bool get(const std::string& pathAndQuery, std::string& body, long* status = nullptr);

    static std::string fixturesDir();

private:
    void start(const std::vector<std::string>& serverArgs);

    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int port_ = 0;
    std::string tlsDir_;
};

}  // namespace pipa::hostsim
