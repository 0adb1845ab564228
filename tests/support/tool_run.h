#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace pipa::test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the real `pipa` with the arguments (each passed as one word), with the
// engine's log on as a user has it and its VM under -Xcheck:jni (misuse fails
// the run); stderr is kept in a file of `dir`, and `err` is that text without
// the checker's own reports on the VM's signal handlers.
// `environment` adds NAME=VALUE settings to the tool's environment.
ToolRun runPipa(const TempDir& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& environment = {});

std::vector<std::string> lines(const std::string& text);

// A tool's stdout as JSON objects, one a line; a line that is no JSON object
// fails the calling test.
std::vector<rapidjson::Document> parseLines(const std::string& out);

}  // namespace pipa::test
