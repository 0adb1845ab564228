#pragma once

// The numbers of one of the play scene's two pipa views, the main strings
// (13 positions per string, played by touch) and the extended half-pipa view
// (30 positions, shown while a song is demonstrated), so that each lives in
// one place. A press index is string * segments + code.
struct PipaViewSpec {
    static constexpr int kStrings = 4;

    int segments;             // positions per string
    float stringX[kStrings];  // each string's x offset from the screen's centre line
    int lastShakingSegment;   // a plucked string shakes from its fret down to here
    int openSegment;          // the code of the open string: its press tints nothing
    // The height of segment p on a screen with the unsafe edge `edge`.
    float (*segmentHeight)(int p, float edge);

    int pressIndexCount() const { return kStrings * segments; }
    bool validString(int s) const { return s >= 0 && s < kStrings; }
    bool validCode(int code) const { return code >= 0 && code < segments; }
    int stringOf(int pressIndex) const { return pressIndex / segments; }
    int codeOf(int pressIndex) const { return pressIndex % segments; }
    int pressIndex(int s, int code) const { return segments * s + code; }

    static const PipaViewSpec& main();
    static const PipaViewSpec& half();
};
