#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace stage {

// A file opened once for reading, so that it can be looked through as a
// read-only mapping and then read as a stream: both see the same file even
// when another writer replaces it by name in between. A mapping costs no copy
// and no memory of the process's own: its pages are the file's cached ones.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const { return stream_ != nullptr; }
    // In bytes; -1 when it cannot be found out.
    long long size() const { return size_; }

    // The whole file, mapped until unmap() or the end of this object; null
    // when the file is empty or cannot be mapped (the caller then reads it).
    const uint8_t* map();
    void unmap();

    // The stream, positioned at the start of the file.
    FILE* rewound();
    // The whole file into `out`, sized once. False on a read error.
    bool readAll(std::vector<uint8_t>& out);

private:
    FILE* stream_ = nullptr;
    long long size_ = -1;
    void* mapped_ = nullptr;
    size_t mappedSize_ = 0;
};

}  // namespace stage
