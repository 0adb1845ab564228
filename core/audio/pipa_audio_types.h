#pragma once

// The key in which note names are shown: the key whose tonic is degree 1 of
// the numbered notation. A fixed underlying type, because the value comes
// from the host as a plain integer and may be anything before it is clamped.
enum PipaKeySig : int {
    PipaKeySigD = 0,
    PipaKeySigC = 1,
    PipaKeySigE = 2,
    PipaKeySigF = 3,
    PipaKeySigG = 4,
    PipaKeySigA = 5,
    PipaKeySigB = 6,
    PipaKeySigBb = 7,
};

constexpr int kPipaKeySigCount = 8;

// The key a song's note names follow, from its key signature's fifths: the
// keys the names can be shown in; any other signature is named in D.
constexpr PipaKeySig keySigForFifths(int fifths) {
    switch (fifths) {
        case -3:
        case -2:
            return PipaKeySigBb;
        case -1:
            return PipaKeySigF;
        case 0:
            return PipaKeySigC;
        case 1:
            return PipaKeySigG;
        case 3:
            return PipaKeySigA;
        case 4:
            return PipaKeySigE;
        case 5:
            return PipaKeySigB;
        default:
            return PipaKeySigD;
    }
}

// The timbre chosen in the host's settings. Nothing in the core interprets
// it; it is kept so the value survives, whatever integer the host sends.
enum PipaTone : int {
    PipaToneDefault = 0,
};
