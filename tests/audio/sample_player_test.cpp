// The desktop host's sample player, fed with exactly the calls the pipa engine
// made: the rendered sound has the pitches of the positions played, falls
// silent after a stop, and a whole-tone pitch factor sounds a whole tone higher.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "stage/jni_helper.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/wav_analysis.h"
#include "tests/support/temp_dir.h"

namespace {

using pipa::test::AudioEngineTest;
using pipa::test::HostCall;
using pipa::test::parseCall;
using pipa::test::Wav;

constexpr float kFrame = 1.0f / 60;

double keyFrequency(int key) {
    return 440.0 * std::exp2((key - 69) / 12.0);
}

// Runs the engine frame by frame on a recording host, keeps every call with
// the frame time it arrived at, and renders them with the host's player.
class SamplePlayerTest : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        // The player numbers its sounds from 1 in the order they are started.
        host->script("playSimple", std::vector<std::string>{"1", "2", "3", "4"});
    }

    void record() {
        for (const auto& line : takeCalls()) {
            HostCall call = parseCall(line);
            std::ostringstream out;
            out << clock << ' ';
            if (call.name == "playSimple") {
                out << "play " << call.args[0] << ' ' << call.args[1] << ' ' << call.args[2] << ' '
                    << call.args[3];
            } else if (call.name == "setSoundPitch") {
                out << "pitch " << call.args[0] << ' ' << call.args[1];
            } else if (call.name == "setSoundVolume") {
                out << "volume " << call.args[0] << ' ' << call.args[1];
            } else if (call.name == "stopSound") {
                out << "stop " << call.args[0];
                stopTimes.push_back(clock);
            } else {
                ADD_FAILURE() << "unexpected host call " << line;
                continue;
            }
            script << out.str() << '\n';
        }
    }

    void runFor(double seconds) {
        for (double end = clock + seconds; clock < end - 1e-9;) {
            engine->update(kFrame);
            clock += kFrame;
            record();
        }
    }

    Wav render() {
        script << clock << " end\n";
        int played = -1;
        EXPECT_TRUE(stage::JniHelper::tryCallStaticIntMethod(
            played, "com/vantorel/host/SamplePlayerMain", "render",
            "(Ljava/lang/String;Ljava/lang/String;)I", script.str(), dir.file("out.wav")));
        EXPECT_GT(played, 0) << script.str();
        return pipa::test::readWav(dir.file("out.wav"));
    }

    pipa::test::TempDir dir;
    std::ostringstream script;
    double clock = 0;
    std::vector<double> stopTimes;
};

TEST_F(SamplePlayerTest, TwoPlucksOnTwoStringsSoundAtTheirKeysFundamentals) {
    engine->playPipaNote(12, 1, 1, 0);  // open string 0: key 57
    engine->playPipaNote(25, 1, 1, 0);  // open string 1: key 62
    record();
    runFor(1.0);
    Wav wav = render();
    ASSERT_TRUE(wav.valid());
    EXPECT_EQ(wav.rate, 44100);
    auto peaks = pipa::test::strongestPeaks(wav, 0.05, 0.55, 150, 400, 2);
    ASSERT_EQ(peaks.size(), 2u);
    std::sort(peaks.begin(), peaks.end());
    EXPECT_NEAR(peaks[0], keyFrequency(57), 1.5);
    EXPECT_NEAR(peaks[1], keyFrequency(62), 1.5);
    // Between the two notes there is next to nothing.
    const double between = pipa::test::magnitudeAt(wav, 0.05, 0.55, 256);
    EXPECT_GT(pipa::test::magnitudeAt(wav, 0.05, 0.55, keyFrequency(57)), 10 * between);
    EXPECT_GT(pipa::test::magnitudeAt(wav, 0.05, 0.55, keyFrequency(62)), 10 * between);
}

TEST_F(SamplePlayerTest, AFadedOutNoteDiesAwayAndIsSilentAfterItsStop) {
    engine->playPipaNote(0, 1, 1, 0);
    record();
    runFor(0.2);
    engine->fadeOutPipaNote(0);
    runFor(1.0);
    ASSERT_EQ(stopTimes.size(), 1u);
    const double stopAt = stopTimes[0];
    EXPECT_NEAR(stopAt - 0.2, 0.64, 0.02);
    Wav wav = render();
    ASSERT_TRUE(wav.valid());
    const double before = pipa::test::rms(wav, 0.05, 0.2);
    EXPECT_GT(before, 0.01);
    // The fade halves the level every 1/15 s: a tenth of a second in it is
    // well under half, and a little before the stop it is near silence.
    EXPECT_LT(pipa::test::rms(wav, 0.3, 0.35), 0.5 * pipa::test::rms(wav, 0.15, 0.2));
    EXPECT_LT(pipa::test::rms(wav, stopAt - 0.1, stopAt), before / 100);
    EXPECT_EQ(pipa::test::peak(wav, stopAt + 1.0 / 44100, 1.2), 0.0);
}

TEST_F(SamplePlayerTest, AWholeToneSlideRaisesTheSoundByTwoSemitones) {
    engine->playPipaNote(12, 1, 1, 3);  // slides from key 57 up a whole tone after 0.2 s
    record();
    runFor(1.0);
    Wav wav = render();
    ASSERT_TRUE(wav.valid());
    auto before = pipa::test::strongestPeaks(wav, 0.02, 0.19, 150, 400, 1);
    auto after = pipa::test::strongestPeaks(wav, 0.35, 0.95, 150, 400, 1);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NEAR(before[0], keyFrequency(57), 2.0);
    EXPECT_NEAR(after[0], keyFrequency(59), 2.0);
    EXPECT_NEAR(after[0] / before[0], 1.12246, 0.01);
}

}  // namespace
