#include "core/score/pitch_names.h"

int32_t noteAccidental[kAccidentalTableSize] = {};

namespace {

int letterBase(char letter) {
    switch (letter) {
        case 'C':
            return 12;
        case 'D':
            return 14;
        case 'E':
            return 16;
        case 'F':
            return 17;
        case 'G':
            return 19;
        case 'A':
            return 21;
        case 'B':
            return 23;
        default:
            return -1;
    }
}

int accidentalShift(const std::string& accidental) {
    if (accidental == "b" || accidental == "B")
        return -1;
    if (accidental == "bb")
        return -2;
    if (accidental == "#")
        return 1;
    if (accidental == "##")
        return 2;
    return 0;
}

}  // namespace

int toneFromKey(const std::string& key) {
    size_t slash = key.find('/');
    // Without a slash the octave is read from the letter itself, which is no digit.
    size_t octaveAt = slash == std::string::npos ? 0 : slash + 1;
    char octaveChar = octaveAt < key.size() ? key[octaveAt] : '\0';
    int octave = (octaveChar >= '0' && octaveChar <= '9') ? octaveChar - '0' : 0;

    int base = letterBase(key.empty() ? '\0' : key[0]);
    if (base < 0)
        return 0;
    int value = octave * 12 + base;

    size_t accidentalEnd = slash == std::string::npos ? key.size() : slash;
    std::string accidental = accidentalEnd > 1 ? key.substr(1, accidentalEnd - 1) : std::string();
    return value + accidentalShift(accidental);
}
