#include "tools/scratch_dir.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace pipa::tools {

namespace {

// The one scratch folder of the process, for the signal handler: a tool that
// is interrupted (Ctrl-C, SIGTERM, a time-out) leaves nothing behind either.
char g_pending[4096] = {0};

void removeOnSignal(int signal) {
    if (g_pending[0] != '\0') {
        std::error_code ignored;
        std::filesystem::remove_all(g_pending, ignored);
        g_pending[0] = '\0';
    }
    // Then end as the signal would have ended the process.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void watchSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction action {};
        action.sa_handler = removeOnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

ScratchDir::ScratchDir(const char* prefix) {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / (std::string(prefix) + "-XXXXXX")).string();
    if (!error && ::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern + "/";
        if (g_pending[0] == '\0' && path_.size() < sizeof g_pending) {
            std::memcpy(g_pending, path_.c_str(), path_.size() + 1);
            watchSignals();
        }
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) {
        if (path_ == g_pending)
            g_pending[0] = '\0';
        std::filesystem::remove_all(path_, ignored);
    }
}

}  // namespace pipa::tools
