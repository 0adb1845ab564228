// Score downloads into the writable directory, against the real content server.
#include "core/net/attachment_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/net/content_server.h"
#include "hostsim/server/launcher/content_server_process.h"
#include "stage/file_utils.h"
#include "stage/http_client.h"
#include "stage/log.h"
#include "tests/support/net_test_env.h"
#include "tests/support/temp_dir.h"

namespace {

using pipa::test::contentServer;
using pipa::test::fileExists;
using pipa::test::pumpFrames;
using pipa::test::pumpUntil;
using pipa::test::readFile;

// Turns both callbacks into one list of texts, so a single comparison checks the kind, the name,
// the order and that no second answer came.
struct RecordingAttachmentDelegate : AttachmentEngineDelegate {
    void onAttachmentSuccess(std::string name) override { events.push_back("success " + name); }
    void onAttachmentFailed() override { events.push_back("failed"); }
    std::vector<std::string> events;
};

// Runs the engine with a fresh cache directory for each test. The engine, the HTTP client, the
// base URL, the writable path and the log sink are shared by the whole process, so SetUp() has to
// point them at this test.
class AttachmentEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(contentServer().isRunning());
        // Tests compare exact request counts, which works only when nothing is carried over from
        // the test before.
        ASSERT_TRUE(contentServer().reset());
        ContentServer::setBaseUrl(contentServer().baseUrl());
        stage::FileUtils::getInstance().setWritablePath(cache.path());
        engine = AttachmentEngine::getInstance();
        engine->setDelegate(&delegate);
        stage::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    // The delegate and `logLines` are members of the fixture, while the engine and the log outlive
    // it. Both links are cut here, before the members are destroyed, and ending the client drops
    // transfers that are still running.
    void TearDown() override {
        stage::setLogSink(nullptr);
        engine->setDelegate(nullptr);
        stage::HttpClient::destroyInstance();
        ContentServer::setBaseUrl(ContentServer::kDefaultBaseUrl);
    }
    // True from the first event of either kind. Clear `delegate.events` before the next download,
    // or the wait ends at once on the old answer.
    bool answered() const { return !delegate.events.empty(); }
    // Reads the file the server itself serves, so the stored bytes are compared with their source.
    std::string fixture(const std::string& name) const {
        return readFile(pipa::hostsim::ContentServerProcess::fixturesDir() + "/attachments/" +
                        name);
    }

    pipa::test::TempDir cache;
    RecordingAttachmentDelegate delegate;
    AttachmentEngine* engine = nullptr;
    std::vector<std::string> logLines;
};

TEST_F(AttachmentEngineTest, DownloadsOnceAndAnswersFromTheCacheAfterwards) {
    engine->getAttachment("12", "zither_12.xml");
    EXPECT_TRUE(delegate.events.empty());
    // The download carries its own limits; later transfers keep the client's.
    EXPECT_EQ(stage::HttpClient::getInstance()->getTimeoutForConnect(), 30);
    EXPECT_EQ(stage::HttpClient::getInstance()->getTimeoutForRead(), 60);
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    EXPECT_EQ(delegate.events, std::vector<std::string>{"success zither_12.xml"});
    EXPECT_EQ(readFile(cache.file("zither_12.xml")), fixture("12.xml"));
    EXPECT_EQ(contentServer().requestCount("/attachment?id=12"), 1);

    delegate.events.clear();
    engine->getAttachment("12", "zither_12.xml");
    // Answered before getAttachment returned, and nothing was sent.
    EXPECT_EQ(delegate.events, std::vector<std::string>{"success zither_12.xml"});
    pumpFrames(5);
    // The path without a query counts requests for every id. The frames pumped before give a stray
    // request time to arrive.
    EXPECT_EQ(contentServer().requestCount("/attachment"), 1);
}

TEST_F(AttachmentEngineTest, JpegBodyIsStoredAndReportedAsJpg) {
    // The body decides the extension, not the name asked for: .xml becomes .jpg on disk, and the
    // event carries the new name so that the caller can find the file.
    ASSERT_TRUE(contentServer().armFault("/attachment?id=12", "jpeg"));
    engine->getAttachment("12", "zither_12.xml");
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    EXPECT_EQ(delegate.events, std::vector<std::string>{"success zither_12.jpg"});
    EXPECT_TRUE(fileExists(cache.file("zither_12.jpg")));
    EXPECT_FALSE(fileExists(cache.file("zither_12.xml")));
}

TEST_F(AttachmentEngineTest, SizedFormFindsTheJpgVariantOrDownloadsThroughTheQueue) {
    // Only the .jpg exists while a.png is asked for. The answer is there without pumping a frame,
    // so it came from the disk.
    cache.write("a.jpg", "cached picture");
    engine->getAttachment("7", "a.png", "big");
    EXPECT_EQ(delegate.events, std::vector<std::string>{"success a.jpg"});

    delegate.events.clear();
    engine->getAttachment("12", "sheet_12.png", "big");
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    EXPECT_EQ(delegate.events, std::vector<std::string>{"success sheet_12.jpg"});
    // Asked for as .png, stored as .jpg: the bytes must be those of the big picture, not of the
    // score with the same id.
    EXPECT_EQ(readFile(cache.file("sheet_12.jpg")), fixture("12_big.jpg"));
    EXPECT_EQ(contentServer().requestCount("/attachment?id=12&size=big"), 1);
}

TEST_F(AttachmentEngineTest, FailuresReportFailedAndWriteNothing) {
    // For the HTTP client a 404 is a transfer that succeeded. The engine has to look at the status
    // as well, or the error page would be stored as a score.
    ASSERT_TRUE(contentServer().armFault("/attachment?id=12", "status:404"));
    engine->getAttachment("12", "zither_12.xml");
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    EXPECT_EQ(delegate.events, std::vector<std::string>{"failed"});
    EXPECT_FALSE(fileExists(cache.file("zither_12.xml")));

    // The client failing: nobody listens on the base URL's port any more.
    delegate.events.clear();
    ContentServer::setBaseUrl("http://127.0.0.1:1");
    engine->getAttachment("12", "zither_12.xml");
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    EXPECT_EQ(delegate.events, std::vector<std::string>{"failed"});
    EXPECT_FALSE(fileExists(cache.file("zither_12.xml")));
}

TEST_F(AttachmentEngineTest, CutOffBodyLeavesTheOlderCopyWhole) {
    // The reverse of the 404: here the status is 200 and the transfer itself fails, so the status
    // alone does not decide either.
    ASSERT_TRUE(contentServer().armFault("/attachment?id=12", "cut"));
    engine->getAttachment("12", "zither_12.xml");
    // A copy that landed while the download ran must survive its failure.
    cache.write("zither_12.xml", "older copy");
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    EXPECT_EQ(delegate.events, std::vector<std::string>{"failed"});
    EXPECT_EQ(readFile(cache.file("zither_12.xml")), "older copy");
}

TEST_F(AttachmentEngineTest, WriteThatFailsHalfwayLeavesTheOlderCopyAndNoTemporaryFile) {
    // The older copy is written after this call. Were it there before, the call would be answered
    // from the cache and nothing would be downloaded.
    engine->getAttachment("12", "zither_12.xml");
    cache.write("zither_12.xml", "older copy");
    {
        // The score is 1991 bytes: the disk fills up halfway through it.
        pipa::test::FileSizeLimit fullDisk(1000);
        // The wait sits inside the block because the file is written during it; the limit object
        // is gone again before the checks.
        ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    }
    EXPECT_EQ(delegate.events, std::vector<std::string>{"failed"});
    EXPECT_EQ(readFile(cache.file("zither_12.xml")), "older copy");
    // Lists the whole directory, so a half-written file is noticed whatever its name.
    EXPECT_EQ(pipa::test::filesIn(cache.path()), std::vector<std::string>{"zither_12.xml"});
}

TEST_F(AttachmentEngineTest, WriteThatFailsReportsFailed) {
    // The directory does not exist. The download works and only the write fails, which must still
    // be answered; the engine is not expected to create the directory.
    stage::FileUtils::getInstance().setWritablePath(cache.file("missing-dir/"));
    engine->getAttachment("12", "zither_12.xml");
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    EXPECT_EQ(delegate.events, std::vector<std::string>{"failed"});
    EXPECT_FALSE(fileExists(cache.file("missing-dir/zither_12.xml")));
}

TEST_F(AttachmentEngineTest, UnsafeNamesAreRefusedWithoutTouchingTheDisk) {
    cache.write("victim.xml", "keep me");
    // Empty and dot names, both kinds of separator, an absolute path and an embedded NUL. The last
    // needs its length of 7, since a string built from the bare literal would end at the NUL and
    // be just "a".
    const std::vector<std::string> names = {
        "",          "..",        ".",           "../x.xml",
        "sub/x.xml", "..\\x.xml", "/etc/passwd", std::string("a\0b.xml", 7)};
    // One level below the cache, so that "../victim.xml" would really lead to the victim if the
    // name were followed.
    stage::FileUtils::getInstance().setWritablePath(cache.file("inner/"));
    ASSERT_EQ(::mkdir(cache.file("inner").c_str(), 0755), 0);
    for (const auto& name : names) {
        delegate.events.clear();
        logLines.clear();
        engine->getAttachment("12", name);
        // No frame was pumped: the refusal comes within the call, before anything is sent.
        EXPECT_EQ(delegate.events, std::vector<std::string>{"failed"}) << name;
        EXPECT_FALSE(logLines.empty()) << name;
        // Removing takes the same names and must refuse them too.
        engine->removeAttachment(name);
    }
    engine->removeAttachment("../victim.xml");
    EXPECT_EQ(readFile(cache.file("victim.xml")), "keep me");
    // Gives a request sent by mistake time to reach the server before the count is read.
    pumpFrames(10);
    EXPECT_EQ(contentServer().requestCount("/attachment"), 0);
}

TEST_F(AttachmentEngineTest, EveryNameTheFilesystemTakesIsStoredAndLongerOnesAreRefused) {
    // 83 three-byte characters put the end of a shortened name inside one.
    std::string chinese;
    for (int i = 0; i < 83; ++i) chinese += "\xe7\x90\xb5";  // 琵
    // The lengths are 250, 255 and 83 * 3 + 6 = 255 bytes, where 255 is the usual limit for one
    // name. A temporary name made by appending to these would be too long, so storing them shows
    // that the engine copes with that.
    const std::vector<std::string> names = {std::string(246, 'a') + ".xml",
                                            std::string(251, 'b') + ".xml", chinese + "cd.xml"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        delegate.events.clear();
        engine->getAttachment("12", name);
        ASSERT_TRUE(pumpUntil([&] { return answered(); }));
        EXPECT_EQ(delegate.events, std::vector<std::string>{"success " + name});
        EXPECT_EQ(readFile(cache.file(name)), fixture("12.xml"));
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(pipa::test::filesIn(cache.path()), sorted) << "no temporary file is left";

    delegate.events.clear();
    logLines.clear();
    // 252 + 4 = 256 bytes, one too many: refused within the call.
    engine->getAttachment("12", std::string(252, 'e') + ".xml");
    EXPECT_EQ(delegate.events, std::vector<std::string>{"failed"});
    EXPECT_FALSE(logLines.empty());
    pumpFrames(5);
    // One request for each accepted name. The cache goes by file name, so the same id is fetched
    // three times, and the refused name adds none.
    EXPECT_EQ(contentServer().requestCount("/attachment?id=12"), 3);
}

TEST_F(AttachmentEngineTest, QueryValuesAreEncodedSoTheyCannotAddParameters) {
    // Sent as it stands, the id would end at the & and bring a size of its own. Encoded, & becomes
    // %26, = becomes %3D and the space %20.
    engine->getAttachment("12&size=big", "odd.xml", "a b");
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    EXPECT_EQ(contentServer().requestCount("/attachment?id=12%26size%3Dbig&size=a%20b"), 1);
    // The server looked for an attachment named "12&size=big", which does not exist.
    EXPECT_EQ(delegate.events, std::vector<std::string>{"failed"});
}

TEST_F(AttachmentEngineTest, ClearedDelegateHearsNothingAndRemoveDeletesTheFile) {
    engine->setDelegate(nullptr);
    engine->getAttachment("12", "zither_12.xml");
    // With no delegate there is no event to wait for, so the file itself shows that the download
    // is over.
    ASSERT_TRUE(pumpUntil([&] { return fileExists(cache.file("zither_12.xml")); }));
    pumpFrames(5);
    EXPECT_TRUE(delegate.events.empty());

    engine->removeAttachment("zither_12.xml");
    EXPECT_FALSE(fileExists(cache.file("zither_12.xml")));
    engine->removeAttachment("never_there.xml");  // nothing happens
    // Set again so that removeDelegate() has something to remove. The file was deleted above, so
    // the next call has to download once more.
    engine->setDelegate(&delegate);
    engine->removeDelegate();
    engine->getAttachment("12", "zither_12.xml");
    ASSERT_TRUE(pumpUntil([&] { return fileExists(cache.file("zither_12.xml")); }));
    pumpFrames(5);
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(AttachmentEngineTest, EmptyBodyIsStoredAsAnEmptyFile) {
    ASSERT_TRUE(contentServer().armFault("/attachment?id=12", "empty"));
    engine->getAttachment("12", "zither_12.xml");
    ASSERT_TRUE(pumpUntil([&] { return answered(); }));
    EXPECT_EQ(delegate.events, std::vector<std::string>{"success zither_12.xml"});
    // Checked apart from the content, so that an empty text means an empty file and not a missing
    // one.
    EXPECT_TRUE(fileExists(cache.file("zither_12.xml")));
    EXPECT_EQ(readFile(cache.file("zither_12.xml")), "");
}

}  // namespace
