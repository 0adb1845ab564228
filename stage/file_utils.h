#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace stage {

// Asset look-up through search paths, the writable directory and whole-file I/O.
class FileUtils {
public:
    // The longest name of one file or folder, in bytes (ext4, f2fs, tmpfs).
    static constexpr size_t kMaxNameBytes = 255;

    static FileUtils& getInstance();

    // Asset roots are where the search paths are resolved (the app's assets).
    void setResourceRoot(const std::string& root);
    const std::string& getResourceRoot() const { return resourceRoot_; }
    void addSearchPath(const std::string& path);  // appended in order
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void clearSearchPaths();
    // The first existing match through the search paths, then the root itself;
    // an absolute name is used as it is. Empty when nothing matches. Matches
    // are remembered until the root or the paths change, or the file is removed
    // here: the asset folders stay as they are while the app runs, and setting
    // up a scene would otherwise test thousands of missing paths.
    std::string fullPathForFilename(const std::string& name) const;

    // Always ends with a separator.
    void setWritablePath(const std::string& path);
    const std::string& getWritablePath() const { return writablePath_; }

    bool isFileExist(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    bool getDataFromFile(const std::string& path, std::vector<uint8_t>& out) const;
    bool getStringFromFile(const std::string& path, std::string& out) const;
    // Writes a temporary file beside `path` and renames it over `path`, so a crash
    // or a failed write leaves the previous file whole. False when anything failed.
    // The temporary name is no longer than kMaxNameBytes when the final one is not.
    [[nodiscard]] bool writeFileAtomically(const std::string& path, const void* data, size_t size) const;

private:
    FileUtils() = default;
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    mutable std::unordered_map<std::string, std::string> found_;  // name -> full path
    std::string writablePath_ = "./";
};

}  // namespace stage
