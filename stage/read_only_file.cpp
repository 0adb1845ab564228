/*
 * Opens a path once and serves its contents as a memory mapping or as a stream, both through the
 * same descriptor. The constructor reports no error, so callers learn of a failed open from
 * isOpen(). A mapping is kept for later map() calls until unmap() or the destructor, while
 * readAll() rewinds before it reads.
 */
#include "stage/read_only_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

namespace stage {

ReadOnlyFile::ReadOnlyFile(const std::string& path) {
    stream_ = std::fopen(path.c_str(), "rb");
    if (stream_ == nullptr)
        return;
    struct stat info {};
    // Anything but a regular file keeps size -1: map() then returns null, while readAll() can
    // still read it.
    if (::fstat(::fileno(stream_), &info) == 0 && S_ISREG(info.st_mode))
        size_ = static_cast<long long>(info.st_size);
}

ReadOnlyFile::~ReadOnlyFile() {
    unmap();
    if (stream_ != nullptr)
        std::fclose(stream_);
}

const uint8_t* ReadOnlyFile::map() {
    if (mapped_ != nullptr)
        return static_cast<const uint8_t*>(mapped_);
    if (stream_ == nullptr || size_ <= 0 ||
        static_cast<unsigned long long>(size_) > static_cast<unsigned long long>(SIZE_MAX))
        return nullptr;
    const size_t length = static_cast<size_t>(size_);
    void* at = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, ::fileno(stream_), 0);
    if (at == MAP_FAILED)
        return nullptr;
    // It is read once from start to end.
    ::madvise(at, length, MADV_SEQUENTIAL);
    mapped_ = at;
    mappedSize_ = length;
    return static_cast<const uint8_t*>(mapped_);
}

void ReadOnlyFile::unmap() {
    if (mapped_ == nullptr)
        return;
    ::munmap(mapped_, mappedSize_);
    mapped_ = nullptr;
    mappedSize_ = 0;
}

FILE* ReadOnlyFile::rewound() {
    if (stream_ != nullptr)
        std::rewind(stream_);
    return stream_;
}

bool ReadOnlyFile::readAll(std::vector<uint8_t>& out) {
    out.clear();
    if (rewound() == nullptr)
        return false;
    if (size_ > 0)
        out.reserve(static_cast<size_t>(size_));
    uint8_t buffer[65536];
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, stream_);
        out.insert(out.end(), buffer, buffer + n);
        // A short read means the end or an error; ferror below tells which.
        if (n < sizeof buffer)
            break;
    }
    if (std::ferror(stream_) != 0) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace stage
