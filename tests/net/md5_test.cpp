// The digest that names every cached picture.
#include "core/net/md5.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct Vector {
    const char* input;
    const char* digest;
};

// RFC 1321, appendix A.5.
const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// The first check uses the one-call function, the second the constructor that takes a whole
// string. That constructor must finalise by itself, since hexdigest() gives "" until the digest is
// final.
TEST(MD5Test, Rfc1321TestSuite) {
    for (const auto& v : kRfc1321) {
        EXPECT_EQ(MD5::md5(v.input), v.digest) << '"' << v.input << '"';
        EXPECT_EQ(MD5::MD5(std::string(v.input)).hexdigest(), v.digest);
    }
}

TEST(MD5Test, PiecesAcrossBlockBoundariesGiveTheDigestOfTheWhole) {
    std::string text;
    // The letters repeat every 26 bytes, which does not divide 64, so neighbouring blocks differ
    // and a block skipped or taken twice shows in the digest.
    for (int i = 0; i < 1000; ++i) text += static_cast<char>('a' + (i * 7) % 26);
    const std::string whole = MD5::md5(text);
    // Lengths that end inside, at and across the 64-byte blocks and the 56-byte padding limit.
    for (unsigned piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 999u}) {
        // Each piece size needs a new object, because a finalised one ignores further input.
        MD5::MD5 md5;
        for (size_t at = 0; at < text.size(); at += piece) {
            // The last piece may be shorter: pieces of 999 leave 1 byte for the second update.
            unsigned length = static_cast<unsigned>(std::min<size_t>(piece, text.size() - at));
            md5.update(text.data() + at, length);
        }
        EXPECT_EQ(md5.finalize().hexdigest(), whole) << "pieces of " << piece;
    }
}

TEST(MD5Test, PaddingEdgeLengthsMatchKnownDigests) {
    // 55, 56 and 64 bytes take one, two and two padded blocks.
    EXPECT_EQ(MD5::md5(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    // Padding needs at least nine bytes, the 0x80 marker and an 8-byte length: 55 + 9 fills one
    // block exactly, 56 + 9 = 65 spills into a second.
    EXPECT_EQ(MD5::md5(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(MD5::md5(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

TEST(MD5Test, UnfinalisedDigestIsEmptyAndStreamsWriteTheHex) {
    MD5::MD5 empty;
    EXPECT_EQ(empty.hexdigest(), "");
    MD5::MD5 started;
    started.update("abc", 3);
    // Input alone does not make a digest readable; only finalize() does.
    EXPECT_EQ(started.hexdigest(), "");
    std::ostringstream out;
    out << started.finalize();
    EXPECT_EQ(out.str(), "900150983cd24fb0d6963f7d28e17f72");
    // Finalising again changes nothing; further input is ignored.
    started.update("more", 4);
    EXPECT_EQ(started.finalize().hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
