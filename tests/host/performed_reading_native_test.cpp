// The host's choice of reading, made through the real native method: it
// switches the reader for the next song read, and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/score/music_xml_parser.h"
#include "stage/array.h"
#include "stage/autorelease_pool.h"
#include "tests/support/jvm_env.h"

namespace {

using pipa::test::JvmTest;
using pipa::test::RecordingHost;

// One measure of one note, repeated once.
const char kRepeatedScore[] =
    "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"/></part-list>"
    "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions></attributes>"
    "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>"
    "<barline location=\"right\"><repeat direction=\"backward\"/></barline></measure></part>"
    "</score-partwise>";

// Reads the score with the shared parser and returns how many entries it put into the array. The
// result depends on the reading last chosen, because that choice lives in the parser and not in
// this call.
size_t recordsRead() {
    stage::Array* notes = stage::Array::create();
    // Holds the array for the whole read. The count is taken before the matching release, since
    // the array may be gone after it, and the drain then empties the pool before the next read.
    notes->retain();
    const std::string text = kRepeatedScore;
    const ScoreReadOutcome outcome = MusicXMLParser::getInstance()->readScoreBytes(
        std::vector<uint8_t>(text.begin(), text.end()), notes);
    EXPECT_EQ(outcome, ScoreReadOutcome::Read);
    const size_t count = notes->count();
    notes->release();
    stage::AutoreleasePool::getInstance().drain();
    return count;
}

// A failed ASSERT leaves only this helper, not the test that called it; the caller's check of
// isPerformedReading then shows that the choice did not arrive.
void choosePerformedReading(JNIEnv* env, bool performed) {
    jclass helper = env->FindClass("com/vantorel/jni/NativeHelper");
    ASSERT_NE(helper, nullptr);
    jmethodID method = env->GetStaticMethodID(helper, "setPerformedReading", "(Z)V");
    ASSERT_NE(method, nullptr);
    env->CallStaticVoidMethod(helper, method, performed ? JNI_TRUE : JNI_FALSE);
    EXPECT_FALSE(env->ExceptionCheck()) << "setPerformedReading did not resolve to the core's function";
    env->ExceptionClear();
    env->DeleteLocalRef(helper);
}

TEST_F(JvmTest, HostChoosesThePerformedReadingForTheNextSongRead) {
    RecordingHost host;
    // The parser is one shared instance and keeps its choice between tests in a process, so the
    // start is checked here and the test ends by switching back.
    ASSERT_FALSE(MusicXMLParser::getInstance()->isPerformedReading());
    EXPECT_EQ(recordsRead(), 1u);

    choosePerformedReading(env, true);
    EXPECT_TRUE(MusicXMLParser::getInstance()->isPerformedReading());
    // The single note is played, then played again because of the backward repeat: 2 entries,
    // against 1 when the score is read as written.
    EXPECT_EQ(recordsRead(), 2u);

    choosePerformedReading(env, false);
    EXPECT_FALSE(MusicXMLParser::getInstance()->isPerformedReading());
    EXPECT_EQ(recordsRead(), 1u);
    EXPECT_TRUE(host.calls().empty());
}

}  // namespace
