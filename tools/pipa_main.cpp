#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/subcommand.h"
#include "tools/tool_jvm.h"

namespace pipa::tools {
std::vector<Subcommand>& subcommands() {
    static std::vector<Subcommand> list;
    return list;
}
}  // namespace pipa::tools

namespace {
void printHelp() {
    auto list = pipa::tools::subcommands();
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    std::printf("usage: pipa COMMAND [ARGS...]\n\nCommands:\n");
    for (const auto& command : list)
        std::printf("  %-10s %s\n", command.name.c_str(), command.summary.c_str());
    std::printf("\n`pipa COMMAND --help` explains a command.\n");
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        printHelp();
        return argc < 2 ? 2 : 0;
    }
    std::string name = argv[1];
    for (const auto& command : pipa::tools::subcommands()) {
        if (command.name == name)
            return pipa::tools::withJniCheckVerdict(
                command.run(std::vector<std::string>(argv + 2, argv + argc)));
    }
    std::fprintf(stderr, "pipa: unknown command '%s'\n", name.c_str());
    printHelp();
    return 2;
}
