#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace pipa::test {

// A program the test runs beside itself, its output going to files. It never
// outlives the object: what still runs then is ended (SIGTERM, then SIGKILL).
class ChildProcess {
public:
    // `argv[0]` is searched on PATH; `environment` adds NAME=VALUE settings
    // (an empty VALUE removes the name) to this process's own.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& stdoutFile, const std::string& stderrFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits at most `seconds` for the program to end. True when it has: then
    // `status` is its exit status, or -1 when a signal ended it.
    bool waitForExit(double seconds, int& status);
    // Ends it now (SIGTERM, SIGKILL after a grace time) and reaps it.
    void stop();

private:
    pid_t pid_ = -1;
};

}  // namespace pipa::test
