/*
 * Starts a program with its input from /dev/null and its output in files, then polls for its end
 * or stops it. The process id carries the state: positive while a child is still to be reaped, -1
 * otherwise. Once `waitForExit` has reaped the child, `stop` and the destructor therefore do
 * nothing and cannot signal a process that has since taken over the number.
 */
#include "tests/tools/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

extern char** environ;

namespace pipa::test {

namespace {
// This process's environment with the settings applied, as exec takes it.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& settings) {
    std::map<std::string, std::string> values;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Keyed by name, so a setting replaces the inherited entry instead of standing beside it.
        values[entry.substr(0, entry.find('='))] = entry;
    }
    for (const std::string& setting : settings) {
        const size_t eq = setting.find('=');
        const std::string name = setting.substr(0, eq);
        // Both "NAME" and "NAME=" remove the variable.
        if (eq == std::string::npos || eq + 1 == setting.size())
            values.erase(name);
        else
            values[name] = setting;
    }
    std::vector<std::string> merged;
    for (const auto& entry : values) merged.push_back(entry.second);
    return merged;
}
}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           const std::string& stdoutFile, const std::string& stderrFile) {
    if (argv.empty())
        return;
    // Everything the child needs is made before fork: the test may have other
    // threads (a VM), and a forked child may only exec.
    const std::vector<std::string> env = mergedEnvironment(environment);
    // These hold pointers into `argv` and `env`, whose strings must stay unchanged until the fork.
    std::vector<char*> words, envp;
    for (const std::string& a : argv) words.push_back(const_cast<char*>(a.c_str()));
    words.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Close-on-exec shuts these descriptors in the new program, while the copies dup2 makes as 0,
    // 1 and 2 stay open.
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in >= 0 && out >= 0 && err >= 0) {
        pid_ = ::fork();
        // A failed exec ends the child with 127, so for a program that is not found `started` is
        // still true and `waitForExit` reports 127.
        if (pid_ == 0) {
            // Should the test itself be killed, the program goes with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execvpe(words[0], words.data(), envp.data());
            ::_exit(127);
        }
    }
    for (int fd : {in, out, err}) {
        if (fd >= 0)
            ::close(fd);
    }
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::waitForExit(double seconds, int& status) {
    if (pid_ <= 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int raw = 0;
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        // waitpid gives 0 while the child runs; an error also ends the wait, with status -1. The
        // child is looked at before the clock, so a wait of 0 seconds still polls once.
        if (done == pid_ || done < 0) {
            pid_ = -1;
            status = done > 0 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ChildProcess::stop() {
    if (pid_ <= 0)
        return;
    int status = 0;
    ::kill(pid_, SIGTERM);
    if (waitForExit(10, status))
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace pipa::test
