#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace pipa::tools {

// A subcommand of build/bin/pipa. Each tool file registers one with a static
// Registration, so adding a tool never touches the dispatcher.
struct Subcommand {
    std::string name;
    std::string summary;                                           // one line for `pipa --help`
    std::function<int(const std::vector<std::string>& args)> run;  // args after the name
};

std::vector<Subcommand>& subcommands();

struct Registration {
    explicit Registration(Subcommand command) { subcommands().push_back(std::move(command)); }
};

// For a tool that takes exactly one FILE: -1 when `args` is that, otherwise the
// exit status, after printing `help` (to stdout when asked for, else stderr).
inline int helpOrUsageStatus(const std::vector<std::string>& args, const char* help) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(help, stdout);
        return 0;
    }
    if (args.size() != 1) {
        std::fputs(help, stderr);
        return 2;
    }
    return -1;
}

}  // namespace pipa::tools
