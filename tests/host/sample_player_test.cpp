// The desktop host's sample player, measured from the WAV it renders: the
// right pitches, the wheel finger's tremolo, pitch factors and stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "stage/jni_helper.h"
#include "tests/support/jvm_env.h"
#include "tests/support/temp_dir.h"

namespace {

using pipa::test::JvmTest;

// Plays short scripts through the Java sample player and judges the sound from the samples in the
// WAV file it writes. Each script line is a time in seconds, a command and its arguments; render
// hands the script over and returns the samples as floats. The tests cut out stretches with slice
// and measure loudness with rms, the strength of a known pitch with energyAt, or an unknown pitch
// with fundamental. All times and frequencies are converted with this rate, so render checks that
// the file has it too.
constexpr int kRate = 44100;

// Equal temperament with key 69 at 440 Hz and twelve keys to the octave: key 76 gives 440 *
// 2^(7/12), about 659.3 Hz.
double keyFrequency(int key) {
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// Renders a script of player calls (see SamplePlayerMain) and reads the samples back.
std::vector<float> render(const std::string& script) {
    pipa::test::TempDir dir;
    std::string wav = dir.file("out.wav");
    // The -1 is the fallback for a Java call that fails, so it shows up in the check below as a
    // negative result.
    int played = stage::JniHelper::callStaticIntMethod(
        -1, "com/vantorel/host/SamplePlayerMain", "render",
        "(Ljava/lang/String;Ljava/lang/String;)I", script, wav);
    EXPECT_GE(played, 0) << "the player failed to render";
    std::string bytes = dir.read("out.wav");
    std::vector<float> samples;
    // The length is tested first, so the header reads below stay in range. Samples are taken from
    // byte 44 on, which holds only if the data chunk directly follows a 16-byte format chunk;
    // hence the test for "data" at 36.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 ||
        bytes.compare(36, 4, "data") != 0) {
        ADD_FAILURE() << "not a WAV file";
        return samples;
    }
    uint16_t channels = static_cast<uint8_t>(bytes[22]) | (static_cast<uint8_t>(bytes[23]) << 8);
    uint32_t rate = 0;
    std::memcpy(&rate, bytes.data() + 24, 4);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, static_cast<uint32_t>(kRate));
    for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
        // Low byte first. The casts to uint8_t stop a negative char from spreading its sign over
        // the high byte: 0x00 0x80 becomes -32768 and then -1.0.
        int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                         (static_cast<uint8_t>(bytes[i + 1]) << 8));
        samples.push_back(v / 32768.0f);
    }
    return samples;
}

// Takes from inclusive and to exclusive, in seconds: 0.5 to 1.0 is samples 22050 to 44099. An end
// past the recording is cut back, and a stretch with nothing left comes back empty.
std::vector<float> slice(const std::vector<float>& s, double from, double to) {
    size_t a = static_cast<size_t>(from * kRate), b = static_cast<size_t>(to * kRate);
    if (b > s.size())
        b = s.size();
    if (a >= b)
        return {};
    return std::vector<float>(s.begin() + a, s.begin() + b);
}

double rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += double(v) * v;
    return s.empty() ? 0.0 : std::sqrt(sum / s.size());
}

// Magnitude of one frequency in a Hann-windowed stretch (Goertzel).
double energyAt(const std::vector<float>& s, double frequency) {
    double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / kRate);
    double q1 = 0, q2 = 0;
    for (size_t n = 0; n < s.size(); ++n) {
        // The window falls to zero at both ends, which keeps a strong tone from leaking into the
        // frequencies measured beside it. It needs at least two samples, since size - 1 is the
        // divisor.
        double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * n / (s.size() - 1));
        double q0 = coefficient * q1 - q2 + s[n] * window;
        q2 = q1;
        q1 = q0;
    }
    // The result grows with the length of the stretch, so only values from stretches of equal
    // length can be compared.
    return std::sqrt(q1 * q1 + q2 * q2 - coefficient * q1 * q2);
}

// Fundamental by autocorrelation: the first lag whose correlation comes
// within 10% of the best one (so a doubled period is not taken), refined by a parabola.
double fundamental(const std::vector<float>& s) {
    // Lags 22 to 882, which is about 2000 down to 50 Hz. The table has two more places because the
    // peak test also reads the neighbour at lag 883.
    const int minLag = kRate / 2000, maxLag = kRate / 50;
    std::vector<double> r(maxLag + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        for (size_t n = 0; n + lag < s.size(); ++n) r[lag] += double(s[n]) * s[n + lag];
    }
    double best = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) best = std::max(best, r[lag]);
    for (int lag = minLag; lag <= maxLag; ++lag) {
        // For 440 Hz the period is 100.23 samples, with peaks near lags 100, 200 and 301; the
        // first is taken. Lag 100 alone would give 441 Hz, and the parabola supplies the missing
        // fraction.
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            double shift = 0.5 * (a - c) / (a - 2 * b + c);
            return kRate / (lag + shift);
        }
    }
    return 0;
}

TEST_F(JvmTest, TwoPlucksSoundAtTheirKeys) {
    // Plain samples 30 and 37 are keys 69 (A4) and 76 (E5).
    auto out = render("0.0 play 30 1.0 1.0 false\n0.0 play 37 1.0 1.0 false\n1.0 end\n");
    auto body = slice(out, 0.1, 0.6);
    ASSERT_FALSE(body.empty());
    for (int key : {69, 76}) {
        double peak = energyAt(body, keyFrequency(key));
        // A quarter tone away on either side there is far less.
        double beside = std::max(energyAt(body, keyFrequency(key) * std::pow(2.0, 0.5 / 12)),
                                 energyAt(body, keyFrequency(key) * std::pow(2.0, -0.5 / 12)));
        EXPECT_GT(peak, 5.0 * beside) << "key " << key;
    }
    EXPECT_GT(energyAt(body, keyFrequency(69)), 5.0 * energyAt(body, keyFrequency(72)));
}

// The late level must lie between 1/10000 and 1/10 of the early one, about 80 to 20 dB below it.
// The floor on the early level keeps the ratios from being taken on near silence.
TEST_F(JvmTest, PluckDecaysOverAboutASecondAndAHalf) {
    auto out = render("0.0 play 30 1.0 1.0 false\n2.0 end\n");
    double early = rms(slice(out, 0.05, 0.15));
    double late = rms(slice(out, 1.4, 1.5));
    EXPECT_GT(early, 0.01);
    EXPECT_LT(late, early * 0.1);   // well below the attack...
    EXPECT_GT(late, early * 1e-4);  // ...but still ringing
}

// 1.12246 is 2^(2/12), so 440 Hz should become about 493.9 Hz.
TEST_F(JvmTest, PitchFactorRaisesByTwoSemitones) {
    double plain = fundamental(slice(render("0 play 30 1.0 1.0 false\n1 end\n"), 0.3, 0.6));
    double raised = fundamental(slice(render("0 play 30 1.12246 1.0 false\n1 end\n"), 0.3, 0.6));
    EXPECT_NEAR(plain, 440.0, 440.0 * 0.005);
    EXPECT_NEAR(raised / plain, 1.12246, 0.006);
}

// The stretches end at 0.45 and start at 0.6, clear of the change at 0.5, so neither mixes both
// pitches.
TEST_F(JvmTest, PitchSetWhileSoundingTakesEffectThen) {
    auto out = render("0 play 30 1.0 1.0 false\n0.5 pitch 1 1.12246\n1.2 end\n");
    EXPECT_NEAR(fundamental(slice(out, 0.2, 0.45)), 440.0, 3.0);
    EXPECT_NEAR(fundamental(slice(out, 0.6, 0.9)), 440.0 * 1.12246, 3.0);
}

// Exact zero is meant: from the sample at 0.5 s on, each 16-bit value must be 0, with no fade-out
// tail.
TEST_F(JvmTest, StopAndZeroVolumeSilence) {
    auto stopped = render("0 play 30 1.0 1.0 false\n0.5 stop 1\n1.0 end\n");
    EXPECT_GT(rms(slice(stopped, 0.3, 0.5)), 0.005);
    EXPECT_EQ(rms(slice(stopped, 0.5, 1.0)), 0.0);
    auto muted = render("0 play 30 1.0 1.0 false\n0.5 volume 1 0\n1.0 end\n");
    EXPECT_EQ(rms(slice(muted, 0.5, 1.0)), 0.0);
}

// After the resume the sound should continue from its 0.3 s point, so its level is near that just
// before the pause. Had it decayed on during the pause, it would be weaker.
TEST_F(JvmTest, PausedSoundsResumeWhereTheyStopped) {
    auto out = render("0 play 30 1.0 1.0 false\n0.3 pause\n0.8 resume\n1.2 end\n");
    EXPECT_EQ(rms(slice(out, 0.3, 0.8)), 0.0);
    EXPECT_GT(rms(slice(out, 0.8, 0.9)), 0.5 * rms(slice(out, 0.2, 0.3)));
}

TEST_F(JvmTest, WheelFingerIsARapidTremoloAtItsKey) {
    // Wheel sample 67 is key 69.
    auto out = render("0 play 67 1.0 1.0 true\n1.5 end\n");
    EXPECT_NEAR(fundamental(slice(out, 0.5, 0.8)), 440.0, 3.0);
    auto body = slice(out, 0.2, 1.2);
    // 220 samples, about 5 ms, so the gap of 6 blocks below is the 30 ms. The body lasts one
    // second, which makes the onset count a rate per second.
    const size_t block = kRate / 200;
    std::vector<double> envelope;
    for (size_t i = 0; i + block <= body.size(); i += block) {
        envelope.push_back(rms(std::vector<float>(body.begin() + i, body.begin() + i + block)));
    }
    // A re-pluck is a jump of the envelope; jumps closer than 30 ms are one re-pluck.
    int onsets = 0;
    size_t last = 0;
    for (size_t i = 1; i < envelope.size(); ++i) {
        // The first jump is exempt from the gap, because last still holds 0 and would wrongly rule
        // out a jump in the opening blocks.
        if (envelope[i] > 1.3 * envelope[i - 1] && (onsets == 0 || i - last >= 6)) {
            ++onsets;
            last = i;
        }
    }
    EXPECT_GE(onsets, 12);
    EXPECT_LE(onsets, 20);
}

}  // namespace
