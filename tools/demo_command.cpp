// `pipa demo`: runs the app headless on the desktop host, inside this process,
// and keeps snapshots of the moments it passes through.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/desktop_host_runner.h"
#include "tools/subcommand.h"

namespace {

int runDemo(const std::vector<std::string>& userArgs) {
    const std::string out = std::string(PIPA_BINARY_DIR) + "/demo-out/";
    ::mkdir(out.c_str(), 0755);
    // Every demo is a first launch, so the privacy agreement is asked for.
    std::remove((out + "UserDefault.store").c_str());
    // Loading with its progress, waiting for the agreement, then the home screen.
    std::vector<std::string> args = {"--seconds",  "6",
                                     "--snapshot", "0.4:" + out + "1-loading.png",
                                     "--snapshot", "0.9:" + out + "2-agreement.png",
                                     "--snapshot", "3.0:" + out + "3-home.png"};
    args.insert(args.end(), userArgs.begin(), userArgs.end());
    std::printf("pipa demo: snapshots go to %s\n", out.c_str());
    return pipa::tools::runDesktopHost(args, "pipa demo");
}

pipa::tools::Registration registration({
    "demo",
    "run the app headless on the desktop host (pipa demo --help lists its options)",
    runDemo,
});

}  // namespace
