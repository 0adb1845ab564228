/*
 * Turns note names into key numbers by adding the octave digit times 12, the letter's semitone and
 * an accidental shift. toneFromStepAndOctave does the same sum from two separate strings and hands
 * over to toneFromKey only when the step holds a slash, so a change to one sum must be made in
 * both.
 */
#include "core/score/pitch_names.h"

#include <cstring>

int32_t noteAccidental[kAccidentalTableSize] = {};

namespace {

// The values are the keys of octave 0, with C at 12, so C/4 comes to 4 * 12 + 12 = 60.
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

// The length must match too, so that "b" is not found in "bb"; an unlisted spelling shifts by 0.
int accidentalShift(const char* accidental, size_t length) {
    auto is = [&](const char* text) {
        return std::strlen(text) == length && std::memcmp(accidental, text, length) == 0;
    };
    if (is("b") || is("B"))
        return -1;
    if (is("bb"))
        return -2;
    if (is("#"))
        return 1;
    if (is("##"))
        return 2;
    return 0;
}

int octaveOf(char digit) {
    return digit >= '0' && digit <= '9' ? digit - '0' : 0;
}

}  // namespace

int toneFromKey(const std::string& key) {
    size_t slash = key.find('/');
    // Without a slash the octave is read from the letter itself, which is no digit.
    size_t octaveAt = slash == std::string::npos ? 0 : slash + 1;
    int octave = octaveOf(octaveAt < key.size() ? key[octaveAt] : '\0');

    int base = letterBase(key.empty() ? '\0' : key[0]);
    if (base < 0)
        return 0;
    size_t accidentalEnd = slash == std::string::npos ? key.size() : slash;
    size_t accidentalLength = accidentalEnd > 1 ? accidentalEnd - 1 : 0;
    // Bb/3 gives 36 + 23 - 1 = 58.
    return octave * 12 + base + accidentalShift(key.data() + 1, accidentalLength);
}

int toneFromStepAndOctave(const char* step, const char* octave) {
    const size_t stepLength = std::strlen(step);
    // A slash inside the step moves where the octave is read from.
    if (std::memchr(step, '/', stepLength) != nullptr)
        return toneFromKey(std::string(step) + '/' + octave);
    // An empty step leaves the slash as the letter.
    int base = letterBase(stepLength == 0 ? '/' : step[0]);
    if (base < 0)
        return 0;
    // For a one-letter step the length is 0, which matches no accidental.
    size_t accidentalLength = stepLength > 1 ? stepLength - 1 : 0;
    return octaveOf(octave[0]) * 12 + base + accidentalShift(step + 1, accidentalLength);
}
