// `pipa demo`: the whole app on the desktop host, inside this process, with a
// content server of its own: a learner takes the road from the loading screen
// to closing the app, and every stage leaves a snapshot.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <string>
#include <vector>

#include "hostsim/server/launcher/content_server_process.h"
#include "stage/log.h"
#include "tools/app_run.h"
#include "tools/demo_out_dir.h"
#include "tools/desktop_host_runner.h"
#include "tools/subcommand.h"
#include "tools/tool_options.h"

namespace {

// The last line leads into the host's own option list: runDemo has the host print its help
// straight after this text.
const char* const kHelp =
    "usage: pipa demo [--server URL | --content DIR] [--song-file FILE] [--no-tour]\n"
    "                 [desktop host options]\n"
    "\n"
    "Runs the app headless on the desktop host. A content server of its own serves\n"
    "examples/server (or DIR) on a loopback port, unless --server points at one.\n"
    "A learner takes the whole road on the frame clock: loading, the privacy\n"
    "agreement, home with the ad and tips, the library choosing a song, its loading\n"
    "overlay and score pages, the demonstration to its end, the full view, a\n"
    "favourite marked and unmarked, practice with one mistake, the exit dialogs and\n"
    "two back-key presses closing the app. Writes to pipa-demo-out/ in the current\n"
    "folder: a numbered snapshot per stage, demo.wav, trace.jsonl and summary.txt,\n"
    "the app's own folder app/, and demo-files.txt naming all of them; and ends\n"
    "with the summary. A stage not reached is exit status 1.\n"
    "The next run into the same folder deletes what demo-files.txt names and\n"
    "nothing else. A folder holding app/, NN-*.png, demo.wav, trace.jsonl or\n"
    "summary.txt that it does not name is refused (exit status 2), untouched.\n"
    "\n"
    "  --server URL      use a running content server instead of our own\n"
    "  --content DIR     serve DIR (laid out like examples/server) instead\n"
    "  --song-file FILE  the learner chooses FILE, served as a song without pages\n"
    "  -o, --out DIR     write there instead of pipa-demo-out/\n"
    "  --no-tour         only the scripted events given (--tap, --song, ...),\n"
    "                    for --seconds (default 6)\n"
    "  --verbose         also the engine's log lines and the content server's\n"
    "                    address, on stderr\n"
    "\n"
    "The desktop host's own options follow; later ones win over the demo's:\n";

// Every demo is a first launch with nothing cached (the agreement is asked for
// and every download happens): the earlier run's files go, and only those.
// False (with a message) when the folder holds demo-like files of someone else.
bool forgetEarlierRun(const std::string& out, bool tour, int& status) {
    pipa::tools::DemoOutDir dir(out);
    // Asked before startRun, which rewrites the manifest this comparison rests on. If demo.wav
    // lies in the folder and demo-files.txt does not name it, the run ends here with status 2 and
    // nothing deleted.
    const std::vector<std::string> strangers = dir.strangers();
    if (!strangers.empty()) {
        std::string names;
        for (const std::string& name : strangers) names += (names.empty() ? "" : ", ") + name;
        std::fprintf(stderr,
                     "pipa demo: --out %s holds %s, which no earlier demo wrote; nothing was "
                     "deleted (move them or choose another folder)\n",
                     out.c_str(), names.c_str());
        status = 2;
        return false;
    }
    // These names must match the paths runDemo hands to the host. app/ is written with or without
    // the tour, the other three only with it. A new output file needs its name here and in
    // DemoOutDir::isDemoName; otherwise the next run neither deletes it nor notices it.
    std::vector<std::string> names = {"app/"};
    if (tour)
        names.insert(names.end(), {"demo.wav", "trace.jsonl", "summary.txt"});
    std::string error;
    // A failure here is one of the file system, hence status 1 where the refusal above gives 2.
    // Some of the earlier files may already be gone by then.
    if (!dir.startRun(names, error)) {
        std::fprintf(stderr, "pipa demo: %s\n", error.c_str());
        status = 1;
        return false;
    }
    return true;
}

// Returns 2 for bad options or a refused folder, 1 when the folder, the earlier files or the
// content server fail, and otherwise the host's own exit status.
int runDemo(const std::vector<std::string>& userArgs) {
    pipa::tools::ToolCommandLine line("pipa demo", pipa::tools::appRunValueOptions(),
                                      {"--no-tour", "--verbose"});
    line.addAlias("-o", "--out");
    line.passOthersOn();  // to the desktop host, which checks them
    // A negative status means go on; zero or more ends the command. Zero stands for a help
    // request, which goes on to the host for the second half of the text.
    if (int status = line.parse(userArgs, kHelp, {}); status >= 0) {
        if (status != 0)
            return status;
        // The Java side does not write through C's stdout buffer, so without this flush its option
        // list could come out ahead of our help.
        std::fflush(stdout);
        return pipa::tools::runDesktopHost({"--program", "pipa demo", "--help"}, "pipa demo");
    }
    pipa::tools::AppRunOptions demo;
    demo.out = "pipa-demo-out/";
    if (!pipa::tools::readAppRunOptions(line, demo))
        return 2;
    const bool tour = !line.has("--no-tour");

    // The app is given absolute paths, as the platform gives them.
    const std::string out = pipa::tools::absoluteFolder(demo.out);
    std::error_code error;
    const std::string writable = out + "app/";
    // Creates the output folder but not app/ inside it. A folder that already exists is no error,
    // so repeated runs pass. It must come before forgetEarlierRun, which opens the manifest in
    // this folder.
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "pipa demo: --out %s: %s\n", out.c_str(), error.message().c_str());
        return 1;
    }
    int status = 0;
    // Comes before a content server is asked for, so a refused folder ends the run without one.
    if (!forgetEarlierRun(out, tour, status))
        return status;
    stage::setPlatformLogMuted(!demo.verbose);

    // Held in runDemo's own scope so that a server stored here lives until the host has returned;
    // a narrower scope would destroy it while the app still needs it.
    std::unique_ptr<pipa::hostsim::ContentServerProcess> ownServer;
    const std::string server = pipa::tools::contentServerUrl(demo, ownServer, "pipa demo");
    if (server.empty())
        return 1;

    // runDesktopHost puts its defaults ahead of these, so this --writable replaces its demo-out
    // folder.
    std::vector<std::string> args = {"--program", "pipa demo", "--writable", writable,
                                      "--server",  server,      "--novice",   "true"};
    if (tour) {
        args.insert(args.end(),
                    {"--tour", "--out", out, "--seconds", "1800", "--user-id", "7", "--nickname",
                     "小琴", "--ads", pipa::tools::kHomeAds, "--tips", pipa::tools::kHomeTips,
                     "--wav", out + "demo.wav", "--trace", out + "trace.jsonl", "--summary",
                     out + "summary.txt", "--manifest", out + pipa::tools::DemoOutDir::kManifest});
        for (const std::vector<std::string>& more :
             {pipa::tools::libraryArgs(demo), pipa::tools::userSongArgs(demo, "--tour-song")})
            args.insert(args.end(), more.begin(), more.end());
    }
    if (demo.verbose)
        std::fprintf(stderr, "pipa demo: content server %s; snapshots go to %s\n", server.c_str(),
                     out.c_str());
    // The user's host options travel as a separate list, not appended to args: the runner places
    // them behind its --user-options marker, where the host lets them override and refuses one
    // given twice.
    return pipa::tools::runDesktopHost(args, "pipa demo", demo.rest);
}

// Constructed during static initialization, which enters the command before main runs. runDemo is
// local to this file, so this object is its only way to the outside.
pipa::tools::Registration registration({
    "demo",
    "the whole app headless on the desktop host, a learner taking its road",
    runDemo,
});

}  // namespace
