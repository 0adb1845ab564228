// `pipa demo`: runs the app headless on the desktop host, inside this process.
#include <string>
#include <vector>

#include "tools/desktop_host_runner.h"
#include "tools/subcommand.h"

namespace {

int runDemo(const std::vector<std::string>& userArgs) {
    std::vector<std::string> args = {"--seconds", "6"};
    args.insert(args.end(), userArgs.begin(), userArgs.end());
    return pipa::tools::runDesktopHost(args, "pipa demo");
}

pipa::tools::Registration registration({
    "demo",
    "run the app headless on the desktop host (pipa demo --help lists its options)",
    runDemo,
});

}  // namespace
