// The engine's HTTP client against the real content server on loopback.
#include "stage/http_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hostsim/server/launcher/content_server_process.h"
#include "tests/support/misuse_counter.h"
#include "tests/support/net_test_env.h"
#include "tests/support/temp_dir.h"

namespace {

using pipa::test::contentServer;
using pipa::test::pumpFrames;
using pipa::test::pumpUntil;

// What the response callback copies out of one transfer, so that a test can look at it after the
// response is gone. `done` stays false as long as no callback has run, which the shutdown test
// relies on.
struct Outcome {
    bool done = false;
    bool succeed = false;
    long status = 0;
    std::string body;
    std::string error;
    std::string tag;
    std::thread::id thread;
};

// Sends a GET and records its response; the outcome lives until the test ends.
std::shared_ptr<Outcome> get(const std::string& url, bool immediate = true,
                             const std::string& tag = "t", int readTimeout = 0) {
    // Owned by both the caller and the callback's capture, so whichever goes last frees it and a
    // late callback still writes to live memory.
    auto outcome = std::make_shared<Outcome>();
    auto* request = new stage::HttpRequest();
    request->setUrl(url);
    request->setTag(tag);
    // A read limit of 0 leaves the client's own in force; the read time-out test passes 0 in its
    // first round and 1 in its second.
    request->setTimeouts(0, readTimeout);
    request->setResponseCallback([outcome](stage::HttpClient*, stage::HttpResponse* response) {
        outcome->done = true;
        outcome->succeed = response->isSucceed();
        outcome->status = response->getResponseCode();
        const auto& data = response->getResponseData();
        // Copied by iterators, not as a C string, because the pictures contain zero bytes that
        // would end the text early.
        outcome->body.assign(data.begin(), data.end());
        outcome->error = response->getErrorBuffer();
        outcome->tag = response->getHttpRequest()->getTag();
        outcome->thread = std::this_thread::get_id();
    });
    auto* client = stage::HttpClient::getInstance();
    immediate ? client->sendImmediate(request) : client->send(request);
    // Gives up the reference that came with `new`. The callback still reads the tag from the
    // request, so the client has to keep it alive until then.
    request->release();
    return outcome;
}

class HttpClientTest : public ::testing::Test {
protected:
    // Tests below compare exact request counts, which hold only if the server starts each test
    // from zero. A failed ASSERT_ here makes gtest skip the test's body.
    void SetUp() override {
        ASSERT_TRUE(contentServer().isRunning());
        ASSERT_TRUE(contentServer().reset());
        base = contentServer().baseUrl();
    }
    // Limits and the certificate file are set on the shared client; destroying it gives the next
    // test a new one with its defaults. It may already be gone, as after the read time-out test,
    // so a second destroy must be harmless.
    void TearDown() override { stage::HttpClient::destroyInstance(); }
    std::string base;
};

TEST_F(HttpClientTest, ResponsesArriveOnTheMainThreadThroughTheMainLoop) {
    auto queued = get(base + "/pictures/page1.png", false, "queued");
    auto immediate = get(base + "/pictures/page2.png", true, "immediate");
    // No frame has been pumped since the sends, so even a transfer that is already over cannot
    // have reported yet.
    EXPECT_FALSE(queued->done) << "callbacks run only from the main loop";
    ASSERT_TRUE(pumpUntil([&] { return queued->done && immediate->done; }));
    const std::string dir = pipa::hostsim::ContentServerProcess::fixturesDir() + "/pictures/";
    for (auto* o : {queued.get(), immediate.get()}) {
        EXPECT_TRUE(o->succeed) << o->error;
        EXPECT_EQ(o->status, 200);
        // The loop is pumped from the test's own thread, so a callback run directly on a transfer
        // thread would show a different id here.
        EXPECT_EQ(o->thread, std::this_thread::get_id());
    }
    EXPECT_EQ(queued->tag, "queued");
    EXPECT_EQ(queued->body, pipa::test::readFile(dir + "page1.png"));
    EXPECT_EQ(immediate->body, pipa::test::readFile(dir + "page2.png"));
}

TEST_F(HttpClientTest, ServerFaultsBecomeStatusesOrFailedTransfers) {
    // `succeed` tells whether the transfer completed, not whether the status was a good one: 404
    // and 500 arrive whole and count as successes. A cut reply keeps the status 200 it had already
    // received but loses its partial body, and a connection closed before any reply leaves status
    // 0.
    struct Case {
        const char* fault;
        bool succeed;
        long status;
        bool emptyBody;
    };
    const Case cases[] = {
        {"status:404", true, 404, false}, {"status:500", true, 500, false},
        {"empty", true, 200, true},       {"cut", false, 200, true},
        {"close", false, 0, true},
    };
    // The requests are all in flight together and may finish in any order; a result is matched to
    // its case by index, not by arrival.
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (const auto& c : cases)
        outcomes.push_back(get(base + "/attachment?id=12&fault=" + c.fault));
    ASSERT_TRUE(pumpUntil([&] {
        for (auto& o : outcomes)
            if (!o->done)
                return false;
        return true;
    }));
    for (size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i]->succeed, cases[i].succeed) << cases[i].fault;
        EXPECT_EQ(outcomes[i]->status, cases[i].status) << cases[i].fault;
        EXPECT_EQ(outcomes[i]->body.empty(), cases[i].emptyBody) << cases[i].fault;
        // An error text is expected exactly when the transfer failed, so a 404 must leave it
        // empty.
        EXPECT_EQ(outcomes[i]->error.empty(), cases[i].succeed) << cases[i].fault;
    }
}

TEST_F(HttpClientTest, ConnectionClosedAfterAnEarlierExchangeFailsAndIsNotSentAgain) {
    // This first exchange may leave an open connection for the next request to reuse. That is
    // where a client could take the close for a stale connection and quietly send again.
    auto first = get(base + "/attachment?id=12");
    ASSERT_TRUE(pumpUntil([&] { return first->done; }));
    EXPECT_TRUE(first->succeed) << first->error;
    ASSERT_TRUE(contentServer().armFault("/attachment", "close"));
    auto closed = get(base + "/attachment?id=12");
    ASSERT_TRUE(pumpUntil([&] { return closed->done; }));
    EXPECT_FALSE(closed->succeed);
    // One request for the first exchange and one for the closed one; a hidden resend would make it
    // 3.
    EXPECT_EQ(contentServer().requestCount("/attachment"), 2);
}

TEST_F(HttpClientTest, BodyBeyondTheLimitFailsTheRequest) {
    auto* client = stage::HttpClient::getInstance();
    EXPECT_EQ(client->getMaxBodySize(), stage::HttpClient::kDefaultMaxBodySize);
    // Set before both sends, so one limit covers both: the picture exceeds it and the short JSON
    // reply does not, which shows that only the oversized request fails.
    client->setMaxBodySize(1000);  // the picture has about 7 KB
    auto big = get(base + "/pictures/page1.png");
    auto small = get(base + "/song/pu?puId=1001");
    ASSERT_TRUE(pumpUntil([&] { return big->done && small->done; }));
    EXPECT_FALSE(big->succeed);
    // The bytes received before the limit was passed must not be handed on as if they were a body.
    EXPECT_TRUE(big->body.empty());
    EXPECT_NE(big->error.find("larger than 1000 bytes"), std::string::npos) << big->error;
    EXPECT_TRUE(small->succeed) << small->error;
}

TEST_F(HttpClientTest, ReadTimeOutEndsAStalledTransfer) {
    // The client's limit for every transfer, or one transfer's own, which
    // leaves the client's limit for the others as it was.
    for (bool ownLimit : {false, true}) {
        SCOPED_TRACE(ownLimit ? "the transfer's own limit" : "the client's limit");
        auto* client = stage::HttpClient::getInstance();
        if (!ownLimit)
            client->setTimeoutForRead(1);
        // In the first round the request passes 0 and the client's limit of 1 ends it; in the
        // second it brings its own 1 while the client still stands at its default.
        auto stalled = get(base + "/attachment?id=12&fault=delay:6000", true, "t", ownLimit ? 1 : 0);
        ASSERT_TRUE(pumpUntil([&] { return stalled->done; }));
        EXPECT_FALSE(stalled->succeed);
        EXPECT_FALSE(stalled->error.empty());
        // 60 is the new client's default, still in place after a request with its own limit of 1.
        EXPECT_EQ(client->getTimeoutForRead(), ownLimit ? 60 : 1);
        // The second round needs a new client: with this one the read limit would still be 1, and
        // the stall could end without the request's own limit doing anything.
        stage::HttpClient::destroyInstance();
    }
}

TEST_F(HttpClientTest, PostSendsItsBodyAndHeaders) {
    auto* request = new stage::HttpRequest();
    request->setRequestType(stage::HttpRequest::Type::POST);
    request->setUrl(base + "/song/favorite");
    request->setHeaders({"Content-Type: application/json"});
    const std::string body = R"({"userId":7,"songId":42})";
    // The length is passed along with the pointer, so the body does not depend on a terminating
    // zero.
    request->setRequestData(body.data(), body.size());
    auto posted = std::make_shared<Outcome>();
    request->setResponseCallback([posted](stage::HttpClient*, stage::HttpResponse* response) {
        posted->done = true;
        posted->body.assign(response->getResponseData().begin(), response->getResponseData().end());
    });
    stage::HttpClient::getInstance()->send(request);
    request->release();
    ASSERT_TRUE(pumpUntil([&] { return posted->done; }));
    EXPECT_EQ(posted->body, R"({"errorCode":0})");
    // Asked only after the POST has been answered, so the order at the server is fixed. Song 42 in
    // the list of user 7 shows that the server received and understood the JSON, which the bare
    // errorCode reply would not prove.
    auto list = get(base + "/song/favorites?userId=7");
    ASSERT_TRUE(pumpUntil([&] { return list->done; }));
    EXPECT_EQ(list->body, R"({"errorCode":0,"songs":[42]})");
}

TEST_F(HttpClientTest, ARequestIsLeftAloneFromItsSendUntilItsCallback) {
    // Collects the misuse reports made while it is in scope, so the test can compare their texts
    // and places.
    pipa::test::MisuseCounter misuse;
    auto* request = new stage::HttpRequest();
    request->setUrl(base + "/song/pu?puId=1001");
    request->setTag("sent");
    auto outcome = std::make_shared<Outcome>();
    int callbacks = 0;
    request->setResponseCallback([&, outcome](stage::HttpClient*, stage::HttpResponse* response) {
        ++callbacks;
        outcome->done = true;
        // Read before the callback sets the tag to "after", so the outcome keeps the tag the
        // request travelled with.
        outcome->tag = response->getHttpRequest()->getTag();
        outcome->succeed = response->isSucceed();
        // Its transfer is over: the request may be filled again here.
        response->getHttpRequest()->setTag("after");
    });
    auto* client = stage::HttpClient::getInstance();
    // The test keeps its own reference until the last line, since it still inspects the request
    // after the callback.
    client->send(request);
    EXPECT_TRUE(request->isSent());
    // While the transfer thread reads it, every setter is refused.
    request->setUrl(base + "/elsewhere");
    request->setTag("changed");
    request->setTimeouts(1, 1);
    request->setDeadline(1);
    client->send(request);  // a second transfer of the same request
    // Five reports in call order: the URL, the tag, the time-outs, the deadline and the second
    // send. A refused setter must also leave its value alone, hence the old URL and a deadline of
    // 0 below.
    EXPECT_EQ(misuse.caught(), (std::vector<std::string>{
                                   "HttpRequest changed after it was sent",
                                   "HttpRequest changed after it was sent",
                                   "HttpRequest changed after it was sent",
                                   "HttpRequest changed after it was sent",
                                   "HttpRequest sent again before its callback"}));
    EXPECT_EQ(misuse.places()[0], "stage/http_request.h:setUrl");
    EXPECT_EQ(request->getUrl(), base + "/song/pu?puId=1001");
    EXPECT_EQ(request->getDeadline(), 0);
    ASSERT_TRUE(pumpUntil([&] { return outcome->done; }));
    // Extra frames give a wrongly accepted second transfer a chance to call back; without them a
    // count of 1 would prove little.
    pumpFrames(5);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(outcome->succeed) << "the request went as it was sent";
    EXPECT_EQ(outcome->tag, "sent");
    EXPECT_FALSE(request->isSent());
    EXPECT_EQ(request->getTag(), "after");
    // Still 5, so the setTag inside the callback was accepted: the request is open to changes by
    // the time its callback runs.
    EXPECT_EQ(misuse.count(), 5u);
    request->release();
}

TEST_F(HttpClientTest, ShutDownWithTransfersInFlightIsCleanAndSilent) {
    std::vector<std::shared_ptr<Outcome>> outcomes;
    // These 3 immediate requests, the 4 queued ones and the 4 dripping ones make the 11 that the
    // wait below counts; a change to one of the loops must change that number too.
    for (int i = 0; i < 3; ++i)
        outcomes.push_back(get(base + "/attachment?id=12&fault=delay:20000"));
    for (int i = 0; i < 4; ++i)
        outcomes.push_back(get(base + "/attachment?id=12&fault=delay:20000", false));
    // And some receiving, a byte at a time.
    for (bool immediate : {true, false, true, false})
        outcomes.push_back(get(base + "/attachment?id=12&fault=drip:50", immediate));
    // Kept out of `outcomes`, because its callback may run while the test waits and the check that
    // nothing was reported would then fail.
    auto finished = get(base + "/song/pu?puId=1001");
    // Wait until every transfer is really running (and one has completed).
    ASSERT_TRUE(pumpUntil([&] { return contentServer().requestCount("/attachment") == 11; }));
    while (contentServer().requestCount("/song/pu") < 1) pumpFrames(1);
    stage::HttpClient::destroyInstance();  // aborts, joins, drops: must return
    // A callback left behind in the main loop by the old client would run during these frames and
    // set `done`.
    pumpFrames(20);
    for (auto& o : outcomes) EXPECT_FALSE(o->done);
    // A fresh client works after the old one is gone.
    auto again = get(base + "/song/pu?puId=1001");
    ASSERT_TRUE(pumpUntil([&] { return again->done; }));
    EXPECT_TRUE(again->succeed) << again->error;
}

TEST_F(HttpClientTest, SelfSignedServerIsRefusedUnlessItsAuthorityIsAdded) {
    // Declared before the server that uses the directory, so on leaving the test the server is
    // destroyed first.
    pipa::test::TempDir tls;
    pipa::hostsim::ContentServerProcess https(tls.path());
    ASSERT_TRUE(https.isRunning());
    auto* client = stage::HttpClient::getInstance();
    auto refused = get(https.baseUrl() + "/song/pu?puId=1001");
    ASSERT_TRUE(pumpUntil([&] { return refused->done; }));
    EXPECT_FALSE(refused->succeed);
    // Checking the text keeps an unrelated failure, such as a server that cannot be reached, from
    // passing as a refused certificate.
    EXPECT_NE(refused->error.find("certificate"), std::string::npos) << refused->error;

    // Set on a client that has already made a transfer, so the new file has to take effect for the
    // requests that follow, not just at creation.
    client->setExtraCAFile(https.caFile());
    EXPECT_EQ(client->getExtraCAFile(), https.caFile());
    auto accepted = get(https.baseUrl() + "/song/pu?puId=1001");
    ASSERT_TRUE(pumpUntil([&] { return accepted->done; }));
    EXPECT_TRUE(accepted->succeed) << accepted->error;
    EXPECT_EQ(accepted->status, 200);
    EXPECT_NE(accepted->body.find("\"errorCode\":0"), std::string::npos);

    // The added authority vouches only for the name on the certificate: the
    // same server reached by its address is refused.
    auto wrongName =
        get("https://127.0.0.1:" + std::to_string(https.port()) + "/song/pu?puId=1001");
    ASSERT_TRUE(pumpUntil([&] { return wrongName->done; }));
    EXPECT_FALSE(wrongName->succeed);
    // The authority is known by now, so the error must speak of the name; a complaint about the
    // issuer would mean the wrong check had failed.
    EXPECT_NE(wrongName->error.find("name"), std::string::npos) << wrongName->error;
    // Clearing the file must take the trust back, even though the same server was accepted a
    // moment ago: nothing kept from that exchange may carry the next request past the check.
    client->setExtraCAFile("");
    auto refusedAgain = get(https.baseUrl() + "/song/pu?puId=1001");
    ASSERT_TRUE(pumpUntil([&] { return refusedAgain->done; }));
    EXPECT_FALSE(refusedAgain->succeed);
}

}  // namespace
