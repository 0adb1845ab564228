/*
 * Resolves asset names to full paths and reads, writes and removes whole files. Look-ups try the
 * search paths in order, then the resource root, and store hits in found_, which must be emptied
 * whenever the root or the paths change. Failures are reported through the return value.
 */
#include "stage/file_utils.h"

#include "stage/read_only_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>

namespace stage {

namespace {
std::string withSeparator(std::string path) {
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    return path;
}

// `path` + ".tmp" + the process id, with the file name shortened first when the
// suffix would take it past the longest name. The cut keeps whole UTF-8
// characters: some storage refuses names that are not UTF-8.
std::string temporaryPath(const std::string& path) {
    const std::string suffix = ".tmp" + std::to_string(::getpid());
    const size_t separator = path.rfind('/');
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    size_t keep = path.size() - nameStart;
    if (keep + suffix.size() > FileUtils::kMaxNameBytes) {
        // With a name of 250 bytes and process id 12345 the suffix takes 9 bytes, so 259 exceeds
        // 255 and 246 bytes of the name are kept.
        keep = FileUtils::kMaxNameBytes - suffix.size();
        // Looks at the first byte to be dropped: if it continues a character (10xxxxxx), the cut
        // would split that character, so it moves back to the character's start.
        while (keep > 0 && (static_cast<unsigned char>(path[nameStart + keep]) & 0xC0) == 0x80)
            --keep;
    }
    return path.substr(0, nameStart + keep) + suffix;
}
}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils utils;
    return utils;
}

void FileUtils::setResourceRoot(const std::string& root) {
    // An empty root stays empty, since adding a separator would turn it into "/" and relative
    // paths into absolute ones.
    resourceRoot_ = root.empty() ? root : withSeparator(root);
    found_.clear();
}

void FileUtils::clearSearchPaths() {
    searchPaths_.clear();
    found_.clear();
}

void FileUtils::addSearchPath(const std::string& path) {
    // A second launch in the same process must not lengthen every look-up.
    for (const std::string& existing : searchPaths_) {
        if (existing == path)
            return;
    }
    searchPaths_.push_back(path);
    found_.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty())
        return {};
    if (name[0] == '/')
        return isFileExist(name) ? name : std::string();
    auto known = found_.find(name);
    if (known != found_.end())
        return known->second;
    std::string match;
    for (const std::string& dir : searchPaths_) {
        std::string candidate = resourceRoot_ + withSeparator(dir) + name;
        if (isFileExist(candidate)) {
            match = candidate;
            break;
        }
    }
    if (match.empty() && isFileExist(resourceRoot_ + name))
        match = resourceRoot_ + name;
    // Only hits are stored, so a file that appears later can still be found.
    if (!match.empty())
        found_.emplace(name, match);
    return match;
}

void FileUtils::setWritablePath(const std::string& path) {
    writablePath_ = withSeparator(path);
}

// True for regular files only; a folder of that name does not count.
bool FileUtils::isFileExist(const std::string& path) const {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileUtils::removeFile(const std::string& path) const {
    // Several names can lead to the same file, so the whole cache is searched by value.
    for (auto it = found_.begin(); it != found_.end();)
        it = it->second == path ? found_.erase(it) : std::next(it);
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool FileUtils::getDataFromFile(const std::string& path, std::vector<uint8_t>& out) const {
    ReadOnlyFile file(path);
    if (!file.isOpen()) {
        out.clear();
        return false;
    }
    return file.readAll(out);
}

bool FileUtils::getStringFromFile(const std::string& path, std::string& out) const {
    std::vector<uint8_t> data;
    if (!getDataFromFile(path, data)) {
        out.clear();
        return false;
    }
    out.assign(data.begin(), data.end());
    return true;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) const {
    const std::string temp = temporaryPath(path);
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr)
        return false;
    // Each later step stands left of `&& ok` so that it runs even after a failure; the file must
    // be closed either way. The data is flushed and synced before the rename, so the new name does
    // not appear ahead of its contents.
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

}  // namespace stage
