// JSON requests carried out by the host: what is handed to the host, and which
// answers reach the delegate. The host is the real Java bridge with a scripted
// host; answers travel through Java's NativeHelper into the core.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/net/pf_http_request.h"
#include "core/net/pf_http_request_registry.h"
#include "tests/support/jvm_env.h"
#include "tests/support/misuse_counter.h"
#include "tests/support/request_test_support.h"

namespace {

using pipa::test::addressOf;
using pipa::test::hostFails;
using pipa::test::hostReplies;
using pipa::test::JvmTest;
using pipa::test::RecordingHost;
using pipa::test::RecordingRequestDelegate;

// The host is scripted and fetches nothing, so this address is only text that has to come back
// unchanged in the host call and in the delegate's events.
const std::string kUrl = "http://127.0.0.1:1/song/pu?puId=1001";

// Tests start a request, which makes the scripted host return a handle, and then play the host's
// answer themselves with hostReplies or hostFails, naming the request by its address and that
// handle. The delegate turns what it hears into strings such as "finished <url> <body>" or "failed
// <url>", so one comparison checks the kind, content, order and number of the answers.
class PFHTTPRequestTest : public JvmTest {
protected:
    // The recording host is made after the base fixture is up and dropped before the base goes
    // down, so it exists only while the JVM fixture does.
    void SetUp() override {
        JvmTest::SetUp();
        host = std::make_unique<RecordingHost>();
        // Successive starts take these handles in order: the first GET of a test runs under 7 and
        // a second one under 8. Tests that answer by hand depend on these numbers.
        host->script("startGetRequest", std::vector<std::string>{"7", "8", "9"});
        host->script("startPostRequest", "21");
    }
    void TearDown() override {
        host.reset();
        JvmTest::TearDown();
    }
    std::unique_ptr<RecordingHost> host;
    // A fixture member outlives the requests declared inside a test body, so the pointer each of
    // them holds stays valid until they are destroyed.
    RecordingRequestDelegate delegate;
};

TEST_F(PFHTTPRequestTest, GetHandsAddressUrlAndTagToTheHostAndDeliversTheReply) {
    PFHTTPRequest request(&delegate, "TAG_STAFF");
    EXPECT_EQ(request.getUrl(), "");
    request.startGetRequest(kUrl.c_str(), true);
    EXPECT_EQ(request.getUrl(), kUrl);
    // The recorded call holds the request's address as a decimal number, then the URL and tag in
    // quotes. The boolean given to the start leaves no trace in it.
    ASSERT_EQ(host->calls(),
              std::vector<std::string>{"startGetRequest(" + std::to_string(addressOf(request)) +
                                       ", \"" + kUrl + "\", \"TAG_STAFF\")"});
    EXPECT_TRUE(delegate.events.empty()) << "the start must not wait for the reply";

    // Handle 7 is what the host returned for this first start. The body has to reach the delegate
    // character for character.
    hostReplies(env, addressOf(request), 7, kUrl, R"({"errorCode":0,"pu":{"imgs":["a.png"]}})");
    ASSERT_EQ(delegate.events,
              std::vector<std::string>{"finished " + kUrl +
                                       R"( {"errorCode":0,"pu":{"imgs":["a.png"]}})"});
    // The delegate is handed the implementation object, not the PFHTTPRequest around it, so
    // callers that compare requests must compare with getImpl().
    EXPECT_EQ(delegate.lastRequest, request.getImpl());
}

TEST_F(PFHTTPRequestTest, PostPassesTheBodyAndKeepsNothingOfIt) {
    PFHTTPRequest request(&delegate, "");
    request.startPostRequest("http://h/song/favorite", R"({"userId":7,"songId":42})");
    // An empty tag still takes its place as an empty string. The backslashes come from the
    // recorder quoting its arguments; the body itself has none.
    EXPECT_EQ(host->calls(),
              std::vector<std::string>{
                  "startPostRequest(" + std::to_string(addressOf(request)) +
                  R"(, "http://h/song/favorite", "", "{\"userId\":7,\"songId\":42}"))"});
    // After the start the request no longer offers the body, so the copy in the host call is the
    // one that counts.
    EXPECT_EQ(request.getPostJson(), "");
    hostReplies(env, addressOf(request), 21, "http://h/song/favorite", R"({"errorCode":0})");
    EXPECT_EQ(delegate.events,
              std::vector<std::string>{R"(finished http://h/song/favorite {"errorCode":0})"});
}

// A request remembers one running handle. A new start overwrites it, which is how late answers to
// the earlier start are told apart; an answer does not clear it.
TEST_F(PFHTTPRequestTest, OnlyTheRunningHandleIsAnsweredAndItMayBeAnsweredTwice) {
    PFHTTPRequest request(&delegate, "TAG_STAFF");
    request.startGetRequest(kUrl.c_str());  // handle 7
    request.startGetRequest(kUrl.c_str());  // handle 8 replaces it
    hostReplies(env, addressOf(request), 7, kUrl, "{}");
    hostFails(env, addressOf(request), 7, kUrl);
    EXPECT_TRUE(delegate.events.empty()) << "answers for the replaced handle are dropped";

    // The handle stays valid after an answer, so two replies and a failure all arrive, in that
    // order. An array and a bare number also show that a reply need not be a JSON object.
    hostReplies(env, addressOf(request), 8, kUrl, "[]");
    hostReplies(env, addressOf(request), 8, kUrl, "5");
    hostFails(env, addressOf(request), 8, kUrl);
    EXPECT_EQ(delegate.events,
              (std::vector<std::string>{"finished " + kUrl + " []", "finished " + kUrl + " 5",
                                        "failed " + kUrl}));
}

TEST_F(PFHTTPRequestTest, UnparsableRepliesFail) {
    PFHTTPRequest request(&delegate, "TAG_STAFF");
    request.startGetRequest(kUrl.c_str());
    // In turn: no text, another format, an object cut short, two top-level values, nesting 10000
    // levels deep, and a number at the edge of the exponent range. In the last, ten decimals lower
    // the exponent from -2147483639 to -2147483649, one below the smallest 32-bit integer.
    const std::vector<std::string> bodies = {"",
                                             "<html>not json</html>",
                                             "{\"errorCode\":0",
                                             "[1] [2]",
                                             std::string(10000, '[') + std::string(10000, ']'),
                                             "1.0000000000e-2147483639"};
    for (const std::string& body : bodies) {
        // Handle 7 goes on accepting answers, so one start serves all the bodies. Clearing the
        // events makes each body stand for itself.
        delegate.events.clear();
        hostReplies(env, addressOf(request), 7, kUrl, body);
        EXPECT_EQ(delegate.events, std::vector<std::string>{"failed " + kUrl})
            << body.substr(0, 40);
    }
}

TEST_F(PFHTTPRequestTest, BrokenUtf16FromTheHostNeverReachesTheDelegateAsBrokenUtf8) {
    PFHTTPRequest request(&delegate, "TAG_STAFF");
    request.startGetRequest(kUrl.c_str());
    // ["<lone high surrogate>"]
    pipa::test::hostRepliesUtf16(env, addressOf(request), 7, kUrl, u"[\"\xD800\"]");
    ASSERT_EQ(delegate.events.size(), 1u);
    // Either refused or carried as a replacement character: never bytes that are not UTF-8.
    const std::string& event = delegate.events[0];
    EXPECT_TRUE(event == "failed " + kUrl || event == "finished " + kUrl + " [\"\xEF\xBF\xBD\"]")
        << event;
}

TEST_F(PFHTTPRequestTest, NeverStartedRequestsAndRequestsWithoutDelegateHearNothing) {
    PFHTTPRequest idle(&delegate, "TAG_STAFF");
    // Neither zero nor a handle the host would give out later may match a request that was never
    // started.
    hostReplies(env, addressOf(idle), 0, kUrl, "{}");
    hostReplies(env, addressOf(idle), 7, kUrl, "{}");

    PFHTTPRequest silent(nullptr, "TAG_STAFF");
    silent.startGetRequest(kUrl.c_str());
    // The handle is the running one here, so the reply gets as far as the missing delegate and has
    // to end there without a crash.
    hostReplies(env, addressOf(silent), 7, kUrl, "{}");
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(PFHTTPRequestTest, RepliesForAddressesThatAreNoLiveRequestAreDropped) {
    // Counted relative to this starting value, so requests alive elsewhere in the program do not
    // disturb the check.
    size_t live = PFHTTPRequestRegistry::size();
    int64_t freedAddress = 0;
    {
        PFHTTPRequest request(&delegate, "TAG_STAFF");
        request.startGetRequest(kUrl.c_str());
        freedAddress = addressOf(request);
        EXPECT_EQ(PFHTTPRequestRegistry::size(), live + 1);
    }
    EXPECT_EQ(PFHTTPRequestRegistry::size(), live);
    // A request destroyed before its reply: the address is no longer listed and
    // is never dereferenced (AddressSanitizer would report a use after free).
    hostReplies(env, freedAddress, 7, kUrl, "{}");
    hostFails(env, freedAddress, 7, kUrl);
    // Null and forged addresses.
    int onStack = 0;
    // The stack address is readable memory that holds no request, so looking at what lies there
    // proves nothing; only being listed in the registry may decide.
    for (int64_t forged : {int64_t{0}, int64_t{1}, int64_t{-1},
                           static_cast<int64_t>(reinterpret_cast<intptr_t>(&onStack))}) {
        hostReplies(env, forged, 7, kUrl, "{}");
        hostFails(env, forged, 7, kUrl);
    }
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(PFHTTPRequestTest, DelegateMayDestroyTheRequestWhileHearingItsReply) {
    // This delegate owns the request that reports to it and destroys it from inside the callback.
    // Whatever runs after the callback returns must therefore not touch the request again.
    struct Replacing : RecordingRequestDelegate {
        std::unique_ptr<PFHTTPRequest> owned;
        void pfRequestDidFailed(PFHTTPRequestImpl* request, const char* url) override {
            // Recorded before the reset, while the request and the URL pointer are sure to be
            // valid.
            RecordingRequestDelegate::pfRequestDidFailed(request, url);
            owned.reset();  // a newer request of the same kind replaces it
        }
    } replacing;
    replacing.owned = std::make_unique<PFHTTPRequest>(&replacing, "TAG_STAFF");
    // Taken now because the request is gone by the time the late duplicate needs its address.
    int64_t address = addressOf(*replacing.owned);
    replacing.owned->startGetRequest(kUrl.c_str());
    hostReplies(env, address, 7, kUrl, "not json");
    EXPECT_EQ(replacing.owned, nullptr);
    hostReplies(env, address, 7, kUrl, "{}");  // a late duplicate
    EXPECT_EQ(replacing.events, std::vector<std::string>{"failed " + kUrl});
}

TEST_F(PFHTTPRequestTest, HostThatCannotStartTheRequestFailsItAtOnce) {
    // This replaces the handles scripted in SetUp, so the start throws on the host's side instead
    // of returning a number.
    host->script("startGetRequest", "!throw");
    PFHTTPRequest request(&delegate, "TAG_STAFF");
    request.startGetRequest(kUrl.c_str(), false);
    // The failure arrives during startGetRequest itself, with no answer played by the test.
    // Callers must be ready to hear from the delegate before the start returns.
    EXPECT_EQ(delegate.events, std::vector<std::string>{"failed " + kUrl});
    // No handle was stored, so nothing can be answered afterwards.
    hostReplies(env, addressOf(request), 0, kUrl, "{}");
    EXPECT_EQ(delegate.events.size(), 1u);
}

TEST_F(PFHTTPRequestTest, EveryGetVariantStartsTheSameHostCall) {
    PFHTTPRequest request(&delegate, "T");
    request.startGetRequest("u1", true);
    request.startGetRequest("u2", false);
    request.startGetRequest("u3", PFRequestCachePolicyDefault);
    request.startGetRequest("u4", PFRequestCachePolicyNone, PFRequestCacheStorageNone);
    request.startGetRequest("u5", PFRequestCachePolicyDefault, PFRequestCacheStorageDefault, "x");
    const std::string address = std::to_string(addressOf(request));
    // Cache policy, cache storage and the extra last argument all vanish on the way: the five
    // calls differ in their URL alone.
    std::vector<std::string> expected;
    for (const char* url : {"u1", "u2", "u3", "u4", "u5"})
        expected.push_back("startGetRequest(" + address + ", \"" + url + "\", \"T\")");
    EXPECT_EQ(host->calls(), expected);
}

TEST_F(PFHTTPRequestTest, SettersKeepOnlyPositiveValuesAndTimeStampsAreSeparate) {
    PFHTTPRequest request(&delegate, "TAG_STAFF");
    EXPECT_EQ(request.getRequestTimeOut(), 0.0f);
    EXPECT_EQ(request.getRequestCacheSeconds(), 0.0f);
    // Zero and negative values are ignored rather than stored. Here they leave the initial 0, and
    // further down -1 and 0 leave the 15 and 1 set before them.
    request.setRequestTimeOut(0);
    request.setRequestCacheSeconds(-5);
    EXPECT_EQ(request.getRequestTimeOut(), 0.0f);
    EXPECT_EQ(request.getRequestCacheSeconds(), 0.0f);
    request.setRequestTimeOut(15);
    request.setRequestCacheSeconds(1.0f);
    request.setRequestTimeOut(-1);
    request.setRequestCacheSeconds(0);
    EXPECT_EQ(request.getRequestTimeOut(), 15.0f);
    EXPECT_EQ(request.getRequestCacheSeconds(), 1.0f);

    request.setRequestTimeStamp(1234);
    EXPECT_EQ(request.getRequestTimeStamp(), 1234);
    // The time stamp set on the request is not passed on to its implementation object, which still
    // reports its own 0.
    EXPECT_EQ(request.getImpl()->getRequestTimeStamp(), 0);
    EXPECT_EQ(request.getTag(), "TAG_STAFF");
    EXPECT_EQ(request.getRequestDelegate(), &delegate);
    EXPECT_TRUE(host->calls().empty()) << "time-outs and cache times never reach the host";
}

TEST_F(PFHTTPRequestTest, ALimitSetWhileTheHostHasTheRequestIsReported) {
    pipa::test::MisuseCounter misuse;
    PFHTTPRequest request(&delegate, "TAG_STAFF");
    request.setRequestCacheSeconds(1.0f);  // before the start: as meant
    request.startGetRequest(kUrl.c_str());  // handle 7
    // Handle 7 is now running, so both setters report misuse, in the order of the calls, yet still
    // store their values.
    request.setRequestTimeOut(5.0f);
    request.setRequestCacheSeconds(2.0f);
    EXPECT_EQ(misuse.caught(),
              (std::vector<std::string>{"request time-out set after the request was sent",
                                        "request cache seconds set after the request was sent"}));
    EXPECT_EQ(request.getRequestTimeOut(), 5.0f) << "kept for the next start, as before";
    hostReplies(env, addressOf(request), 7, kUrl, R"({"errorCode":0})");
    ASSERT_EQ(delegate.events.size(), 1u);
    request.setRequestTimeOut(6.0f);  // the reply is in: free again
    // Still the two earlier reports: the reply ended the span in which setting a limit counts as
    // misuse.
    EXPECT_EQ(misuse.count(), 2u);
}

}  // namespace
