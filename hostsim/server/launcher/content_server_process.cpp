/*
 * Runs a Java server jar as a child process and talks to it over HTTP through libcurl. Both
 * constructors build an argument list for start(), which ties two pipes to the child's standard
 * input and output, spawns it and reads its port from the first line it prints. A port above 0
 * marks success: get() refuses to work without it, and armFault(), requestCount() and reset() go
 * through get(). The input pipe stays open until the destructor closes it to end the child.
 */
#include "hostsim/server/launcher/content_server_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "stage/curl_library.h"

extern char** environ;

namespace pipa::hostsim {

namespace {

constexpr int kStartWaitMs = 60000;

// Reads the "PORT n" line the server prints once it listens; 0 on failure.
int readPort(int fd) {
    std::string line;
    char c = 0;
    while (line.size() < 256) {
        pollfd p{fd, POLLIN, 0};
        // The time limit applies to each byte, not to the whole line.
        if (poll(&p, 1, kStartWaitMs) <= 0)
            return 0;
        if (read(fd, &c, 1) != 1)
            return 0;
        if (c == '\n')
            break;
        line += c;
    }
    if (line.rfind("PORT ", 0) != 0)
        return 0;
    // "PORT 8080" is read from offset 5 and gives 8080; text that is not a number gives 0, the
    // failure value.
    return std::atoi(line.c_str() + 5);
}

// libcurl may call this several times for one body, so it appends. Returning a number other than
// the bytes offered would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::string escape(const std::string& text) {
    const stage::CurlLibrary& curl = stage::curlLibrary();
    if (!curl.usable())
        return std::string();
    // A path prefix may itself hold '?' or '&', which would split the query: "/a?b=1" becomes
    // "%2Fa%3Fb%3D1".
    char* escaped = curl.easyEscape(nullptr, text.c_str(), static_cast<int>(text.size()));
    std::string out = escaped != nullptr ? escaped : "";
    curl.free(escaped);
    return out;
}

}  // namespace

std::string ContentServerProcess::fixturesDir() {
    return PIPA_CONTENT_SERVER_FIXTURES;
}

ContentServerProcess::ContentServerProcess(const std::string& tlsDir) : tlsDir_(tlsDir) {
    std::vector<std::string> args = {"--root", fixturesDir()};
    if (!tlsDir.empty()) {
        args.push_back("--tls-dir");
        args.push_back(tlsDir);
    }
    start(args);
}

ContentServerProcess::ContentServerProcess(const std::string& root,
                                           const std::string& extraAttachmentId,
                                           const std::string& extraAttachmentFile) {
    std::vector<std::string> args = {"--root", root};
    if (!extraAttachmentId.empty()) {
        args.push_back("--attachment");
        args.push_back(extraAttachmentId + "=" + extraAttachmentFile);
    }
    start(args);
}

void ContentServerProcess::start(const std::vector<std::string>& serverArgs) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0)
        return;
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    std::vector<std::string> args = {PIPA_JAVA_EXECUTABLE, "-Xshare:auto", "-jar",
                                     PIPA_CONTENT_SERVER_JAR};
    args.insert(args.end(), serverArgs.begin(), serverArgs.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change until posix_spawn() returns.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    // If the child kept the write end of its own input, it would never see that input close.
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept fromChild[1], the pipe would stay open after the child's death and
    // readPort() would wait out its time limit.
    close(toChild[0]);
    close(fromChild[1]);
    if (spawned != 0) {
        // pid_ has no defined value after a failed spawn; -1 keeps the destructor from waiting for
        // or killing another process.
        pid_ = -1;
        close(toChild[1]);
        close(fromChild[0]);
        return;
    }
    stdinFd_ = toChild[1];
    port_ = readPort(fromChild[0]);
    close(fromChild[0]);
    // Without a port isRunning() is false, but pid_ and stdinFd_ stay set, so the destructor still
    // ends and reaps the child.
    if (port_ <= 0)
        port_ = 0;
}

ContentServerProcess::~ContentServerProcess() {
    if (stdinFd_ >= 0)
        close(stdinFd_);  // the server stops when its input closes
    if (pid_ > 0) {
        // Give it a moment to stop by itself, then end it.
        for (int i = 0; i < 50; ++i) {
            // Polls 50 times, 20 ms apart, so for about one second. A result equal to pid_ means
            // the child has ended and is reaped.
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                return;
            usleep(20000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string ContentServerProcess::baseUrl() const {
    // The TLS certificate names localhost only; plain HTTP uses the address.
    return std::string(tlsDir_.empty() ? "http://127.0.0.1:" : "https://localhost:") +
           std::to_string(port_);
}

std::string ContentServerProcess::caFile() const {
    if (tlsDir_.empty())
        return std::string();
    return tlsDir_ + (tlsDir_.back() == '/' ? "" : "/") + "ca.pem";
}

bool ContentServerProcess::get(const std::string& pathAndQuery, std::string& body, long* status) {
    if (!isRunning())
        return false;
    const stage::CurlLibrary& curl = stage::curlLibrary();
    CURL* handle = curl.usable() ? curl.easyInit() : nullptr;
    if (handle == nullptr)
        return false;
    std::string url = baseUrl() + pathAndQuery;
    std::string ca = caFile();
    curl.easySetopt(handle, CURLOPT_URL, url.c_str());
    curl.easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(handle, CURLOPT_TIMEOUT, 30L);
    if (!ca.empty())
        curl.easySetopt(handle, CURLOPT_CAINFO, ca.c_str());
    curl.easySetopt(handle, CURLOPT_WRITEFUNCTION, &collect);
    curl.easySetopt(handle, CURLOPT_WRITEDATA, &body);
    // True for any finished exchange, a 404 included, which is why the control calls also compare
    // the status with 200. The body is added to what the string already holds.
    bool ok = curl.easyPerform(handle) == CURLE_OK;
    long code = 0;
    curl.easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    if (status != nullptr)
        *status = code;
    curl.easyCleanup(handle);
    return ok;
}

bool ContentServerProcess::armFault(const std::string& pathPrefix, const std::string& fault,
                                    int times) {
    std::string body;
    long status = 0;
    return get("/control/fault?path=" + escape(pathPrefix) + "&fault=" + escape(fault) +
                   "&times=" + std::to_string(times),
               body, &status) &&
           status == 200;
}

long ContentServerProcess::requestCount(const std::string& pathPrefix) {
    std::string body;
    long status = 0;
    if (!get("/control/count?path=" + escape(pathPrefix), body, &status) || status != 200)
        return -1;
    return std::atol(body.c_str());
}

bool ContentServerProcess::reset() {
    std::string body;
    long status = 0;
    return get("/control/reset", body, &status) && status == 200;
}

}  // namespace pipa::hostsim
