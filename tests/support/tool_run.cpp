/*
 * Runs the pipa binary through a shell and returns its exit status, stdout and stderr. The words
 * are quoted into one command line; stdout comes through a pipe, while stderr goes to a file in
 * the test's directory that is read once the command has ended. The line splitter serves both the
 * filter on stderr and the JSON parser.
 */
#include "tests/support/tool_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace pipa::test {

namespace {
// Under -Xcheck:jni the VM checks its signal handlers from a thread of its own
// and may print a warning with an indented table of them, at any moment of a
// run. That is the checker's output, not the tool's: it is left out.
std::string withoutVmSignalReports(const std::string& err) {
    std::string kept;
    bool inReport = false;
    for (const std::string& line : lines(err)) {
        if (line.rfind("Warning: SIG", 0) == 0 && line.find("handler modified!") != std::string::npos) {
            inReport = true;
            continue;
        }
        // A report's table is dropped only directly after its warning. The first line that is
        // neither the heading nor indented ends the report, so indented lines elsewhere are kept.
        if (inReport && (line == "Signal Handlers:" || (!line.empty() && line[0] == ' ')))
            continue;
        inReport = false;
        kept += line + "\n";
    }
    return kept;
}

std::string quoted(const std::string& word) {
    std::string out = "'";
    // A quote in the word closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
}  // namespace

ToolRun runPipa(const TempDir& dir, const std::vector<std::string>& args,
                const std::vector<std::string>& environment) {
    std::string command = "env -u PIPA_QUIET_LOG PIPA_CHECK_JNI=1 ";
    for (const std::string& setting : environment) command += quoted(setting) + " ";
    command += quoted(std::string(PIPA_BINARY_DIR) + "/bin/pipa");
    for (const std::string& a : args) command += " " + quoted(a);
    // With stderr in a file there is one pipe to drain, so a long log cannot block the tool.
    command += " 2>" + quoted(dir.file("stderr.txt"));
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = withoutVmSignalReports(dir.read("stderr.txt"));
    return run;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::vector<rapidjson::Document> parseLines(const std::string& out) {
    std::vector<rapidjson::Document> docs;
    for (const std::string& line : lines(out)) {
        docs.emplace_back();
        docs.back().Parse(line.c_str());
        EXPECT_FALSE(docs.back().HasParseError()) << line;
        EXPECT_TRUE(docs.back().IsObject()) << line;
    }
    return docs;
}

}  // namespace pipa::test
