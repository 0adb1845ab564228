/*
 * Runs the program by looking up its first argument in a shared list of commands and handing that
 * command the remaining arguments. Static registration objects supply the commands before main
 * starts. main answers help and version requests itself, and a missing or unknown name ends with
 * status 2.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/subcommand.h"
#include "tools/tool_jvm.h"
#include "tools/utf8_locale.h"

namespace pipa::tools {
// The local static is built on the first call, so registrations can use the list in whatever order
// their initialisers run.
std::vector<Subcommand>& subcommands() {
    static std::vector<Subcommand> list;
    return list;
}
}  // namespace pipa::tools

namespace {

void printUsage(FILE* out) {
    // A copy, so sorting for display leaves the shared list as it was.
    auto list = pipa::tools::subcommands();
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    std::fprintf(out,
                 "usage: pipa COMMAND [ARGS...]\n"
                 "       pipa --help | --version\n\nCommands:\n");
    for (const auto& command : list)
        std::fprintf(out, "  %-10s %s\n", command.name.c_str(), command.summary.c_str());
    std::fprintf(out,
                 "\n`pipa COMMAND --help` explains a command. Exit status: 0 success, 1 a score\n"
                 "or run that failed, 2 a usage error.\n");
}

int usageError(const std::string& what) {
    std::fprintf(stderr, "pipa: %s; try 'pipa --help'\n", what.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    pipa::tools::useUtf8Locale();
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h") {
        printUsage(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("pipa %s\n", PIPA_VERSION);
        return 0;
    }
    // A lone "-" is not taken for an option and goes on to the lookup.
    if (name.size() > 1 && name[0] == '-')
        return usageError("unknown option '" + name + "'");
    // For `pipa notes a.xml` the command receives just {"a.xml"}. The loop relies on endProcess
    // not returning, or control would reach the unknown-command error.
    for (const auto& command : pipa::tools::subcommands()) {
        if (command.name == name) {
            // A command may leave a Java VM running: the process ends orderly then.
            pipa::hostsim::endProcess(pipa::tools::withJniCheckVerdict(
                command.run(std::vector<std::string>(argv + 2, argv + argc))));
        }
    }
    return usageError("unknown command '" + name + "'");
}
