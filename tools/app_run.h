#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hostsim/server/launcher/content_server_process.h"
#include "tools/tool_options.h"

// What `pipa demo` and `pipa play` share: the options that choose the content
// and the learner's own song, the folder they write to, and the content server
// of our own that serves them unless --server names another.
namespace pipa::tools {

// The user's score is served under this id (song, attachment and pages id).
constexpr const char* kUserSongId = "900001";
// The host's ad and tips texts, naming our content server as {base}.
constexpr const char* kHomeAds =
    R"({"home":[{"link":"{base}/news/ad","img":"{base}/pictures/ad_home.png"}]})";
constexpr const char* kHomeTips = R"({"home":[{"title":"新曲上线：茉莉花","link":"{base}/news/tips"}]})";

struct AppRunOptions {
    std::string server;
    std::string content = hostsim::ContentServerProcess::fixturesDir();
    std::string songFile;
    std::string out;
    bool verbose = false;
    std::vector<std::string> rest;  // for the desktop host
};

// The value options and flags both tools take, for their ToolCommandLine.
std::vector<std::string> appRunValueOptions();

// Takes the shared options out of a parsed line (`out` keeps its default when
// --out is not given); false after the one line that names a bad one.
bool readAppRunOptions(const ToolCommandLine& line, AppRunOptions& options);

// `folder` as an absolute path ending in '/', as the app is given its paths.
std::string absoluteFolder(const std::string& folder);

// The content server's base URL: --server's, or that of a server of our own
// started into `own` (serving the user's song too). Empty, after one line on
// stderr, when ours did not start.
std::string contentServerUrl(const AppRunOptions& options,
                             std::unique_ptr<hostsim::ContentServerProcess>& own, const char* tool);

// Our content folder's song library, when our own server serves it: the host's
// "--library FILE", or nothing.
std::vector<std::string> libraryArgs(const AppRunOptions& options);

// The user's song as the desktop host's `songOption` ("--tour-song",
// "--library-song") takes it; nothing without --song-file.
std::vector<std::string> userSongArgs(const AppRunOptions& options, const char* songOption);

}  // namespace pipa::tools
