#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace stage {

// A regular file opened once for reading, so that it can be looked through as
// a read-only mapping and then read as a stream: both see the same file even
// when another writer replaces it by name in between. A mapping costs no copy
// and no memory of the process's own: its pages are the file's cached ones.
// Anything else at the path (a folder, a pipe, a device) is not opened: a pipe
// may wait for a writer for ever and a device may never end.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // A regular file, open. When not, errno says why, or notRegular() does.
    bool isOpen() const { return stream_ != nullptr; }
    // The path names something that is not a regular file.
    bool notRegular() const { return notRegular_; }
    // In bytes, as the file was opened; -1 when it is not open.
    long long size() const { return size_; }
    // In bytes, as the file is now (another writer may have changed it).
    long long currentSize() const;

    // The whole file, mapped until unmap() or the end of this object; null
    // when the file is empty or cannot be mapped (the caller then reads it).
    const uint8_t* map();
    void unmap();

    // The stream, positioned at the start of the file.
    FILE* rewound();
    // The file into `out`, at most `maxBytes` of it. False on a read error.
    bool readAll(std::vector<uint8_t>& out, size_t maxBytes = SIZE_MAX);

private:
    FILE* stream_ = nullptr;
    bool notRegular_ = false;
    long long size_ = -1;
    void* mapped_ = nullptr;
    size_t mappedSize_ = 0;
};

}  // namespace stage
