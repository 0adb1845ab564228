/*
 * Opens a path once and serves its bytes in two ways from one descriptor: a read-only mapping and
 * a stdio stream. The constructor sets stream_ only for a regular file, and the reading methods
 * depend on that. size_ keeps the length found at opening, which map() covers; currentSize() asks
 * again.
 */
#include "stage/read_only_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace stage {

ReadOnlyFile::ReadOnlyFile(const std::string& path) {
    // Without waiting: opening a pipe for reading waits until it has a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // close() may overwrite errno, which callers read after a failed open.
        const int why = errno;
        ::close(fd);
        errno = why;
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        notRegular_ = true;
        ::close(fd);
        return;
    }
    // Reads of a regular file never wait; the stream reads as a blocking one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the stream owns fd, and fclose closes both. On failure fd is still ours to close.
    stream_ = ::fdopen(fd, "rb");
    if (stream_ == nullptr) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return;
    }
    size_ = static_cast<long long>(info.st_size);
}

ReadOnlyFile::~ReadOnlyFile() {
    unmap();
    if (stream_ != nullptr)
        std::fclose(stream_);
}

long long ReadOnlyFile::currentSize() const {
    struct stat info {};
    if (stream_ == nullptr || ::fstat(::fileno(stream_), &info) != 0)
        return -1;
    return static_cast<long long>(info.st_size);
}

const uint8_t* ReadOnlyFile::map() {
    if (mapped_ != nullptr)
        return static_cast<const uint8_t*>(mapped_);
    // mmap refuses a length of 0, and a 32-bit size_t would cut 5 GiB down to 1 GiB.
    if (stream_ == nullptr || size_ <= 0 ||
        static_cast<unsigned long long>(size_) > static_cast<unsigned long long>(SIZE_MAX))
        return nullptr;
    const size_t length = static_cast<size_t>(size_);
    // If the file is shortened while mapped, reading pages past its new end raises SIGBUS.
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
    // rewind also clears the stream's error flag, so readAll judges only its own reads.
    if (stream_ != nullptr)
        std::rewind(stream_);
    return stream_;
}

bool ReadOnlyFile::readAll(std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    if (rewound() == nullptr)
        return false;
    if (size_ > 0) {
        const unsigned long long known = static_cast<unsigned long long>(size_);
        out.reserve(known < maxBytes ? static_cast<size_t>(known) : maxBytes);
    }
    uint8_t buffer[65536];
    // A file that grows while it is read still ends at maxBytes.
    while (out.size() < maxBytes) {
        // With maxBytes 100000 the reads ask for 65536, then 34464. A longer file is cut there and
        // still gives true.
        const size_t wanted = std::min(sizeof buffer, maxBytes - out.size());
        const size_t n = std::fread(buffer, 1, wanted, stream_);
        out.insert(out.end(), buffer, buffer + n);
        if (n < wanted)
            break;
    }
    if (std::ferror(stream_) != 0) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace stage
