#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pipa::tools {

// A subcommand of build/bin/pipa. Each tool file registers one with a static
// Registration, so adding a tool never touches the dispatcher. A tool reads
// its own arguments (see ToolCommandLine) and returns its exit status: 0
// success, 1 a score or run that failed, 2 a usage error.
struct Subcommand {
    std::string name;
    std::string summary;                                           // one line for `pipa --help`
    std::function<int(const std::vector<std::string>& args)> run;  // args after the name
};

std::vector<Subcommand>& subcommands();

struct Registration {
    explicit Registration(Subcommand command) { subcommands().push_back(std::move(command)); }
};

}  // namespace pipa::tools
