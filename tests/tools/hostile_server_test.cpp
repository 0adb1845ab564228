// The desktop host's JSON requests against a content server that misbehaves
// on purpose, on loopback: a reply without end, one past the core's limit,
// headers followed by silence. Each request still ends, as a failure the core
// hears of, and the run is not harmed by it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/net/json_reply.h"
#include "tests/support/net_test_env.h"
#include "tests/support/tool_run.h"

using namespace pipa::test;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A run without the tour: the library chooses a song once home is shown, and
// its score pages are asked for from `base`, with `timeout` seconds for the
// whole request.
ToolRun chooseSong(const TempDir& dir, const std::string& base, const char* timeout,
                   const std::vector<std::string>& environment,
                   const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"demo", "--out", dir.file("out"), "--no-tour", "--server", base};
    args.insert(args.end(), {"--song", "2:101:101:2001:茉莉花", "--seconds", "3"});
    args.insert(args.end(), {"--request-timeout", timeout});
    args.insert(args.end(), more.begin(), more.end());
    return runPipa(dir, args, environment);
}

TEST(HostileServer, EveryRequestEndsAtTheReplyLimitOrItsDeadline) {
    ASSERT_TRUE(contentServer().isRunning());
    const std::string base = contentServer().baseUrl();
    const std::string url = base + "/song/pu?puId=2001";
    const std::string limit = std::to_string(kMaxJsonReplyBytes);
    // Sixteen megabytes may take seconds on a loaded machine: only silence is
    // given a short deadline.
    struct Case {
        std::string fault;
        const char* timeout;
        std::string outcome;  // the host's line for the reply
    } cases[] = {
        {"endless", "600", "failed 1 GET " + url + ": reply larger than " + limit + " bytes"},
        {"sized:" + std::to_string(kMaxJsonReplyBytes + 1), "600",
         "failed 1 GET " + url + ": reply larger than " + limit + " bytes"},
        {"sized:" + limit, "600", "reply 1 " + url + " (" + limit + " chars)"},
        {"silent", "2", "failed 1 GET " + url + ": no complete reply within 2 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(contentServer().reset());
        ASSERT_TRUE(contentServer().armFault("/song/pu", c.fault));
        TempDir dir;
        // A bounded heap: a host that read without end would fail here, not
        // take the machine's memory.
        ToolRun run = chooseSong(dir, base, c.timeout, {"JAVA_TOOL_OPTIONS=-Xmx256m"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(contains(run.out, c.outcome)) << run.out;
        EXPECT_EQ(contentServer().requestCount("/song/pu"), 1);
    }
}

TEST(HostileServer, AnEngineThreadThatRunsOutOfMemoryFailsTheRunWithOneLine) {
    // A reply at the limit, written whole into the trace on the engine
    // thread, is more than this heap holds.
    ASSERT_TRUE(contentServer().isRunning());
    ASSERT_TRUE(contentServer().reset());
    const std::string atTheLimit = "sized:" + std::to_string(kMaxJsonReplyBytes);
    ASSERT_TRUE(contentServer().armFault("/song/pu", atTheLimit));
    TempDir dir;
    ToolRun run = chooseSong(dir, contentServer().baseUrl(), "600",
                             {"JAVA_TOOL_OPTIONS=-Xmx80m -XX:+UseSerialGC"},
                             {"--trace", dir.file("trace.jsonl")});
    EXPECT_EQ(run.status, 1) << run.out;
    std::vector<std::string> errors;
    for (const std::string& line : lines(run.err)) {
        if (line.rfind("Picked up JAVA_TOOL_OPTIONS", 0) != 0)
            errors.push_back(line);
    }
    ASSERT_EQ(errors.size(), 1u) << run.err;
    EXPECT_EQ(errors[0].rfind("pipa demo: the engine thread ended at ", 0), 0u) << errors[0];
    EXPECT_TRUE(contains(errors[0], "OutOfMemoryError")) << errors[0];
}

}  // namespace
