// `pipa play`: the whole app in a desktop window, live: the mouse is the
// finger, the speakers play the pipa, and a content server of its own serves
// the library's songs.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "hostsim/server/launcher/content_server_process.h"
#include "stage/log.h"
#include "tools/app_run.h"
#include "tools/desktop_host_runner.h"
#include "tools/subcommand.h"
#include "tools/tool_options.h"

namespace {

// The text ends in a colon because runPlay has the desktop host print its own option list directly
// after it.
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

// The run lasts until the window closes.
constexpr const char* kAYear = "31536000";

// Checks whatever can fail cheaply first (options, display, folder), then gets a server address,
// and last hands over to the desktop host, whose result becomes the exit status.
int runPlay(const std::vector<std::string>& userArgs) {
    pipa::tools::ToolCommandLine line("pipa play", pipa::tools::appRunValueOptions(),
                                      {"--verbose"});
    // The alias and the pass-on rule have to be set before parse(), which works by them.
    line.addAlias("-o", "--out");
    line.passOthersOn();  // to the desktop host, which checks them
    // Status 0 means help was asked for, which still needs the host's half; any other status of 0
    // or more is returned at once.
    if (int status = line.parse(userArgs, kHelp, {}); status >= 0) {
        if (status != 0)
            return status;
        // Pushes out play's half of the help before the host writes its own, so the two cannot
        // change places.
        std::fflush(stdout);
        return pipa::tools::runDesktopHost({"--program", "pipa play", "--help"}, "pipa play");
    }
    pipa::tools::AppRunOptions play;
    // The default is set before the options are read, so that an --out from the user can replace
    // it.
    play.out = "pipa-play-out/";
    if (!pipa::tools::readAppRunOptions(line, play))
        return 2;
    // Said before anything starts; the host says it too where the toolkit finds no display.
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as unset.
    if (display == nullptr || *display == '\0') {
        std::fprintf(stderr, "pipa play: no display to open a window on (DISPLAY is not set)\n");
        return 2;
    }

    // The folder must come back with a trailing slash, since "app" is appended directly:
    // .../pipa-play-out/ becomes .../pipa-play-out/app.
    const std::string out = pipa::tools::absoluteFolder(play.out);
    std::error_code error;
    // With an error_code this call reports failure instead of throwing, and a folder that already
    // exists is no error, so a second run finds the app's files again.
    std::filesystem::create_directories(out + "app", error);
    if (error) {
        std::fprintf(stderr, "pipa play: --out %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }

    // Owned by this function so that a server started for this run lives until runDesktopHost has
    // returned. Moving it into a narrower scope would stop the server under the running app.
    std::unique_ptr<pipa::hostsim::ContentServerProcess> ownServer;
    const std::string server = pipa::tools::contentServerUrl(play, ownServer, "pipa play");
    if (server.empty())
        return 1;

    // Mostly option and value pairs; --window and --realtime stand alone. kAYear is 365 * 86400 =
    // 31536000 seconds, a bound that leaves closing the window as the practical end of the run.
    std::vector<std::string> args = {
        "--program", "pipa play", "--writable", out + "app/", "--server", server, "--window",
        "--realtime", "--seconds", kAYear, "--novice", "true", "--user-id", "7", "--nickname",
        "小琴", "--ads", pipa::tools::kHomeAds, "--tips", pipa::tools::kHomeTips};
    // Appended after the fixed arguments.
    for (const std::vector<std::string>& more :
         {pipa::tools::libraryArgs(play), pipa::tools::userSongArgs(play, "--library-song")})
        args.insert(args.end(), more.begin(), more.end());
    if (play.verbose) {
        std::fprintf(stderr, "pipa play: content server %s; the app's folder is %sapp/\n",
                     server.c_str(), out.c_str());
    }
    stage::setPlatformLogMuted(!play.verbose);
    // The user's own host options travel separately in play.rest; the help text promises that they
    // win over the ones built here.
    return pipa::tools::runDesktopHost(args, "pipa play", play.rest);
}

// Makes runPlay reachable as `pipa play`; the summary is what the command list shows.
pipa::tools::Registration registration({
    "play",
    "the app in a window: the mouse is the finger, the speakers play",
    runPlay,
});

}  // namespace
