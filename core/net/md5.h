#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace MD5 {

// The MD5 message digest (RFC 1321). Cache files of downloaded pictures are named
// by the digest of their URL.
class MD5 {
public:
    MD5();
    explicit MD5(const std::string& text);  // digest of `text`, finalised

    void update(const unsigned char* bytes, unsigned length);
    void update(const char* bytes, unsigned length);
    MD5& finalize();
    // 32 lower-case hex digits; empty while not finalised.
    std::string hexdigest() const;

private:
    void transform(const unsigned char* blocks, size_t count);

    uint32_t state_[4];
    uint64_t byteCount_ = 0;
    unsigned char buffer_[64];
    unsigned char digest_[16];
    bool finalized_ = false;
};

std::ostream& operator<<(std::ostream& out, const MD5& md5);

// Hex digest of the bytes of `text`.
std::string md5(const std::string& text);

}  // namespace MD5
