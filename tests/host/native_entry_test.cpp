// Host calls made inside one native entry (as during a host callback) leave
// no local references behind: thousands of them must not fill the table.
#include <gtest/gtest.h>

#include <string>

#include "core/host/platform_utils.h"
#include "tests/support/jvm_env.h"

namespace {

using pipa::test::JvmTest;
using pipa::test::RecordingHost;

TEST_F(JvmTest, TenThousandHostCallsInsideOneNativeEntry) {
    RecordingHost host;
    host.script("getAdTipsLoading", "tip");
    host.script("getUserId", "5");
    int answered = 0;
    pipa::test::runInNativeEntry([&](JNIEnv* entryEnv) {
        auto& utils = *PlatformUtils::getInstance();
        for (int i = 0; i < 10000; ++i) {
            switch (i % 3) {
                case 0:
                    utils.onUmengEvent("SongsTool", "next");
                    break;
                case 1:
                    answered += utils.getAdTipsLoading() == "tip";
                    break;
                default:
                    answered += utils.getUserId() == 5;
                    break;
            }
        }
        EXPECT_FALSE(entryEnv->ExceptionCheck());
    });
    EXPECT_EQ(answered, 6666);
    EXPECT_EQ(host.calls().size(), 10000u);
    // The fixture fails the test if -Xcheck:jni saw the local references grow.
}

}  // namespace
