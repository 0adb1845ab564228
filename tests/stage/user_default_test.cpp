/*
 * Checks that the key-value store keeps its values in a file and copes with a damaged one. The
 * store is a singleton, so each test points it at its own temporary directory, and `reload` plays
 * the part of a restart by reading the file again.
 */
#include <gtest/gtest.h>

#include "stage/file_utils.h"
#include "stage/user_default.h"
#include "tests/support/temp_dir.h"

namespace {

class Store : public ::testing::Test {
protected:
    // The path has to change before the reload, or the store would read from the previous
    // directory.
    void SetUp() override {
        stage::FileUtils::getInstance().setWritablePath(dir.path());
        stage::UserDefault::getInstance().reload();
    }
    void TearDown() override { stage::UserDefault::getInstance().reload(); }
    stage::UserDefault& store() { return stage::UserDefault::getInstance(); }
    pipa::test::TempDir dir;
};

TEST_F(Store, ValuesSurviveARestart) {
    store().setBoolForKey("privateShowed", true);
    store().setIntegerForKey("count", -42);
    // Quotes, tabs, line breaks and backslashes must come back unchanged, although the file itself
    // separates fields by tabs and entries by lines.
    store().setStringForKey("https://x/song/pu?puId=1", "{\"a\":\"tab\there\nnew line \\\\\"}");
    store().setStringForKey("", "an empty key is a key too");
    store().reload();
    EXPECT_TRUE(store().getBoolForKey("privateShowed", false));
    EXPECT_EQ(store().getIntegerForKey("count", 0), -42);
    EXPECT_EQ(store().getStringForKey("https://x/song/pu?puId=1"),
              "{\"a\":\"tab\there\nnew line \\\\\"}");
    EXPECT_EQ(store().getStringForKey("missing", "default"), "default");
    EXPECT_EQ(store().getStringForKey(""), "an empty key is a key too");
}

TEST_F(Store, CrashBetweenTemporaryWriteAndRenameKeepsThePreviousValues) {
    store().setBoolForKey("privateShowed", true);
    // What a crash leaves: a half-written temporary file beside the store.
    dir.write(std::string(stage::UserDefault::kFileName) + ".tmp999", "stage-kv 1\nbprivate");
    store().reload();
    EXPECT_TRUE(store().getBoolForKey("privateShowed", false));
}

TEST_F(Store, DamagedOrTruncatedFileReadsAsDefaultsAndIsReplacedWhole) {
    // In order: an empty file, no header, no end line, an end line counting 2 entries where there
    // is 1, and an end line without its line break. The last three hold a complete entry, which
    // must still not be believed.
    const char* damaged[] = {"", "garbage", "stage-kv 1\nbprivateShowed\t1\n",
                             "stage-kv 1\nbprivateShowed\t1\nend 2\n",
                             "stage-kv 1\nbprivateShowed\t1\nend 1"};
    for (const char* content : damaged) {
        dir.write(stage::UserDefault::kFileName, content);
        store().reload();
        EXPECT_FALSE(store().getBoolForKey("privateShowed", false)) << content;
    }
    store().setIntegerForKey("n", 3);
    store().reload();
    EXPECT_EQ(store().getIntegerForKey("n", 0), 3);
    EXPECT_FALSE(store().getBoolForKey("privateShowed", false));
}

}  // namespace
