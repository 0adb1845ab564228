// `pipa play`: the whole app in a desktop window, live: the mouse is the
// finger, the speakers play the pipa, and a content server of its own serves
// the library's songs.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "hostsim/server/launcher/content_server_process.h"
#include "stage/log.h"
#include "tools/desktop_host_runner.h"
#include "tools/score_file.h"
#include "tools/subcommand.h"
#include "tools/tool_options.h"

namespace {

const char* const kHelp =
    "usage: pipa play [--server URL | --content DIR] [--song-file FILE] [-o DIR]\n"
    "                 [desktop host options]\n"
    "\n"
    "Opens a window that is the phone: the app runs in it in real time at 60 fps,\n"
    "from loading and the privacy agreement to home, the library and its songs,\n"
    "served by a content server of its own on a loopback port (examples/server or\n"
    "DIR) unless --server points at one. The frame is scaled to fit the screen with\n"
    "its aspect kept. The mouse is the finger: the left button touches, drags and\n"
    "lifts; the right button (or Shift with the left) is a second finger that rests\n"
    "where it went down, to hold the wheel-finger button while plucking. Esc is the\n"
    "back key; closing the window ends the app. The sounds play on the speakers,\n"
    "and the end of the run prints the time from a click to its sound.\n"
    "Needs a display: without one it says so and exits with status 2. Without an\n"
    "audio device it says so and the window plays silently.\n"
    "\n"
    "  --server URL      use a running content server instead of our own\n"
    "  --content DIR     serve DIR (laid out like examples/server) instead\n"
    "  --song-file FILE  the library lists FILE first, served as a song without pages\n"
    "  -o, --out DIR     the app's own folder is DIR/app/ (default pipa-play-out/),\n"
    "                    kept from one run to the next as on a phone\n"
    "  --verbose         also the engine's log lines and the content server's\n"
    "                    address, on stderr\n"
    "\n"
    "The desktop host's own options follow (--trace, --wav, --frame-size, --tap, ...);\n"
    "later ones win over play's:\n";

constexpr const char* kSongFileId = "900001";

const char* const kAds = R"({"home":[{"link":"{base}/news/ad","img":"{base}/pictures/ad_home.png"}]})";
const char* const kTips = R"({"home":[{"title":"新曲上线：茉莉花","link":"{base}/news/tips"}]})";
// The run lasts until the window closes.
constexpr const char* kAYear = "31536000";

struct PlayArgs {
    std::string server;
    std::string content = pipa::hostsim::ContentServerProcess::fixturesDir();
    std::string songFile;
    std::string out = "pipa-play-out/";
    bool verbose = false;
    std::vector<std::string> rest;  // for the desktop host
};

bool isDir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Takes play's own options out; false (with a message) for a bad one.
bool readArgs(const pipa::tools::ToolCommandLine& line, PlayArgs& out) {
    out.verbose = line.has("--verbose");
    out.server = line.value("--server");
    out.content = line.value("--content", out.content);
    out.songFile = line.value("--song-file");
    if (line.has("--out")) {
        const std::string v = line.value("--out");
        out.out = v.empty() || v.back() == '/' ? v : v + "/";
    }
    out.rest = line.passedOn();
    if (out.server.empty() && !isDir(out.content)) {
        line.usageError("--content " + out.content + ": not a folder");
        return false;
    }
    const std::string refusal =
        out.songFile.empty() ? std::string() : pipa::tools::scoreFileRefusal(out.songFile);
    if (!refusal.empty()) {
        line.usageError("--song-file " + out.songFile + ": " + refusal);
        return false;
    }
    if (!out.songFile.empty() && !out.server.empty()) {
        line.usageError("--song-file is served by our own server, not --server");
        return false;
    }
    return true;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int runPlay(const std::vector<std::string>& userArgs) {
    pipa::tools::ToolCommandLine line("pipa play", {"--server", "--content", "--song-file", "--out"},
                                      {"--verbose"});
    line.addAlias("-o", "--out");
    line.passOthersOn();  // to the desktop host, which checks them
    if (int status = line.parse(userArgs, kHelp, {}); status >= 0) {
        if (status != 0)
            return status;
        std::fflush(stdout);
        return pipa::tools::runDesktopHost({"--program", "pipa play", "--help"}, "pipa play");
    }
    PlayArgs play;
    if (!readArgs(line, play))
        return 2;
    // Said before anything starts; the host says it too where the toolkit finds no display.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "pipa play: no display to open a window on (DISPLAY is not set)\n");
        return 2;
    }

    std::error_code error;
    std::string out = std::filesystem::absolute(play.out, error).string();
    if (!out.empty() && out.back() != '/')
        out += '/';
    std::filesystem::create_directories(out + "app", error);
    if (error) {
        std::fprintf(stderr, "pipa play: --out %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }

    std::unique_ptr<pipa::hostsim::ContentServerProcess> ownServer;
    std::string server = play.server;
    if (server.empty()) {
        ownServer = std::make_unique<pipa::hostsim::ContentServerProcess>(
            play.content, play.songFile.empty() ? "" : kSongFileId, play.songFile);
        if (!ownServer->isRunning()) {
            std::fprintf(stderr, "pipa play: the content server did not start\n");
            return 1;
        }
        server = ownServer->baseUrl();
    }

    std::vector<std::string> args = {
        "--program", "pipa play", "--writable", out + "app/", "--server", server, "--window",
        "--realtime", "--seconds", kAYear, "--novice", "true", "--user-id", "7", "--nickname",
        "小琴", "--ads", kAds, "--tips", kTips};
    const std::string library = play.content + "/library.tsv";
    if (play.server.empty() && isFile(library))
        args.insert(args.end(), {"--library", library});
    if (!play.songFile.empty()) {
        args.insert(args.end(), {"--library-song", std::string(kSongFileId) + ":" + kSongFileId +
                                                       ":0:" + baseName(play.songFile)});
    }
    if (play.verbose) {
        std::fprintf(stderr, "pipa play: content server %s; the app's folder is %sapp/\n",
                     server.c_str(), out.c_str());
    }
    stage::setPlatformLogMuted(!play.verbose);
    return pipa::tools::runDesktopHost(args, "pipa play", play.rest);
}

pipa::tools::Registration registration({
    "play",
    "the app in a window: the mouse is the finger, the speakers play",
    runPlay,
});

}  // namespace
