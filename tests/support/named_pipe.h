#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace pipa::test {

// A named pipe in a temporary directory that never keeps a reader waiting for
// long: should anything open it and wait for a writer (or read and wait for
// data), a writer comes and goes, so that the reader sees an empty file and
// the test fails instead of hanging.
class NamedPipe {
public:
    NamedPipe(const TempDir& dir, const std::string& name) : path_(dir.file(name)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_)
            writer_ = std::thread([this] { comeAndGo(); });
    }
    ~NamedPipe() {
        done_ = true;
        if (writer_.joinable())
            writer_.join();
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool made() const { return made_; }
    const std::string& path() const { return path_; }

private:
    void comeAndGo() {
        while (!done_) {
            // Opens only while a reader has the pipe open.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string path_;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::thread writer_;
};

}  // namespace pipa::test
