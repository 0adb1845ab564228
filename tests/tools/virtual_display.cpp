/*
 * Runs an Xvfb server as a child process and sends shell commands to it. The constructor checks
 * for the tools, forks the server and reads its display number from a pipe; it ends with either
 * name_ set or the reason in whyNot_. Callers therefore check ready() before they use run(), which
 * puts name_ into DISPLAY. stop() serves the destructor, the constructor's failure path and
 * callers alike, and resets pid_ so that a repeated call does nothing.
 */
#include "tests/tools/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace pipa::test {

namespace {
// Limits the whole start, not each wait for data.
constexpr int kStartSeconds = 30;

bool onPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}
}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
        if (!onPath(tool)) {
            whyNot_ = std::string(tool) + " is not installed (./run.sh deps installs xvfb, xdotool "
                                          "and imagemagick)";
            return;
        }
    }
    // Xvfb writes the display number it took to -displayfd once it accepts
    // connections: no number to guess, nothing to wait for by time.
    int ready[2];
    if (::pipe(ready) != 0) {
        whyNot_ = "no pipe for Xvfb";
        return;
    }
    // Xvfb takes width, height and colour depth: 1280 and 720 give "1280x720x24". The strings are
    // made before the fork, because the child of a process with several threads should not
    // allocate memory before exec.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(ready[1]);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test that was killed
        ::close(ready[0]);
        const int quiet = ::open("/dev/null", O_RDWR);
        ::dup2(quiet, 0);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                 "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    std::string number;
    bool ended = false;
    pollfd wait{ready[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    // The number can arrive in pieces, so reading goes on until the newline that ends it.
    while (pid_ > 0 && number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            break;
        char c[16];
        const ssize_t n = ::read(ready[0], c, sizeof c);
        // End of file means that the server has gone. It is seen only because the parent closed
        // its own copy of the write end above.
        if (n <= 0) {
            ended = true;
            break;
        }
        number.append(c, static_cast<size_t>(n));
    }
    ::close(ready[0]);
    // Only a number with its newline is complete: "99" and a newline become ":99".
    if (pid_ > 0 && !number.empty() && number.back() == '\n') {
        name_ = ":" + number.substr(0, number.size() - 1);
        return;
    }
    whyNot_ = pid_ <= 0 ? "Xvfb could not be run"
              : ended   ? "Xvfb ended without opening a display"
                        : "Xvfb opened no display within " + std::to_string(kStartSeconds) + " s";
    stop();
}

VirtualDisplay::~VirtualDisplay() {
    stop();
}

void VirtualDisplay::stop() {
    name_.clear();
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    bool done = false;
    // The server gets 200 waits of 25 ms, about 5 seconds, to end on SIGTERM before SIGKILL
    // follows.
    for (int i = 0; i < 200 && !done; ++i) {
        // With WNOHANG the result is 0 while the child still runs; its pid or an error ends the
        // wait.
        done = ::waitpid(pid_, &status, WNOHANG) != 0;
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!done) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

int VirtualDisplay::run(const std::string& command, std::string* out) const {
    const std::string line = "export DISPLAY=" + name_ + "; " + command;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t n;
    // Output is read even when nobody wants it, since a command that fills the pipe would
    // otherwise block.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        if (out != nullptr)
            out->append(buffer, n);
    }
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool eventually(double seconds, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // The condition is asked before the clock is read, so it is tried at least once even with
        // 0 seconds.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace pipa::test
