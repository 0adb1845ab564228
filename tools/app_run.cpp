/*
 * Turns a parsed command line into AppRunOptions and derives from them what a run needs: a content
 * server's address and extra arguments for the desktop host. readAppRunOptions comes first, since
 * the later functions rely on its checks without repeating them. An empty `server` or `songFile`
 * means the option was not given, and that decides whether a server is started and which arguments
 * are produced.
 */
#include "tools/app_run.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/score_file.h"

namespace pipa::tools {

namespace {

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::string> appRunValueOptions() {
    return {"--server", "--content", "--song-file", "--out"};
}

bool readAppRunOptions(const ToolCommandLine& line, AppRunOptions& options) {
    options.verbose = line.has("--verbose");
    options.server = line.value("--server");
    // The present value is passed as the fallback, so the struct's default folder survives when
    // --content is absent.
    options.content = line.value("--content", options.content);
    options.songFile = line.value("--song-file");
    if (line.has("--out")) {
        const std::string v = line.value("--out");
        // An empty value stays empty, because adding a slash would turn it into the root folder.
        options.out = v.empty() || v.back() == '/' ? v : v + "/";
    }
    options.rest = line.passedOn();
    // The folder matters only when our own server reads it, so --server skips this check.
    if (options.server.empty() && !isFolder(options.content)) {
        line.usageError("--content " + options.content + ": not a folder");
        return false;
    }
    const std::string refusal =
        options.songFile.empty() ? std::string() : scoreFileRefusal(options.songFile);
    if (!refusal.empty()) {
        line.usageError("--song-file " + options.songFile + ": " + refusal);
        return false;
    }
    if (!options.songFile.empty() && !options.server.empty()) {
        line.usageError("--song-file is served by our own server, not --server");
        return false;
    }
    return true;
}

std::string absoluteFolder(const std::string& folder) {
    // With an error code the call does not throw; on failure the path is empty, and it stays empty
    // instead of becoming "/".
    std::error_code error;
    std::string path = std::filesystem::absolute(folder, error).string();
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

std::string contentServerUrl(const AppRunOptions& options,
                             std::unique_ptr<hostsim::ContentServerProcess>& own, const char* tool) {
    if (!options.server.empty())
        return options.server;
    // `own` keeps the process object alive after the return; with --server it is left untouched.
    own = std::make_unique<hostsim::ContentServerProcess>(
        options.content, options.songFile.empty() ? "" : kUserSongId, options.songFile);
    if (!own->isRunning()) {
        std::fprintf(stderr, "%s: the content server did not start\n", tool);
        return {};
    }
    return own->baseUrl();
}

std::vector<std::string> libraryArgs(const AppRunOptions& options) {
    const std::string library = options.content + "/library.tsv";
    if (!options.server.empty() || !isRegularFile(library))
        return {};
    return {"--library", library};
}

std::vector<std::string> userSongArgs(const AppRunOptions& options, const char* songOption) {
    if (options.songFile.empty())
        return {};
    // A score at "/tmp/tune.xml" gives "900001:900001:0:tune.xml".
    return {songOption, std::string(kUserSongId) + ":" + kUserSongId + ":0:" +
                            baseName(options.songFile)};
}

}  // namespace pipa::tools
