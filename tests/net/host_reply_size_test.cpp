// Texts from the host are measured in UTF-8 before they are converted: a reply
// or a setting longer than the core takes is refused by its length, however its
// characters are made up, and one exactly at the limit still arrives whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/host/platform_utils.h"
#include "core/net/json_reply.h"
#include "core/net/pf_http_request.h"
#include "stage/jni_helper.h"
#include "stage/log.h"
#include "tests/support/jvm_env.h"
#include "tests/support/request_test_support.h"

namespace {

using pipa::test::addressOf;
using pipa::test::JvmTest;
using pipa::test::RecordingHost;
using pipa::test::RecordingRequestDelegate;

const std::string kUrl = "http://127.0.0.1:1/song/pu?puId=1001";
const std::string kRefusal = "JniHelper: refusing a Java text";

// `count` times `character` inside a JSON array of one string: ["..."].
std::u16string jsonStringOf(const std::u16string& character, size_t count) {
    std::u16string text = u"[\"";
    text.reserve(character.size() * count + 4);
    for (size_t i = 0; i < count; ++i) text += character;
    return text + u"\"]";
}

bool logged(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0)
            return true;
    return false;
}

class HostReplySizeTest : public JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        host = std::make_unique<RecordingHost>();
        host->script("startGetRequest", "7");
        stage::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        stage::setLogSink(nullptr);
        host.reset();
        JvmTest::TearDown();
    }
    std::unique_ptr<RecordingHost> host;
    RecordingRequestDelegate delegate;
    std::vector<std::string> logLines;
};

TEST_F(HostReplySizeTest, RepliesAreMeasuredInUtf8BytesAgainstTheLimit) {
    const size_t limit = kMaxJsonReplyBytes;
    static_assert(kMaxJsonReplyBytes % 4 == 0, "the emoji case fills the limit exactly");
    struct Case {
        const char* what;
        std::u16string body;
        bool arrives;
    } cases[] = {
        {"spaces up to the limit", u"[" + std::u16string(limit - 2, u' ') + u"]", true},
        {"one byte more", u"[" + std::u16string(limit - 1, u' ') + u"]", false},
        // Fewer units than the limit, three bytes each.
        {"Chinese past the limit", jsonStringOf(u"\u7435", (limit - 4) / 3 + 1), false},
        // Four bytes from two units: JNI's modified UTF-8 would count six.
        {"emoji up to the limit", jsonStringOf(u"\U0001F3B5", (limit - 4) / 4), true},
    };
    PFHTTPRequest request(&delegate, "TAG_STAFF");
    request.startGetRequest(kUrl.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delegate.events.clear();
        logLines.clear();
        pipa::test::hostRepliesUtf16(env, addressOf(request), 7, kUrl, c.body);
        ASSERT_EQ(delegate.events.size(), 1u);
        if (c.arrives) {
            EXPECT_EQ(delegate.events[0].rfind("finished " + kUrl + " [", 0), 0u);
        } else {
            EXPECT_EQ(delegate.events[0], "failed " + kUrl);
            EXPECT_TRUE(logged(logLines, kRefusal)) << "refused before it was converted";
        }
    }
}

TEST_F(HostReplySizeTest, SettingsPastTheLimitReadAsMissing) {
    const size_t limit = stage::JniHelper::kMaxTextBytes;
    const std::string atLimit(limit, 'a');
    host->script("getSystemAds", atLimit);
    EXPECT_TRUE(PlatformUtils::getInstance()->getSystemAds() == atLimit);

    std::string chinese;
    for (size_t i = 0; i < limit / 3 + 1; ++i) chinese += "\xe7\x90\xb5";  // 琵
    host->script("getSystemAds", chinese);
    logLines.clear();
    EXPECT_EQ(PlatformUtils::getInstance()->getSystemAds(), "");
    EXPECT_TRUE(logged(logLines, kRefusal));
}

}  // namespace
