// The page generator's words for keys and altered degrees: the sharp and flat
// signs themselves, before the letter or digit, as numbered notation writes
// them.
#include <gtest/gtest.h>

#include <string>

#include "tools/assetgen/jianpu_score.h"

namespace {

using pipa::assets::accidentalSign;
using pipa::assets::jianpuKeyText;
using pipa::assets::jianpuPitch;
using pipa::assets::JianpuPitch;

TEST(JianpuText, AKeyIsWrittenWithItsSignBeforeTheLetter) {
    struct Case {
        int fifths;
        const char* text;
    };
    for (const Case& c : {Case{-7, "1=♭C"}, Case{-3, "1=♭E"}, Case{-2, "1=♭B"}, Case{-1, "1=F"},
                          Case{0, "1=C"}, Case{4, "1=E"}, Case{5, "1=B"}, Case{6, "1=♯F"},
                          Case{7, "1=♯C"}, Case{-9, "1=♭C"}, Case{12, "1=♯C"}}) {
        EXPECT_EQ(jianpuKeyText(c.fifths), c.text) << c.fifths << " fifths";
    }
}

TEST(JianpuText, AnAlteredDegreeTakesTheSignOfItsAlteration) {
    struct Case {
        int key, fifths;
        const char* text;  // sign and degree
        int octave;
    };
    for (const Case& c : {Case{66, -3, "♭3", 0}, Case{69, -3, "♯4", 0}, Case{61, -3, "♭7", -1},
                          Case{63, -3, "1", 0}, Case{61, 0, "♯1", 0}, Case{70, 0, "♭7", 0},
                          Case{68, 0, "♯5", 0}, Case{79, 4, "♭3", 1}}) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " in " << c.fifths << " fifths");
        JianpuPitch p = jianpuPitch(c.key, c.fifths);
        EXPECT_EQ(std::string(accidentalSign(p.accidental)) + std::to_string(p.degree), c.text);
        EXPECT_EQ(p.octave, c.octave);
    }
}

}  // namespace
