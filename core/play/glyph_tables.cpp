/*
 * Fills two tables of picture names while the library loads, and holds the open notes of each
 * tuning as indices into them. Adding a position to an open note picks its picture.
 */
#include "core/play/glyph_tables.h"

std::string noteNumberImages[kGlyphCount];
std::string noteNumberImagesIpad[kGlyphCount];

namespace {
const char* const kWords[12] = {"one",   "one#", "two",   "two#", "three", "four",
                                "four#", "five", "five#", "six",  "six#",  "seven"};
const char* const kMarks[7] = {"---", "--", "-", "", "+", "++", "+++"};

// Built when the library is loaded, as the scene reads them from its first frame.
struct GlyphTableBuilder {
    GlyphTableBuilder() {
        for (int i = 0; i < kGlyphCount; ++i) {
            // Entry 0 gives k = 4, "three---"; entry 32 gives k = 36, word 0 with the empty mark;
            // entry 69 gives k = 73, still within the last mark.
            int k = i + 4;
            std::string stem = std::string(kWords[k % 12]) + kMarks[k / 12];
            noteNumberImages[i] = stem + ".png";
            noteNumberImagesIpad[i] = stem + "_ipad.png";
        }
    }
};
// Must stay below the two tables: they have to be constructed before this fills them.
const GlyphTableBuilder builder;
}  // namespace

bool isSharpGlyph(int n) {
    // The second modulo lifts a negative n into 0 to 11, so -1 becomes 11.
    int m = ((n % 12) + 12) % 12;
    return m == 2 || m == 4 || m == 6 || m == 9 || m == 11;
}

const int kMainOpenNotes[kTuningCount][4] = {
    {27, 32, 34, 39}, {29, 34, 36, 41}, {25, 30, 32, 37}, {24, 29, 31, 36},
    {22, 27, 29, 34}, {20, 25, 27, 32}, {28, 33, 35, 40}, {29, 34, 36, 41},
};

const int kHalfOpenNotes[kTuningCount][4] = {
    {15, 20, 22, 27}, {17, 22, 24, 29}, {13, 18, 20, 25}, {12, 17, 19, 24},
    {10, 15, 17, 22}, {8, 13, 15, 20},  {18, 23, 25, 30}, {19, 24, 26, 31},
};

int clampTuning(int tuning) {
    return tuning < 0 ? 0 : (tuning > kTuningCount - 1 ? kTuningCount - 1 : tuning);
}
