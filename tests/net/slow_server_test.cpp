// Slow servers against the HTTP client and its callers, on loopback: a body
// dripped one byte at a time passes every low-speed limit, so only a deadline
// ends it, and it must hold up no other request meanwhile.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/net/attachment_engine.h"
#include "core/net/content_server.h"
#include "core/net/picture_http_request.h"
#include "stage/file_utils.h"
#include "stage/http_client.h"
#include "stage/notification_center.h"
#include "stage/string_object.h"
#include "tests/support/net_test_env.h"
#include "tests/support/temp_dir.h"

namespace {

using pipa::test::contentServer;
using pipa::test::fileExists;
using pipa::test::pumpFrames;
using pipa::test::pumpUntil;

// Ten bytes a second: ten times what the low-speed limit asks for, and the
// attachment takes about twelve minutes.
const char* const kDrip = "fault=drip:100";

// What one transfer came to. The caller and the response callback share it, so a callback that
// runs after the test body has returned still writes to live memory. While `done` is false the
// other two fields mean nothing.
struct Outcome {
    bool done = false;
    bool succeed = false;
    std::string error;
};

// Starts a transfer and returns at once; the outcome is filled in later, when a frame delivers the
// response. A deadline of 0 leaves the client's own deadline in force.
std::shared_ptr<Outcome> get(const std::string& url, bool immediate, int deadline = 0) {
    auto outcome = std::make_shared<Outcome>();
    auto* request = new stage::HttpRequest();
    request->setUrl(url);
    request->setDeadline(deadline);
    request->setResponseCallback([outcome](stage::HttpClient*, stage::HttpResponse* response) {
        outcome->done = true;
        outcome->succeed = response->isSucceed();
        outcome->error = response->getErrorBuffer();
    });
    auto* client = stage::HttpClient::getInstance();
    // The two ways into the client: started immediately, or put in its queue.
    immediate ? client->sendImmediate(request) : client->send(request);
    // Gives up the reference that came with `new`; from here on the request's life is the client's
    // business.
    request->release();
    return outcome;
}

// Keeps successes and failures in one list, so a test sees their order and notices a second
// answer.
struct RecordingAttachmentDelegate : AttachmentEngineDelegate {
    void onAttachmentSuccess(std::string name) override { events.push_back("success " + name); }
    void onAttachmentFailed() override { events.push_back("failed"); }
    std::vector<std::string> events;
};

// Each test gets a reset content server and an empty writable folder. The client, attachment
// engine, picture request and base address are shared by the whole program, so TearDown puts back
// what a test may have changed.
class SlowServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(contentServer().isRunning());
        ASSERT_TRUE(contentServer().reset());
        base = contentServer().baseUrl();
        stage::FileUtils::getInstance().setWritablePath(cache.path());
    }
    void TearDown() override {
        // Goes first, so transfers still dripping end here and do not run on into the next test.
        stage::HttpClient::destroyInstance();
        AttachmentEngine::getInstance()->setDelegate(nullptr);
        AttachmentEngine::getInstance()->setDownloadDeadline(
            AttachmentEngine::kDefaultDownloadDeadline);
        PictureHttpRequest::sharedRequest()->setDeadline(PictureHttpRequest::kDefaultDeadline);
        ContentServer::setBaseUrl(ContentServer::kDefaultBaseUrl);
    }
    // The fault is joined with "&" because the address already has a query.
    std::string drippedAttachment() const { return base + "/attachment?id=12&" + kDrip; }

    pipa::test::TempDir cache;
    std::string base;
};

TEST_F(SlowServerTest, DeadlineEndsADrippedTransferThroughTheFailurePath) {
    // The client's deadline for every transfer, or one transfer's own, which
    // leaves the client's for the others as it was.
    for (bool ownDeadline : {false, true}) {
        SCOPED_TRACE(ownDeadline ? "the transfer's own deadline" : "the client's deadline");
        auto* client = stage::HttpClient::getInstance();
        // Holds in both rounds only because each one ends by destroying the client, which takes
        // the deadline set on it along.
        EXPECT_EQ(client->getDeadline(), stage::HttpClient::kDefaultDeadline);
        if (!ownDeadline)
            client->setDeadline(2);
        auto dripped = get(drippedAttachment(), true, ownDeadline ? 2 : 0);
        // Left alone the transfer would drip for minutes, so an answer within the pump's bound
        // already means that something cut it off.
        ASSERT_TRUE(pumpUntil([&] { return dripped->done; }));
        EXPECT_FALSE(dripped->succeed);
        // The deadline's message, not the low-speed limit's ("too slow").
        EXPECT_NE(dripped->error.find("timed out"), std::string::npos) << dripped->error;
        // In the second round the transfer ended at its own 2, yet the client still has its
        // default for the others.
        EXPECT_EQ(client->getDeadline(), ownDeadline ? stage::HttpClient::kDefaultDeadline : 2);
        stage::HttpClient::destroyInstance();
    }
}

TEST_F(SlowServerTest, DrippedScoreFailsAtTheEnginesDeadline) {
    ContentServer::setBaseUrl(base);
    RecordingAttachmentDelegate delegate;
    AttachmentEngine* engine = AttachmentEngine::getInstance();
    engine->setDelegate(&delegate);
    engine->setDownloadDeadline(2);
    engine->getAttachmentWithUrl(drippedAttachment(), "zither_12.xml");
    ASSERT_TRUE(pumpUntil([&] { return !delegate.events.empty(); }));
    EXPECT_EQ(delegate.events, std::vector<std::string>{"failed"});
    // The bytes received before the deadline must not remain under the final name, where they
    // could pass for a complete score.
    EXPECT_FALSE(fileExists(cache.file("zither_12.xml")));
    // The delegate is local to this test, so the engine has to let go of it before it is
    // destroyed.
    engine->setDelegate(nullptr);
}

TEST_F(SlowServerTest, DrippedPictureFailsAtTheCachesDeadline) {
    const std::string tag = "dripped_picture";
    std::vector<std::string> results;
    auto& notices = stage::NotificationCenter::getInstance();
    // The address of `results` serves as the observer's identity, and the same address removes it
    // below.
    notices.addObserver(
        &results,
        [&](stage::Ref* object) {
            // A notice carrying anything but a string dictionary is recorded as "?", which fails
            // the comparison instead of dereferencing null.
            auto* message = dynamic_cast<stage::StringDictionary*>(object);
            results.push_back(message != nullptr ? message->valueForKey("isSuccess") : "?");
        },
        tag);
    PictureHttpRequest::sharedRequest()->setDeadline(2);
    PictureHttpRequest::sharedRequest()->newGetRequest(
        stage::StringObject::create(base + "/pictures/page1.png?" + kDrip), tag, ".png", "");
    const bool answered = pumpUntil([&] { return !results.empty(); });
    // Removed before the assertion, because a failed ASSERT leaves the function and the observer
    // would then hold a reference to a destroyed `results`.
    notices.removeAllObservers(&results);
    ASSERT_TRUE(answered);
    EXPECT_EQ(results, std::vector<std::string>{"request_failed"});
    EXPECT_FALSE(fileExists(cache.file(tag + ".png")));
}

TEST_F(SlowServerTest, AwaitedTransfersAnswerAtTheNextFrameAndADrippedOneEndsTheWait) {
    EXPECT_TRUE(stage::HttpClient::awaitTransfers(0)) << "no client, nothing to wait for";
    std::vector<std::shared_ptr<Outcome>> quick;
    // Even numbers go out immediately and odd ones through the queue, so the wait has to cover
    // both ways.
    for (int i = 0; i < 4; ++i) quick.push_back(get(base + "/song/pu?puId=1001", i % 2 == 0));
    EXPECT_TRUE(stage::HttpClient::awaitTransfers(10));
    // Waited for, every answer is on the main loop's queue: one frame delivers them all.
    pumpFrames(1);
    for (const auto& outcome : quick) EXPECT_TRUE(outcome->done && outcome->succeed);

    auto dripped = get(drippedAttachment(), true, 3);
    // The wait of 0.2 runs out well before the transfer's deadline of 3, so it reports that
    // something is still under way.
    EXPECT_FALSE(stage::HttpClient::awaitTransfers(0.2));
    EXPECT_FALSE(dripped->done);
    EXPECT_TRUE(stage::HttpClient::awaitTransfers(10)) << "the deadline ends the transfer";
    // Waiting alone does not run callbacks; the outcome changes only when a frame delivers the
    // response.
    pumpFrames(1);
    EXPECT_TRUE(dripped->done);
    EXPECT_FALSE(dripped->succeed);
}

TEST_F(SlowServerTest, DrippedTransfersDelayNoOtherRequest) {
    // As many dripped transfers as the client once had workers for, immediate and queued.
    std::vector<std::shared_ptr<Outcome>> dripped;
    for (int i = 0; i < 8; ++i) dripped.push_back(get(drippedAttachment(), true));
    for (int i = 0; i < 2; ++i) dripped.push_back(get(drippedAttachment(), false));
    // Ten is the eight immediate and two queued transfers. Waiting until the server has seen them
    // all makes sure the quick requests really run beside them.
    ASSERT_TRUE(pumpUntil([&] { return contentServer().requestCount("/attachment") == 10; }));
    auto immediate = get(base + "/song/pu?puId=1001", true);
    auto queued = get(base + "/song/pu?puId=1002", false);
    ASSERT_TRUE(pumpUntil([&] { return immediate->done && queued->done; }));
    EXPECT_TRUE(immediate->succeed) << immediate->error;
    EXPECT_TRUE(queued->succeed) << queued->error;
    for (auto& d : dripped) EXPECT_FALSE(d->done) << "still dripping, far from any deadline";

    // They end with the client, without a word.
    stage::HttpClient::destroyInstance();
    // Frames in which a wrongly kept callback would show itself. Destroying the client drops the
    // pending answers, so code that waits for one must not count on hearing a failure then.
    pumpFrames(20);
    for (auto& d : dripped) EXPECT_FALSE(d->done);
}

}  // namespace
