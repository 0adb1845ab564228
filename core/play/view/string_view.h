#pragma once

#include "core/play/view/pipa_view_spec.h"
#include "core/score/pipa_strings.h"

namespace stage {
class Array;
}

// The four strings of one pipa view, drawn twice by the scene: on the main
// view and on the extended half-pipa view. Its sprites by press index (segments
// and note glyphs, and on the main view the press sparks), and per string the
// code shown pressed and the code shaking.
class StringView {
public:
    StringView(const PipaViewSpec& layout, PipaView view);
    ~StringView();
    StringView(const StringView&) = delete;
    StringView& operator=(const StringView&) = delete;

    // Forgets every press and shake (before the sprites are made).
    void reset();
    // A press on string s at `code`: the main view lights its spark, both tint
    // the string above it and show the note's name there.
    void showPressTip(int s, int code);
    void hidePressTip(int s);
    // The string shakes from the pressed fret down for about a second, then settles.
    void startShake(int s, int code);
    void stopShake(int s);
    // The glyph sprite at `index` shows glyph-table entry `glyph`: the plain
    // picture when shown at rest, the marked one otherwise.
    void setGlyph(int index, int glyph, bool visible, bool plainPicture);

    const PipaViewSpec& layout;
    const PipaView view;
    stage::Array* const segments;
    stage::Array* const glyphs;
    stage::Array* const sparks;                            // empty on the extended view
    int openNotes[PipaViewSpec::kStrings] = {0, 0, 0, 0};  // glyph-table index of each open string
    int shaking[PipaViewSpec::kStrings] = {-1, -1, -1, -1};
    int pressed[PipaViewSpec::kStrings] = {-1, -1, -1, -1};
    float centreX = 0;  // the screen's centre line, which the strings' x offsets start from
    // The main view shows its note names at rest (for a novice, without sharps).
    bool namesAtRest = false;
};
