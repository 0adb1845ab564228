#include "tools/scratch_dir.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace pipa::tools {

ScratchDir::ScratchDir(const char* prefix) {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / (std::string(prefix) + "-XXXXXX")).string();
    if (!error && ::mkdtemp(pattern.data()) != nullptr)
        path_ = pattern + "/";
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ignored);
}

}  // namespace pipa::tools
