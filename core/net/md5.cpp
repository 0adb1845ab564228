/*
 * Computes the MD5 digest of bytes given at once or in pieces. update() counts the bytes, keeps an
 * unfinished 64-byte block in buffer_ and passes whole blocks to transform(), which mixes them
 * into the four words of state_. finalize() appends the padding and the length, then writes
 * digest_, which hexdigest() turns into text. Once finalized, an object ignores further updates;
 * before that, hexdigest() returns an empty string.
 */
#include "core/net/md5.h"

#include <cstring>

namespace MD5 {

namespace {

// c must be 1 to 31, as a shift by 32 is undefined; the steps use 4 to 23. For example,
// rotl(0x80000001, 4) is 0x00000018.
inline uint32_t rotl(uint32_t x, int c) {
    return (x << c) | (x >> (32 - c));
}

// Reads the low byte first whatever the host's byte order or the pointer's alignment: 01 02 03 04
// gives 0x04030201. The casts come before the shifts so that a high byte never reaches the sign
// bit of an int.
inline uint32_t load32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void store32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The four round functions, written so the compiler keeps them branch-free.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// F takes y's bits where x is 1 and z's elsewhere; G takes x's bits where z is 1 and y's
// elsewhere.
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Sets a to b + rotl(a + f(b, c, d) + x + t, s). It expands to two statements, so it cannot be the
// body of an if without braces.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
    (a) += f((b), (c), (d)) + (x) + (t); \
    (a) = rotl((a), (s)) + (b)

}  // namespace

MD5::MD5() : state_{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u} {}

MD5::MD5(const std::string& text) : MD5() {
    // update() takes an unsigned length; a longer text goes in pieces.
    const size_t piece = 1u << 30;
    // A text of 2^30 + 5 bytes goes in as 1073741824 bytes and then 5. An empty text skips the
    // loop and still gets its digest from finalize().
    for (size_t done = 0; done < text.size(); done += piece) {
        size_t length = text.size() - done < piece ? text.size() - done : piece;
        update(text.data() + done, static_cast<unsigned>(length));
    }
    finalize();
}

// Needs count * 64 readable bytes at blocks; with a count of 0 the state stays as it was.
void MD5::transform(const unsigned char* blocks, size_t count) {
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (; count > 0; --count, blocks += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i) x[i] = load32(blocks + 4 * i);
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        // The values stay in place and the argument order rotates instead: a, d, c, b are updated
        // in turn. This round takes the block's words in order.
        MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478u, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756u, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070dbu, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceeeu, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0fafu, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62au, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613u, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501u, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8u, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7afu, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1u, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7beu, 22);
        MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122u, 7);
        MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193u, 12);
        MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438eu, 17);
        MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821u, 22);

        // Word index (5 * i + 1) % 16 for step i: 1, 6, 11, 0 and so on.
        MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562u, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340u, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51u, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aau, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105du, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453u, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681u, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8u, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6u, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6u, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87u, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14edu, 20);
        MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905u, 5);
        MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8u, 9);
        MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9u, 14);
        MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8au, 20);

        // Word index (3 * i + 5) % 16: 5, 8, 11, 14 and so on.
        MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681u, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380cu, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9u, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70u, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fau, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05u, 23);
        MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039u, 4);
        MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5u, 11);
        MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8u, 16);
        MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665u, 23);

        // Word index 7 * i % 16: 0, 7, 14, 5 and so on.
        MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244u, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7u, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039u, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3u, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47du, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1u, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4fu, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314u, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1u, 21);
        MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82u, 6);
        MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235u, 10);
        MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bbu, 15);
        MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391u, 21);

        // Adds the values from before the block, wrapping at 2^32; the sums are the starting
        // values of the next block.
        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state_[0] = a;
    state_[1] = b;
    state_[2] = c;
    state_[3] = d;
}

void MD5::update(const unsigned char* bytes, unsigned length) {
    if (finalized_ || length == 0)
        return;
    // Taken before byteCount_ grows, as it tells how many bytes already wait in buffer_. With 60
    // waiting and 10 new ones, 4 complete the block and the other 6 start the next.
    size_t used = static_cast<size_t>(byteCount_ % 64);
    byteCount_ += length;
    size_t left = length;
    if (used != 0) {
        size_t take = 64 - used < left ? 64 - used : left;
        std::memcpy(buffer_ + used, bytes, take);
        bytes += take;
        left -= take;
        // The block is still short, so the bytes wait in buffer_ for the next call.
        if (used + take < 64)
            return;
        transform(buffer_, 1);
    }
    // Whole blocks straight from the caller's bytes, without copying.
    transform(bytes, left / 64);
    bytes += left / 64 * 64;
    left %= 64;
    // Fewer than 64 bytes remain and buffer_ holds nothing pending here, so they go to its start.
    if (left != 0)
        std::memcpy(buffer_, bytes, left);
}

void MD5::update(const char* bytes, unsigned length) {
    update(reinterpret_cast<const unsigned char*>(bytes), length);
}

MD5& MD5::finalize() {
    if (finalized_)
        return *this;
    static const unsigned char padding[64] = {0x80};
    unsigned char bits[8];
    // The length in bits of the message alone, so it is computed before the padding passes through
    // update() and raises byteCount_.
    uint64_t bitCount = byteCount_ * 8;
    for (int i = 0; i < 8; ++i) bits[i] = static_cast<unsigned char>(bitCount >> (8 * i));
    size_t used = static_cast<size_t>(byteCount_ % 64);
    // Pads to 56 bytes modulo 64, leaving 8 for the length: 3 used bytes need 53, while 56 used
    // bytes need 64 and spill into another block. The result is 1 to 64, so it fits the padding
    // array.
    size_t padLength = used < 56 ? 56 - used : 120 - used;
    update(padding, static_cast<unsigned>(padLength));
    // These 8 bytes complete the last block, so state_ is final before it is copied to digest_.
    update(bits, 8);
    for (int i = 0; i < 4; ++i) store32(digest_ + 4 * i, state_[i]);
    // Set only now, because update() does nothing once the flag is true and the padding would be
    // lost.
    finalized_ = true;
    return *this;
}

std::string MD5::hexdigest() const {
    if (!finalized_)
        return std::string();
    static const char digits[] = "0123456789abcdef";
    std::string hex(32, '0');
    for (int i = 0; i < 16; ++i) {
        // The high half of the byte comes first: 0x9c becomes "9c".
        hex[2 * i] = digits[digest_[i] >> 4];
        hex[2 * i + 1] = digits[digest_[i] & 0x0f];
    }
    return hex;
}

std::ostream& operator<<(std::ostream& out, const MD5& md5) {
    return out << md5.hexdigest();
}

// The string constructor has already finalized the object, so the digest can be read at once.
std::string md5(const std::string& text) {
    return MD5(text).hexdigest();
}

}  // namespace MD5
