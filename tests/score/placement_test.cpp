/*
 * Checks where a key is placed on the four strings of the pipa and where the hand ends up, in both
 * views. A PipaPlacement is built from the index now sounding and the hand position, asked for one
 * key, and may move its hand while answering, so each check starts from a new one. Worked cases
 * pin single choices, a sweep over the starting states checks that the choice sounds the right
 * pitch, and the last test checks the index arithmetic that the sweep relies on.
 */
#include <gtest/gtest.h>

#include "core/score/pipa_placement.h"
#include "core/score/pipa_strings.h"

namespace {

// sounding, handBefore and key are the input, index and handAfter the expected outcome. An index
// of -1 stands for no position: it is the answer for a key out of range and the starting value
// when nothing sounds.
struct PlacementCase {
    const char* what;
    PipaView view;
    int sounding;
    int handBefore;
    int key;
    int index;
    int handAfter;
};

int place(PipaPlacement& placement, PipaView view, int key) {
    return view == PipaView::Main ? placement.mainIndex(key) : placement.extendedIndex(key);
}

TEST(PipaPlacement, WorkedExamplesAndMendedCases) {
    const PlacementCase cases[] = {
        {"main 57 tries strings 1 and 3 first", PipaView::Main, -1, 0, 57, 12, 2},
        {"main 64 prefers string 1 at position 2", PipaView::Main, -1, 2, 64, 14, 2},
        {"main 80 moves to position 3", PipaView::Main, -1, 0, 80, 49, 3},
        {"main below range", PipaView::Main, -1, 2, 56, -1, 2},
        {"main above range", PipaView::Main, -1, 2, 82, -1, 2},
        {"main same key keeps the sounding index", PipaView::Main, 14, 0, 64, 14, 0},
        {"extended 45 from position 0", PipaView::Extended, -1, 0, 45, 29, 0},
        {"extended 86 climbs to position 4", PipaView::Extended, -1, 0, 86, 118, 4},
        {"extended 45 comes down from position 3", PipaView::Extended, -1, 3, 45, 29, 0},
        {"extended below range", PipaView::Extended, -1, 1, 44, -1, 1},
        {"extended same key keeps the sounding index", PipaView::Extended, 59, 4, 50, 59, 4},
        // The fallback string named a position of another pitch in these three.
        {"main 62 at position 4: string 1 open, not 73", PipaView::Main, -1, 4, 62, 25, 4},
        {"main 62 at position 0: string 1 open, not 70", PipaView::Main, -1, 0, 62, 25, 0},
        {"extended 50 at position 4 with string 3 sounding: not 75", PipaView::Extended, 100, 4, 50,
         59, 4},
    };
    for (const PlacementCase& c : cases) {
        PipaPlacement placement{c.sounding, c.handBefore};
        EXPECT_EQ(place(placement, c.view, c.key), c.index) << c.what;
        // A refused key leaves the hand alone: key 56 from position 2 gives index -1 and still
        // position 2.
        EXPECT_EQ(placement.handPosition, c.handAfter) << c.what;
        EXPECT_EQ(placement.soundingIndex, c.sounding) << c.what;
    }
}

// Whatever is sounding and wherever the hand is, the position named sounds
// the key asked for, and the hand ends on one of the five positions.
TEST(PipaPlacement, EveryPlacementSoundsItsKey) {
    for (PipaView view : {PipaView::Main, PipaView::Extended}) {
        // The ends agree with the refusals above: in the main view 57 is string 0 open and 81 is
        // fret 12 of string 3, so 56 and 82 have no place.
        int lowest = view == PipaView::Main ? 57 : 45;
        int highest = view == PipaView::Main ? 81 : 86;
        int indices = positionsPerString(view) * kPipaStringCount;
        for (int sounding = -1; sounding < indices; ++sounding) {
            for (int hand = 0; hand < kHandPositionCount; ++hand) {
                for (int key = lowest; key <= highest; ++key) {
                    PipaPlacement placement{sounding, hand};
                    int index = place(placement, view, key);
                    // A refusal fails here as well, because index -1 has key -1.
                    ASSERT_EQ(pressIndexKey(view, index), key)
                        << "view " << static_cast<int>(view) << " sounding " << sounding << " hand "
                        << hand << " index " << index;
                    ASSERT_GE(placement.handPosition, 0);
                    ASSERT_LT(placement.handPosition, kHandPositionCount);
                }
            }
        }
    }
}

// Within a string, fret 1 comes first and the open string last. The main view has 13 places per
// string, so string 1 takes 13 to 25: index 13 is its fret 1 and index 25 its fret 0.
TEST(PipaStrings, PressIndexHelpers) {
    EXPECT_EQ(pressIndexString(PipaView::Main, 25), 1);
    EXPECT_EQ(pressIndexFret(PipaView::Main, 25), 0);
    EXPECT_EQ(pressIndexFret(PipaView::Main, 13), 1);
    EXPECT_EQ(pressIndexKey(PipaView::Main, 51), 69);
    EXPECT_EQ(pressIndexKey(PipaView::Main, 50), 81);
    EXPECT_EQ(pressIndexKey(PipaView::Extended, 118), 86);
    EXPECT_EQ(pressIndexKey(PipaView::Extended, 29), 45);
    EXPECT_EQ(pressIndexKey(PipaView::Main, 52), -1);
    EXPECT_EQ(pressIndexKey(PipaView::Extended, -1), -1);
    for (PipaView view : {PipaView::Main, PipaView::Extended}) {
        for (int string = 0; string < kPipaStringCount; ++string) {
            for (int fret = 0; fret <= highestFret(view); ++fret) {
                int index = pressIndexFor(view, string, fret);
                EXPECT_EQ(pressIndexString(view, index), string);
                EXPECT_EQ(pressIndexFret(view, index), fret);
                EXPECT_EQ(pressIndexKey(view, index), openStringKey(view, string) + fret);
            }
        }
        // One fret too many must give -1. In the main view, fret 13 of string 0 would otherwise
        // work out as index 12, which is the open string.
        EXPECT_EQ(pressIndexFor(view, 0, highestFret(view) + 1), -1);
        EXPECT_EQ(pressIndexFor(view, 4, 0), -1);
    }
}

}  // namespace
