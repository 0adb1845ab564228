#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stage/read_only_file.h"
#include "tests/support/temp_dir.h"

namespace {

// A read stops where it is told to, whatever the file holds by then.
TEST(ReadOnlyFile, AReadStopsAtItsLimit) {
    pipa::test::TempDir dir;
    dir.write("ten.txt", "0123456789");
    struct Case {
        size_t limit;
        std::string read;
    } cases[] = {
        {0, ""}, {4, "0123"}, {10, "0123456789"}, {11, "0123456789"}, {SIZE_MAX, "0123456789"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        stage::ReadOnlyFile file(dir.file("ten.txt"));
        ASSERT_TRUE(file.isOpen());
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(file.readAll(bytes, c.limit));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.read);
    }
}

// A device has no end to read to: it is not opened.
TEST(ReadOnlyFile, OnlyARegularFileOpens) {
    pipa::test::TempDir dir;
    for (const std::string& path : {std::string("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path);
        stage::ReadOnlyFile file(path);
        EXPECT_FALSE(file.isOpen());
        EXPECT_TRUE(file.notRegular());
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(file.readAll(bytes, 100));
    }
    stage::ReadOnlyFile missing(dir.file("missing"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.notRegular());
}

}  // namespace
