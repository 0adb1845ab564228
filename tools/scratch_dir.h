#pragma once

#include <string>

namespace pipa::tools {

// A private directory under the system's temporary folder (the tools' writable
// folder for the app), removed with its contents when the object goes, and
// also when the process is ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT. The
// path ends with a separator; it is empty when the directory could not be made.
class ScratchDir {
public:
    explicit ScratchDir(const char* prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace pipa::tools
