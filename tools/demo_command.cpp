// `pipa demo`: runs the app headless on the desktop host, inside this process,
// and keeps snapshots of the moments it passes through.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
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
    // A shorter run (a later --seconds wins) keeps only the moments it reaches.
    double seconds = 6;
    for (size_t i = 0; i + 1 < userArgs.size(); ++i) {
        if (userArgs[i] == "--seconds")
            seconds = std::atof(userArgs[i + 1].c_str());
    }
    // Loading with its progress, waiting for the agreement, then the home screen.
    const struct {
        double at;
        const char* name;
    } moments[] = {{0.4, "1-loading.png"}, {0.9, "2-agreement.png"}, {3.0, "3-home.png"}};
    std::vector<std::string> args = {"--seconds", "6"};
    for (const auto& m : moments) {
        if (m.at < seconds) {
            args.push_back("--snapshot");
            args.push_back(std::to_string(m.at) + ":" + out + m.name);
        }
    }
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
